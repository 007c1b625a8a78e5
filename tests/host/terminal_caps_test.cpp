// terminfo's padding markers are delays for serial lines: they never reach the terminal as text.
#include <gtest/gtest.h>

#include <string>

#include "foundations/host/terminal_caps.h"

namespace {

TEST(TerminalCaps, PaddingMarkersAreTakenOutAndEverythingElseKept) {
  const struct {
    std::string capability;
    std::string sent;
  } cases[] = {
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
      {"$<5>\x1b[1m", "\x1b[1m"},
      {"\x1b[%i%p1%d;%p2%dH$<5*/>", "\x1b[%i%p1%d;%p2%dH"},
      {"a$<1.5*>b", "ab"},
      {"$<>x", "$<>x"},      // not a delay: kept
      {"cost $<5", "cost $<5"},  // unfinished: kept
      {"$<x>", "$<x>"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutPadding(c.capability), c.sent) << c.capability;
}

}  // namespace
