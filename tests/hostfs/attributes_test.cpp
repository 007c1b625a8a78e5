// DOS attributes as the host keeps them: Samba's and Wine's user.DOSATTRIB values, and which
// entries a search mask admits.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostfs/attributes.h"
#include "tests/support/dos_attrib.h"
#include "tests/support/temp_dir.h"

namespace {

// The value is a std::string because several rows hold NUL bytes, which a const char* would cut
// short. An attribute of std::nullopt means the parser must refuse the value.
struct DosAttribCase {
  const char* label;
  std::string value;
  std::optional<uint32_t> attribute;
};

TEST(ParseDosAttribTest, ReadsTheTextAndBinaryFormsAndRefusesAnythingElse) {
  // Rows with NULs give their length, and in the two longer texts it takes in the literal's own
  // terminator: version 3 has 11 written bytes and a length of 12. Of the binary rows, the
  // accepted ones have the lowest bit of SambaBinary's second argument set (1 or 0x1F); with 0x02
  // that bit is clear and the value is refused although it carries 0x20.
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
  // Comparing optionals keeps a cleared attribute apart from a refusal: "0x0" must give a value of
  // 0, which does not equal std::nullopt.
  for (const DosAttribCase& c : cases) EXPECT_EQ(host::ParseDosAttrib(c.value), c.attribute) << c.label;
}

struct MaskCase {
  uint8_t mask;
  uint8_t attribute;
  bool admitted;
};

TEST(MaskAdmitsTest, HiddenSystemAndDirectoryEntriesNeedTheirBitInTheMask) {
  // Only the bits 2, 4 and 16 of an attribute can shut an entry out, each unless the mask has it
  // too; 1 and 32 make no difference. Attribute 18 is 16 + 2, so mask 16 covers the directory bit
  // but not the hidden one and the entry is refused. Plain files pass even with mask 0.
  const std::vector<MaskCase> cases = {
      {16, 0, true},  {16, 1, true},  {16, 32, true},  {16, 33, true}, {16, 16, true},  {16, 48, true},
      {16, 17, true}, {16, 2, false}, {16, 34, false}, {16, 4, false}, {16, 20, false}, {16, 18, false},
      {0, 16, false}, {0, 32, true},  {2, 34, true},   {6, 36, true},  {22, 20, true},  {22, 38, true},
  };
  // The casts make a failure print numbers, as a uint8_t would be streamed as a character.
  for (const MaskCase& c : cases)
    EXPECT_EQ(host::MaskAdmits(c.mask, c.attribute), c.admitted) << int(c.mask) << " " << int(c.attribute);
}

// A listing that leaves out the read-only bit of files tells everything else as the whole one
// does, also in a directory large enough for its questions to be shared out over threads.
TEST(ListDirectoryTest, WithoutTheReadOnlyBitOfFilesEverythingElseIsTheSame) {
  TempDir dir;
  bool keepsAttributes = true;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "f" + std::to_string(i);
    dir.Write(name, "x");
    // This picks 100 files: the 50 even ones get "0x0" and the 50 odd ones "0x21", while the other
    // 200 have no stored value.
    if (i % 3 == 0) {
      const char* value = i % 2 == 0 ? "0x0" : "0x21";
      keepsAttributes &= setxattr(dir.PathOf(name).c_str(), "user.DOSATTRIB", value, std::strlen(value), 0) == 0;
    }
    // The mode is changed after the attribute is set, because setting a user attribute needs write
    // permission on the file. Files such as f0 and f15 get both, so stored value and mode meet in
    // one entry.
    if (i % 5 == 0) {
      ASSERT_EQ(chmod(dir.PathOf(name).c_str(), 0444), 0);
    }
  }
  if (!keepsAttributes) GTEST_SKIP() << "the filesystem of the temporary directory refuses user extended attributes";
  dir.Write(".hidden", "x");
  dir.MakeDirectory("sub");
  ASSERT_EQ(symlink("f1", dir.PathOf("link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", dir.PathOf("dangling").c_str()), 0);

  const auto everything = [](std::string_view) { return true; };
  std::vector<host::ListedEntry> whole, lean;
  // The mask 16 | 2 admits directories and hidden entries along with the files.
  ASSERT_TRUE(host::ListDirectory(dir.Path(), true, everything, 16 | 2, whole));
  ASSERT_TRUE(host::ListDirectory(dir.Path(), true, everything, 16 | 2, lean, host::FileDetail::WithoutReadOnly));
  ASSERT_EQ(whole.size(), lean.size());
  size_t archived = 0;
  for (size_t i = 0; i < whole.size(); ++i) {
    ASSERT_EQ(whole[i].name, lean[i].name);
    const bool file = (whole[i].attribute & kAttributeDirectory) == 0;
    // Only files lose the bit: a file listed as 0x21 must come back as 0x20, while a directory has
    // to match in full.
    const uint8_t expected = file ? whole[i].attribute & ~kAttributeReadOnly : whole[i].attribute;
    EXPECT_EQ(lean[i].attribute, expected) << whole[i].name;
    if ((lean[i].attribute & kAttributeArchive) != 0) ++archived;
  }
  // 300 files, of which the 50 with "0x0" lack the archive bit; ".hidden" and "link" have it.
  EXPECT_EQ(archived, 300u - 50u + 2u);
}

}  // namespace
