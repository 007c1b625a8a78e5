// Taking a command line apart: blanks separate words, double quotes group them, and nothing
// else is special.
#include "foundations/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// A quote only switches grouping on or off and does not end a word, so a"b c"d is the one word "ab
// cd". An empty pair still makes a word, and an unclosed quote runs to the end.
TEST(CommandWordsTest, BlanksSeparateAndDoubleQuotesGroup) {
  const struct {
    std::string line;
    Words words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"ls", {"ls"}},
      {"  ls   -l  /etc ", {"ls", "-l", "/etc"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x \"\" y", {"x", "", "y"}},
      {"\"\"", {""}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"open to the end", {"open to the end"}},
      {"listdir C:\\tmp", {"listdir", "C:\\tmp"}},
      {"a\\\"b", {"a\\b"}},  // a backslash escapes nothing
      {"$HOME `id` *.txt ~ 'q r'", {"$HOME", "`id`", "*.txt", "~", "'q", "r'"}},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandWords(c.line), c.words) << c.line;
}

// The bytes 0, tab, 0x1B and 0x7F count as control bytes, while 0x82 and 0xE9, above 127, do not.
TEST(CommandWordsTest, ControlBytesAreFoundAnywhere) {
  EXPECT_FALSE(HoldsControlByte("ls -l C:\\x \x82t\xE9"));
  EXPECT_TRUE(HoldsControlByte(std::string("ls\0x", 4)));
  EXPECT_TRUE(HoldsControlByte("a\tb"));
  EXPECT_TRUE(HoldsControlByte("a\x7f"));
  EXPECT_TRUE(HoldsControlByte("\x1b[2J"));
}

}  // namespace
