// The text the programs print (help, reports, the run-time error report) in the locale's
// charset: the glyphs themselves in UTF-8; elsewhere each glyph where the charset has it and a
// plain stand-in where it has not, with line ends intact and no control byte passed through.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "host/terminal_charset.h"
#include "host/terminal_view.h"

namespace {

constexpr const char* kAscii = "ANSI_X3.4-1968";
constexpr const char* kLatin1 = "ISO-8859-1";

class TerminalText : public ::testing::Test {
 protected:
  // Widths of the glyphs are the locale's: a UTF-8 one for the UTF-8 cases.
  void SetUp() override {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(TerminalText, CodePage437BytesBecomeTheirGlyphsInEachCharset) {
  const struct {
    std::string cp437;
    const char* charset;
    std::string expected;
  } cases[] = {
      {"Runtime error 2 at C:\\DONN\x90"
       "ES\\ARRAY.VLD.\n",
       "UTF-8", "Runtime error 2 at C:\\DONNÉES\\ARRAY.VLD.\n"},
      {"^C\n", "UTF-8", "^C\n"},
      {"\xc9\xcd\xbb\r\n", "UTF-8", "╔═╗\r\n"},
      {"caf\x82 \xe1", "UTF-8", "café ß"},
      {"at /tmp/\x1b]0;x\x07\x7f\x9b[2J.\n", "UTF-8", "at /tmp/←]0;x•⌂¢[2J.\n"},
      // No byte above 0x7F in ASCII: accents and frames become stand-ins.
      {"caf\x82 \xc9\xcd\xbb\xb3\r\n", kAscii, "caf? +-+|\r\n"},
      {"at /tmp/\x1b]0;x\x07.\n", kAscii, "at /tmp/<]0;x..\n"},
      // Latin-1 has the accents and the cent sign, not the frames.
      {"DONN\x90"
       "ES caf\x82 \x9b \xc4\xba",
       kLatin1,
       "DONN\xc9"
       "ES caf\xe9 \xa2 -|"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextInCharset(c.cp437, TextSource::Cp437, c.charset), c.expected) << c.charset << ": " << c.expected;
  }
}

TEST_F(TerminalText, ProgramTextInUtf8KeepsWhatTheCharsetHasAndReplacesTheRest) {
  const struct {
    std::string utf8;
    const char* charset;
    std::string expected;
  } cases[] = {
      {"vérifie le répertoire\n\ttab", "UTF-8", "vérifie le répertoire\n\ttab"},
      {"vérifie le répertoire\n", kLatin1, "v\xe9rifie le r\xe9pertoire\n"},
      {"vérifie → ok\n", kAscii, "v?rifie > ok\n"},
      {"\x1b[2J\xff", "UTF-8", "←[2J?"},  // an escape shown as its glyph; a stray byte as '?'
      {"\x1b[2J\xff", kLatin1, "<[2J?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextInCharset(c.utf8, TextSource::Utf8, c.charset), c.expected) << c.charset << ": " << c.utf8;
  }
}

TEST_F(TerminalText, LineDrawingGoesThroughTheAlternateCharsetWhereTheTerminalHasOne) {
  const std::string vt100Pairs = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  const GlyphTable table = MakeGlyphTable(kAscii, vt100Pairs);
  const struct {
    uint8_t cp437;
    char letter;
  } drawn[] = {{0xC9, 'l'}, {0xCD, 'q'}, {0xBA, 'x'}, {0xBC, 'j'}, {0xB3, 'x'}, {0xC5, 'n'}, {0xCC, 't'}, {0xB1, 'a'}};
  for (const auto& d : drawn) {
    EXPECT_TRUE(table[d.cp437].alternate) << int(d.cp437);
    EXPECT_EQ(table[d.cp437].bytes, std::string(1, d.letter)) << int(d.cp437);
  }
  EXPECT_FALSE(table['A'].alternate);
  EXPECT_EQ(table[0x82].bytes, "?");  // é has no ASCII form and no line-drawing one
  // Without acsc the frames are ASCII.
  EXPECT_EQ(MakeGlyphTable(kAscii, "")[0xC9].bytes, "+");
  EXPECT_FALSE(MakeGlyphTable(kAscii, "")[0xC9].alternate);
  // In Latin-1 the accents are the charset's own bytes.
  EXPECT_EQ(MakeGlyphTable(kLatin1, vt100Pairs)[0x82].bytes, "\xe9");
}

TEST_F(TerminalText, NoGlyphTableWritesAByteOutsideItsCharset) {
  for (const char* charset : {kAscii, kLatin1}) {
    for (const GlyphBytes& glyph : MakeGlyphTable(charset, "")) {
      ASSERT_FALSE(glyph.bytes.empty()) << charset;
      for (const char byte : glyph.bytes) {
        const auto code = static_cast<unsigned char>(byte);
        EXPECT_TRUE(code >= 0x20 && code != 0x7F && (code < 0x80 || (charset == kLatin1 && code >= 0xA0)))
            << charset << " byte " << int(code);
      }
    }
  }
}

}  // namespace
