// The locale's character set and how code page 437 glyphs are written in it: UTF-8 as the
// glyphs themselves; any other charset each glyph where it has one (iconv), line drawing
// through the terminal's alternate character set where there is one, and a plain ASCII
// stand-in otherwise. No byte outside the charset is ever produced.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The charset of the locale (nl_langinfo(CODESET) after setlocale(LC_CTYPE, "")), set once.
const std::string& LocaleCharset();
bool IsUtf8Charset(std::string_view charset);

// One glyph as written: `bytes` in the charset, or, with `alternate`, in the terminal's
// alternate character set (between smacs and rmacs).
struct GlyphBytes {
  std::string bytes;
  bool alternate = false;
};
using GlyphTable = std::array<GlyphBytes, 256>;

// Each code page 437 byte's glyph for a terminal in `charset`. `acsc`: the terminal's line
// drawing pairs (terminfo's acsc), "" where line drawing must not use it.
GlyphTable MakeGlyphTable(const std::string& charset, std::string_view acsc);

enum class TextSource { Cp437, Utf8 };

// Text for standard output or standard error (help, reports, messages, the run-time error
// report) in the locale's charset: code page 437 bytes as their glyphs, or UTF-8 program
// text; line ends and tabs stay, any other control byte is shown as its glyph so that none
// reaches the terminal as a command, and a character the charset lacks becomes a stand-in.
std::string TextForTerminal(std::string_view text, TextSource source = TextSource::Cp437);
// The same for a given charset.
std::string TextInCharset(std::string_view text, TextSource source, const std::string& charset);

// What a terminal in a single-byte `charset` (ISO-8859-1, say) sends for each byte from 0x80 to
// 0xFF, as the Unicode character of that byte (0 where the charset has none); nullopt for UTF-8
// and the multi-byte charsets, whose typed text is read as UTF-8.
std::optional<std::array<char32_t, 128>> SingleByteKeysOf(const std::string& charset);
