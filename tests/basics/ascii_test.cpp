// Case and hexadecimal digits as DOS reads them: only the 26 ASCII letters have a case, so a
// code page 437 letter above 127 is never changed, whatever the host's locale would do.
#include "basics/ascii.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

TEST(AsciiTest, OnlyTheAsciiLettersAreUpperCased) {
  const struct {
    uint8_t in;
    uint8_t out;
  } cases[] = {
      {'a', 'A'},   {'z', 'Z'}, {'A', 'A'}, {'`', '`'},
      {'{', '{'},   {'0', '0'}, {0, 0},     {0x82, 0x82},  // é in code page 437 stays é (its capital É is 0x90)
      {0x87, 0x87},                                        // ç
      {0xE1, 0xE1},                                        // ß
      {0xFF, 0xFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AsciiUpper(c.in), c.out) << static_cast<int>(c.in);
    EXPECT_EQ(static_cast<uint8_t>(AsciiUpper(static_cast<char>(c.in))), c.out) << static_cast<int>(c.in);
  }
}

TEST(AsciiTest, NamesCompareWithoutCaseButAccentsCount) {
  EXPECT_TRUE(SameIgnoringAsciiCase("veldorin.vld", "VELDORIN.VLD"));
  EXPECT_TRUE(SameIgnoringAsciiCase("", ""));
  EXPECT_FALSE(SameIgnoringAsciiCase("ARRAY.VLD", "ARRAY.VL"));
  EXPECT_FALSE(SameIgnoringAsciiCase("\x82t\x82", "\x90T\x90")) << "é and É are two letters to DOS";
  EXPECT_FALSE(SameIgnoringAsciiCase("A[", "a{"));
}

TEST(AsciiTest, HexadecimalDigitsInEitherCase) {
  const struct {
    char digit;
    int value;
  } cases[] = {
      {'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', -1},
      {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'$', -1},
  };
  for (const auto& c : cases) EXPECT_EQ(HexDigitValue(c.digit), c.value) << c.digit;
}

}  // namespace
