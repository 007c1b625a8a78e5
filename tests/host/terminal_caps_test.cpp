// terminfo's padding markers are delays for serial lines: they never reach the terminal as text.
// A type the host's terminfo lacks is drawn as the entry of its family, else as a plain ANSI
// terminal described by the program itself.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal_caps.h"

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
      {"$<>x", "$<>x"},          // not a delay: kept
      {"cost $<5", "cost $<5"},  // unfinished: kept
      {"$<x>", "$<x>"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutPadding(c.capability), c.sent) << c.capability;
}

TEST(TerminalFamily, NewTerminalsStandInForByTheEntryOfTheirFamily) {
  const struct {
    const char* type;
    const char* family;
  } cases[] = {
      {"xterm-kitty", "xterm-256color"},
      {"alacritty", "xterm-256color"},
      {"alacritty-direct", "xterm-256color"},
      {"foot", "xterm-256color"},
      {"foot-extra", "xterm-256color"},
      {"rxvt-unicode-256color", "rxvt"},
      {"screen.xterm-256color", "screen"},
      {"tmux-256color", "screen"},
      {"tmux-direct", "screen"},
      {"footnote", ""},
      {"xterm-kitty2", ""},
      {"rxvt", ""},
      {"screen", ""},
      {"wezterm", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FamilyTerminalType(c.type), c.family) << c.type;
}

// A type of no family terminfo knows: the built-in description, with cursor addressing, eight
// colours and the VT100 line drawing set, and a note that says so.
TEST(TerminalFamily, ATypeOfNoKnownFamilyIsDrawnAsAPlainAnsiTerminal) {
  const LoadedTerminalType loaded = LoadTerminalType("no-such-terminal-type", STDERR_FILENO);
  EXPECT_TRUE(loaded.builtIn);
  EXPECT_EQ(loaded.type, kBuiltInTerminalType);
  EXPECT_NE(loaded.note.find("'no-such-terminal-type' is not known here"), std::string::npos) << loaded.note;
  EXPECT_EQ(CapParam("cup", 4, 9), "\x1b[5;10H");
  EXPECT_EQ(CapParam("setaf", 1), "\x1b[31m");
  EXPECT_EQ(CapParam("setab", 7), "\x1b[47m");
  EXPECT_EQ(CapParam("setaf", 9), "") << "eight colours only";
  EXPECT_EQ(CapParam("csr", 0, 23), "\x1b[1;24r");
  EXPECT_EQ(CapParam("cuf", 3), "\x1b[3C");
  EXPECT_EQ(CapNumber("colors"), 8);
  EXPECT_EQ(CapString("smacs"), "\x1b(0");
  EXPECT_EQ(CapString("rmacs"), "\x1b(B");
  EXPECT_NE(CapString("acsc").find("qq"), std::string::npos) << "the horizontal line";
  EXPECT_FALSE(CapString("sgr0").empty());
  EXPECT_FALSE(CapString("clear").empty());
  EXPECT_TRUE(CapString("kmous").empty()) << "no mouse is assumed";
  EXPECT_TRUE(CapFlag("am"));
  EXPECT_FALSE(CapFlag("xenl"));
  EXPECT_FALSE(CapFlag("bce"));

  // A type terminfo has is its own again.
  const LoadedTerminalType known = LoadTerminalType("vt100", STDERR_FILENO);
  if (!known.note.empty()) GTEST_SKIP() << "no vt100 in this host's terminfo";
  EXPECT_FALSE(known.builtIn);
  EXPECT_EQ(known.type, "vt100");
  EXPECT_FALSE(CapFlag("am") && !CapFlag("xenl")) << "vt100's own flags";
}

TEST(TerminalFamily, AMissingTypeOfAKnownFamilyIsDrawnAsItsFamilysEntry) {
  const LoadedTerminalType loaded = LoadTerminalType("tmux-no-such-variant", STDERR_FILENO);
  if (loaded.builtIn) GTEST_SKIP() << "no screen entry in this host's terminfo";
  EXPECT_EQ(loaded.type, "screen");
  EXPECT_NE(loaded.note.find("it is drawn as screen"), std::string::npos) << loaded.note;
  EXPECT_EQ(CapParam("cup", 0, 0), "\x1b[1;1H");
}

}  // namespace
