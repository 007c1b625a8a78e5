// The text a program leaves on the terminal when it ends is code page 437, like all its
// texts: the terminal gets it as UTF-8 glyphs, with its line ends intact.
#include <gtest/gtest.h>

#include "foundations/host/terminal.h"

namespace {

TEST(TerminalText, CodePage437BytesBecomeTheirGlyphs) {
  const struct {
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"Runtime error 2 at C:\\DONN\x90" "ES\\ARRAY.VLD.\n", "Runtime error 2 at C:\\DONNÉES\\ARRAY.VLD.\n"},
      {"^C\n", "^C\n"},
      {"\xc9\xcd\xbb\r\n", "╔═╗\r\n"},
      {"caf\x82 \xe1", "café ß"},
      {"at /tmp/\x1b]0;x\x07\x7f\x9b[2J.\n", "at /tmp/←]0;x•⌂¢[2J.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextForTerminal(c.cp437), c.utf8) << c.utf8;
}

}  // namespace
