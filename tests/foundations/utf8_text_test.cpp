// Telling UTF-8 text from code page 437 and turning one into the other, and the text file
// operations on a UTF-8 file: what a field reads as, and the bytes it keeps.
#include "foundations/utf8_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/dos.h"
#include "tests/support/drive_test.h"

namespace {

// One malformed sequence anywhere makes the whole text not UTF-8, even beside valid characters.
// Plain ASCII gives false too, since it reads the same either way. A sequence cut off by the end
// of the data is tolerated, so a block that stops inside a character can still be recognised.
TEST(Utf8TextTest, WhatCountsAsUtf8Text) {
  const struct {
    const char* name;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"ASCII alone", "plain text\r\n", false},
      {"empty", "", false},
      {"a two-byte character", "Caf\xC3\xA9", true},
      {"three and four bytes", "\xE2\x98\x83 \xF0\x9F\x98\x80", true},
      {"code page 437 accents", "Caf\x82 \x85", false},
      {"UTF-8 and one byte that is not", "Caf\xC3\xA9 \x82", false},
      {"an overlong slash", "\xC0\xAF \xC3\xA9", false},
      {"an overlong three-byte form", "\xE0\x80\xAF \xC3\xA9", false},
      {"a surrogate", "\xED\xA0\x80 \xC3\xA9", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80 \xC3\xA9", false},
      {"a character cut short at the very end", "Caf\xC3\xA9 \xE2\x98", true},
      {"a character cut short before more text", "Caf\xC3\xA9 \xE2\x98 x", false},
      {"a stray continuation byte", "\xA9 \xC3\xA9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUtf8Text(c.bytes), c.utf8) << c.name;
}

TEST(Utf8TextTest, Utf8ReadsAsCodePage437WithWhereEachCharacterBegins) {
  std::vector<uint32_t> starts;
  // Each start is a byte offset, with the end offset added last: "a" at 0, é at 1, the snowman at
  // 3, the box corner at 6, the four-byte character at 9, "z" at 13, end at 14. Character i
  // therefore spans starts[i] to starts[i + 1].
  EXPECT_EQ(Utf8ToCp437("a\xC3\xA9\xE2\x98\x83\xE2\x95\x94\xF0\x9F\x98\x80z", &starts), "a\x82?\xC9?z");
  EXPECT_EQ(starts, (std::vector<uint32_t>{0, 1, 3, 6, 9, 13, 14}));
  EXPECT_EQ(Utf8ToCp437("\xE2\x99\xAA\xE2\x97\x99\xE2\x86\x92\xE2\x98\xBA\xE2\x97\x8B\t", nullptr), "???\x01\x09\t")
      << "the glyphs of the line and text ends are not taken for them";
  // The vector is refilled, not appended to, and its last offset is 2, where the whole characters
  // end, not the input's size of 4.
  EXPECT_EQ(Utf8ToCp437("ab\xE2\x98", &starts), "ab") << "a character cut short is left out";
  EXPECT_EQ(starts, (std::vector<uint32_t>{0, 1, 2}));
}

// Every byte written in UTF-8 reads back as the same byte: a file converted loses nothing.
TEST(Utf8TextTest, EveryCodePage437ByteSurvivesAWayThroughUtf8) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    const std::string utf8 = Cp437ToUtf8(text);
    // Every other byte, 0x7F and the remaining control codes included, must become a longer
    // sequence.
    const bool asItself =
        (byte >= 0x20 && byte < 0x7F) || byte == 0 || byte == '\t' || byte == '\n' || byte == '\r' || byte == 26;
    EXPECT_EQ(utf8.size() == 1, asItself) << byte;
    EXPECT_EQ(Utf8ToCp437(utf8, nullptr), text) << byte;
  }
}

class Utf8TextFileTest : public DriveTest {};

TEST_F(Utf8TextFileTest, AFieldKeepsTheBytesItWasReadWith) {
  dir.Write("TEXT.VLD", "\xEF\xBB\xBFSnow \xE2\x98\x83!\r\n\xC3\xA9t\xC3\xA9 long\n");
  TextFile file;
  ASSERT_EQ(OpenForReading(file, "TEXT.VLD"), 0);
  EXPECT_EQ(file.format.encoding, TextEncoding::Utf8);
  EXPECT_TRUE(file.format.byteOrderMark);
  // The byte order mark is not part of the field, and the read also consumes the line end, so the
  // next character is é.
  const FileText first = ReadFileText(file, 80);
  EXPECT_EQ(first.text, "Snow ?!");
  EXPECT_EQ(first.bytes, "Snow \xE2\x98\x83!");
  const FileText letter = ReadFileChar(file);
  EXPECT_EQ(letter.text, "\x82");
  EXPECT_EQ(letter.bytes, "\xC3\xA9");
  // The rest of the line, " long", is dropped with its line end, which is why the next read gives
  // the end-of-file character 0x1A.
  const FileText cut = ReadFileText(file, 2);
  EXPECT_EQ(cut.text, "t\x82") << "the bound counts characters";
  EXPECT_EQ(cut.bytes, "t\xC3\xA9");
  EXPECT_EQ(ReadFileChar(file).text, "\x1a");
  CloseFile(file);

  TextFile out;
  CreateForWriting(out, "TEXT.VLD", TextFormat{TextEncoding::Utf8, true});
  // The snowman survives only through the kept bytes, as the text alone holds "?".
  WriteFileText(out, first.text, first);
  NewLine(out);
  // The text has grown by "!" since it was read, so the kept bytes alone no longer cover it.
  WriteFileText(out, "t\x82!", cut);
  NewLine(out);
  CloseFile(out);
  EXPECT_EQ(dir.Read("TEXT.VLD"), "\xEF\xBB\xBFSnow \xE2\x98\x83!\r\nt\xC3\xA9!\r\n");
}

TEST_F(Utf8TextFileTest, BytesReadFromAnotherEncodingAreNotWrittenAsTheyWere) {
  const FileText fromUtf8{"Caf\x82", "Caf\xC3\xA9", TextEncoding::Utf8};
  TextFile out;
  // With no format given, the file is written in code page 437, so é must come out as the single
  // byte 0x82.
  CreateForWriting(out, "TEXT.VLD");
  WriteFileText(out, "Caf\x82", fromUtf8);
  CloseFile(out);
  EXPECT_EQ(dir.Read("TEXT.VLD"), "Caf\x82");
}

}  // namespace
