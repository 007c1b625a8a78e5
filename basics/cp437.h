// Code page 437, the character set of every text the programs hold: the screen, the files and
// their own messages. One byte is one character, so lengths and columns count characters.
// The programs' own texts are written in UTF-8 in the sources and turned into code page 437
// at compile time by the _cp literal ("Pressez une clé..."_cp is 18 bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The glyph the PC shows for each byte, as a Unicode code point; 0 to 31 and 127 are the
// PC's pictures (☺ ☻ ♥ … ⌂), not control characters.
// clang-format off
inline constexpr std::array<char32_t, 256> kCp437Glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,};
// clang-format on

constexpr char32_t Cp437ToUnicode(uint8_t byte) { return kCp437Glyphs[byte]; }

// The code page 437 byte of a Unicode character, or -1 when it has none. ASCII maps to itself
// (control characters included); other characters are looked up among the glyphs.
constexpr int UnicodeToCp437(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (kCp437Glyphs[static_cast<size_t>(byte)] == codePoint) return byte;
  }
  for (int byte = 1; byte < 0x20; ++byte) {
    if (kCp437Glyphs[static_cast<size_t>(byte)] == codePoint) return byte;
  }
  if (codePoint == 0x2302) return 0x7F;
  return -1;
}

// One step of reading UTF-8 at text[start], by the strict rules: the shortest form only, no
// surrogates, nothing above U+10FFFF. The one decoder of the programs: typed text, files and
// the programs' own literals all go through it.
enum class Utf8Result : uint8_t { Character, Incomplete, Invalid };
struct Utf8Step {
  Utf8Result result = Utf8Result::Invalid;
  char32_t codePoint = 0;  // for Character
  size_t length = 0;       // the bytes of the character, or those to pass over when Invalid
};

constexpr Utf8Step DecodeUtf8(std::string_view text, size_t start) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(start);
  if (lead < 0x80) return {Utf8Result::Character, lead, 1};
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0) return {Utf8Result::Invalid, 0, 1};  // a stray continuation byte or a bad lead
  char32_t codePoint = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (start + i >= text.size()) return {Utf8Result::Incomplete, 0, 0};
    const unsigned char next = byte(start + i);
    if ((next & 0xC0) != 0x80) return {Utf8Result::Invalid, 0, i};  // the intruder starts afresh
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return {Utf8Result::Invalid, 0, length};  // overlong forms and surrogates are not characters
  }
  return {Utf8Result::Character, codePoint, length};
}

// Appends the UTF-8 form of a code point.
inline void AppendUtf8(std::string& out, char32_t codePoint) {
  const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

// A UTF-8 string literal, as a template argument.
template <size_t N>
struct Utf8Literal {
  char bytes[N]{};
  constexpr Utf8Literal(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
  constexpr std::string_view View() const { return {bytes, N - 1}; }
};

// The literal converted to code page 437; a character without a code page 437 form stops the
// build.
template <size_t N>
struct Cp437Literal {
  char bytes[N]{};
  size_t length = 0;
  consteval explicit Cp437Literal(std::string_view utf8) {
    size_t index = 0;
    while (index < utf8.size()) {
      const Utf8Step step = DecodeUtf8(utf8, index);
      if (step.result != Utf8Result::Character) throw "a literal that is not UTF-8";
      const int byte = UnicodeToCp437(step.codePoint);
      if (byte < 0) throw "character without a code page 437 form";
      bytes[length++] = static_cast<char>(byte);
      index += step.length;
    }
  }
};

template <Utf8Literal text>
inline constexpr Cp437Literal<sizeof(text.bytes)> kCp437Text{text.View()};

template <Utf8Literal text>
constexpr std::string_view operator""_cp() {
  return {kCp437Text<text>.bytes, kCp437Text<text>.length};
}
