// DOS attributes as the host keeps them: Samba's and Wine's user.DOSATTRIB values, and which
// entries a search mask admits.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/host/attributes.h"

namespace {

// Builds the string byte by byte, so zeros are kept and values above 127 can be written as plain
// numbers.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// Samba's binary form of versions 4 and 5: an empty string, the version twice (as the union's
// switch), the flags saying which fields are valid, then the attribute.
std::string SambaBinary(int version, uint32_t validFlags, uint32_t attribute) {
  // The version has to fit in one byte here. The header takes 8 bytes and each word 4, lowest byte
  // first, so 0x1F is stored as 1F 00 00 00 and the attribute fills bytes 12 to 15. The case cut
  // to 14 bytes therefore ends in the middle of the attribute.
  std::string bytes = Bytes({0, 0, version, 0, version, 0, 0, 0});
  for (uint32_t word : {validFlags, attribute})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
  bytes += std::string(24, '\0');  // times, which are not read
  return bytes;
}

// An empty `attribute` means that the value is refused, which differs from 0, a valid attribute
// with every bit cleared.
struct DosAttribCase {
  const char* label;
  std::string value;
  std::optional<uint32_t> attribute;
};

// Values with a NUL inside are given an explicit length, because a plain literal would end at the
// first NUL. "0x123456789" has nine digits and so cannot fit in 32 bits.
TEST(ParseDosAttribTest, ReadsTheTextAndBinaryFormsAndRefusesAnythingElse) {
  const std::vector<DosAttribCase> cases = {
      {"Wine's text", "0x20", 0x20},
      {"text with its NUL", std::string("0x20\0", 5), 0x20},
      {"read-only and archive", "0x21", 0x21},
      {"capital X, no archive", "0X10", 0x10},
      {"cleared", "0x0", 0},
      {"Samba version 3: the text leads", std::string("0x22\0\3\0\3\0\0\0", 12) + std::string(20, '\1'), 0x22},
      {"Samba version 1", std::string("0x20\0\1\0\1\0", 10), 0x20},
      {"Samba version 4", SambaBinary(4, 1, 0x20), 0x20},
      {"Samba version 5", SambaBinary(5, 0x1F, 0x21), 0x21},
      {"Samba version 5 without the archive", SambaBinary(5, 1, 0x01), 0x01},
      {"version 4, attribute not valid", SambaBinary(4, 0x02, 0x20), std::nullopt},
      {"version 4 cut short", SambaBinary(4, 1, 0x20).substr(0, 14), std::nullopt},
      {"binary of an unknown version", SambaBinary(7, 1, 0x20), std::nullopt},
      {"binary of version 3 without its text", SambaBinary(3, 1, 0x20), std::nullopt},
      {"empty", "", std::nullopt},
      {"0x alone", "0x", std::nullopt},
      {"not hexadecimal", "0x2g", std::nullopt},
      {"words", "archive", std::nullopt},
      {"too large", "0x123456789", std::nullopt},
      {"a lone NUL", std::string(1, '\0'), std::nullopt},
  };
  for (const DosAttribCase& c : cases) EXPECT_EQ(host::ParseDosAttrib(c.value), c.attribute) << c.label;
}

struct MaskCase {
  uint8_t mask;
  uint8_t attribute;
  bool admitted;
};

// The bits 2 (hidden), 4 (system) and 16 (directory) must each be in the mask if the entry has
// them, while 1 and 32 never keep an entry out. Attribute 34 is 32 + 2, so mask 16 refuses it and
// mask 2 admits it; attribute 20 is 16 + 4, so mask 16 is not enough but 22 is.
TEST(MaskAdmitsTest, HiddenSystemAndDirectoryEntriesNeedTheirBitInTheMask) {
  const std::vector<MaskCase> cases = {
      {16, 0, true},   {16, 1, true},   {16, 32, true},  {16, 33, true},  {16, 16, true},
      {16, 48, true},  {16, 17, true},  {16, 2, false},  {16, 34, false}, {16, 4, false},
      {16, 20, false}, {16, 18, false}, {0, 16, false},  {0, 32, true},   {2, 34, true},
      {6, 36, true},   {22, 20, true},  {22, 38, true},
  };
  // The casts make a failure print numbers, as a uint8_t would be streamed as a character.
  for (const MaskCase& c : cases)
    EXPECT_EQ(host::MaskAdmits(c.mask, c.attribute), c.admitted) << int(c.mask) << " " << int(c.attribute);
}

}  // namespace
