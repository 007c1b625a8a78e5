#include "host/terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <utility>

#include "basics/cp437.h"

namespace {

// The arms of the box-drawing glyphs 0xB3..0xDA, single and double alike: up, down, left,
// right. Double lines are shown as the single-line forms.
enum Arm : uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };
constexpr std::array<uint8_t, 0xDA - 0xB3 + 1> kBoxArms = {
    kUp | kDown,                   // B3 │
    kUp | kDown | kLeft,           // B4 ┤
    kUp | kDown | kLeft,           // B5 ╡
    kUp | kDown | kLeft,           // B6 ╢
    kDown | kLeft,                 // B7 ╖
    kDown | kLeft,                 // B8 ╕
    kUp | kDown | kLeft,           // B9 ╣
    kUp | kDown,                   // BA ║
    kDown | kLeft,                 // BB ╗
    kUp | kLeft,                   // BC ╝
    kUp | kLeft,                   // BD ╜
    kUp | kLeft,                   // BE ╛
    kDown | kLeft,                 // BF ┐
    kUp | kRight,                  // C0 └
    kUp | kLeft | kRight,          // C1 ┴
    kDown | kLeft | kRight,        // C2 ┬
    kUp | kDown | kRight,          // C3 ├
    kLeft | kRight,                // C4 ─
    kUp | kDown | kLeft | kRight,  // C5 ┼
    kUp | kDown | kRight,          // C6 ╞
    kUp | kDown | kRight,          // C7 ╟
    kUp | kRight,                  // C8 ╚
    kDown | kRight,                // C9 ╔
    kUp | kLeft | kRight,          // CA ╩
    kDown | kLeft | kRight,        // CB ╦
    kUp | kDown | kRight,          // CC ╠
    kLeft | kRight,                // CD ═
    kUp | kDown | kLeft | kRight,  // CE ╬
    kUp | kLeft | kRight,          // CF ╧
    kUp | kLeft | kRight,          // D0 ╨
    kDown | kLeft | kRight,        // D1 ╤
    kDown | kLeft | kRight,        // D2 ╥
    kUp | kRight,                  // D3 ╙
    kUp | kRight,                  // D4 ╘
    kDown | kRight,                // D5 ╒
    kDown | kRight,                // D6 ╓
    kUp | kDown | kLeft | kRight,  // D7 ╫
    kUp | kDown | kLeft | kRight,  // D8 ╪
    kUp | kLeft,                   // D9 ┘
    kDown | kRight,                // DA ┌
};

uint8_t BoxArms(uint8_t byte) { return byte >= 0xB3 && byte <= 0xDA ? kBoxArms[byte - 0xB3] : 0; }

// The VT100 line-drawing letter of a set of arms.
char AcsLetter(uint8_t arms) {
  switch (arms) {
    case kUp | kDown: return 'x';
    case kLeft | kRight: return 'q';
    case kDown | kRight: return 'l';
    case kDown | kLeft: return 'k';
    case kUp | kRight: return 'm';
    case kUp | kLeft: return 'j';
    case kUp | kDown | kRight: return 't';
    case kUp | kDown | kLeft: return 'u';
    case kDown | kLeft | kRight: return 'w';
    case kUp | kLeft | kRight: return 'v';
    default: return 'n';
  }
}

// The VT100 letter for the shades and the solid block, 0 for none.
char AcsShade(uint8_t byte) {
  switch (byte) {
    case 0xB0:
    case 0xB1:
    case 0xB2: return 'a';
    case 0xDB: return '0';
    default: return 0;
  }
}

// A plain ASCII stand-in for a glyph the charset lacks.
char AsciiStandIn(uint8_t byte) {
  if (const uint8_t arms = BoxArms(byte); arms != 0) {
    if (arms == (kLeft | kRight)) return '-';
    if (arms == (kUp | kDown)) return '|';
    return '+';
  }
  switch (byte) {
    case 0x00:
    case 0xFF: return ' ';
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF: return '#';
    case 0x10:
    case 0x1A:
    case 0xAF: return '>';
    case 0x11:
    case 0x1B:
    case 0xAE: return '<';
    case 0x18:
    case 0x1E: return '^';
    case 0x19:
    case 0x1F: return 'v';
    case 0x07:
    case 0xF9:
    case 0xFA: return '.';
    default: return '?';
  }
}

// The code point in `charset`, "" when it has no single printable character of one column for it.
class CharsetConverter {
 public:
  // Opened at the first conversion: a UTF-8 locale never needs one.
  explicit CharsetConverter(std::string charset) : charset_(std::move(charset)) {}
  ~CharsetConverter() {
    if (Open()) iconv_close(descriptor_);
  }
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  std::string Convert(char32_t codePoint) {
    if (!tried_) {
      tried_ = true;
      descriptor_ = iconv_open(charset_.c_str(), "UTF-8");
    }
    if (!Open()) return "";
    std::string utf8;
    AppendUtf8(utf8, codePoint);
    char out[16];
    char* in = utf8.data();
    size_t inLeft = utf8.size();
    char* to = out;
    size_t outLeft = sizeof out;
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(descriptor_, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return "";
    iconv(descriptor_, nullptr, nullptr, &to, &outLeft);  // a stateful charset's return to its start
    std::string bytes(out, static_cast<size_t>(to - out));
    return OneColumn(bytes) ? bytes : "";
  }

 private:
  bool Open() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  // A stateful or multi-byte charset may give bytes that are controls on their own or
  // take two columns: only one printable character of one column is taken.
  static bool OneColumn(const std::string& bytes) {
    if (bytes.empty()) return false;
    for (const char byte : bytes) {
      const auto code = static_cast<unsigned char>(byte);
      if (code < 0x20 || code == 0x7F) return false;
    }
    if (bytes.size() == 1) return true;
    std::mbstate_t state{};
    wchar_t wide = 0;
    const size_t used = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
    return used == bytes.size() && wcwidth(wide) == 1;
  }

  std::string charset_;
  bool tried_ = false;
  iconv_t descriptor_ = reinterpret_cast<iconv_t>(-1);
};

bool WritesAsItself(uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

// The alternate-charset byte that terminfo's acsc pairs give for a VT100 letter, 0 for none.
char AcsByte(std::string_view acsc, char letter) {
  for (size_t at = 0; at + 1 < acsc.size(); at += 2) {
    if (acsc[at] == letter) return acsc[at + 1];
  }
  return 0;
}

std::string Utf8Glyph(uint8_t byte) {
  const char32_t glyph = byte == 0 ? U' ' : kCp437Glyphs[byte];
  std::string out;
  // A glyph the locale counts as other than one column would shift the row.
  AppendUtf8(out, wcwidth(static_cast<wchar_t>(glyph)) == 1 ? glyph : U'?');
  return out;
}

}  // namespace

const std::string& LocaleCharset() {
  static const std::string charset = [] {
    std::setlocale(LC_CTYPE, "");
    return std::string(nl_langinfo(CODESET));
  }();
  return charset;
}

bool IsUtf8Charset(std::string_view charset) { return charset == "UTF-8" || charset == "utf8"; }

GlyphTable MakeGlyphTable(const std::string& charset, std::string_view acsc) {
  GlyphTable table;
  const bool utf8 = IsUtf8Charset(charset);
  CharsetConverter converter(utf8 ? "UTF-8" : charset);
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<uint8_t>(code);
    GlyphBytes& glyph = table[byte];
    if (WritesAsItself(byte)) {
      glyph.bytes = std::string(1, static_cast<char>(byte));
      continue;
    }
    if (utf8) {
      glyph.bytes = Utf8Glyph(byte);
      continue;
    }
    if (byte != 0 && byte != 0xFF) glyph.bytes = converter.Convert(kCp437Glyphs[byte]);
    if (!glyph.bytes.empty()) continue;
    const uint8_t arms = BoxArms(byte);
    const char letter = arms != 0 ? AcsLetter(arms) : AcsShade(byte);
    const char alternate = letter != 0 ? AcsByte(acsc, letter) : 0;
    if (alternate != 0) {
      glyph.bytes = std::string(1, alternate);
      glyph.alternate = true;
    } else {
      glyph.bytes = std::string(1, AsciiStandIn(byte));
    }
  }
  return table;
}

std::string TextForTerminal(std::string_view text, TextSource source) {
  return TextInCharset(text, source, LocaleCharset());
}

std::string TextInCharset(std::string_view text, TextSource source, const std::string& charset) {
  const GlyphTable glyphs = MakeGlyphTable(charset, "");
  CharsetConverter converter(IsUtf8Charset(charset) ? "UTF-8" : charset);
  const bool utf8 = IsUtf8Charset(charset);
  std::string out;
  out.reserve(text.size());
  const auto lineByte = [](char32_t code) { return code == '\r' || code == '\n' || code == '\t'; };
  for (size_t at = 0; at < text.size();) {
    if (source == TextSource::Cp437) {
      const auto byte = static_cast<uint8_t>(text[at++]);
      if (lineByte(byte)) {
        out.push_back(static_cast<char>(byte));
      } else {
        out += glyphs[byte].bytes;
      }
      continue;
    }
    const Utf8Step step = DecodeUtf8(text, at);
    const bool character = step.result == Utf8Result::Character;
    const char32_t code = character ? step.codePoint : U'\uFFFD';
    at += character || step.length > 0 ? step.length : 1;  // a broken or cut sequence: one byte a '?'
    if (lineByte(code)) {
      out.push_back(static_cast<char>(code));
      continue;
    }
    // A control character, or one the code page has, is shown as the PC shows it.
    const int cp437 = UnicodeToCp437(code);
    if (cp437 >= 0 && (code < 0x80 || !utf8)) {
      const std::string fromCp437 = glyphs[static_cast<uint8_t>(cp437)].bytes;
      const std::string exact = utf8 || code < 0x80 ? "" : converter.Convert(code);
      out += exact.empty() ? fromCp437 : exact;
    } else if (utf8 && code != 0xFFFD) {
      AppendUtf8(out, code);
    } else {
      const std::string exact = code == 0xFFFD ? "" : converter.Convert(code);
      out += exact.empty() ? "?" : exact;
    }
  }
  return out;
}

std::optional<std::array<char32_t, 128>> SingleByteKeysOf(const std::string& charset) {
  if (IsUtf8Charset(charset)) return std::nullopt;
  const iconv_t descriptor = iconv_open("UTF-8", charset.c_str());
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::array<char32_t, 128> keys{};
  bool singleByte = true;
  for (int high = 0; high < 128 && singleByte; ++high) {
    char byte = static_cast<char>(0x80 + high);
    char out[8];
    char* in = &byte;
    size_t inLeft = 1;
    char* to = out;
    size_t outLeft = sizeof out;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    if (iconv(descriptor, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1)) {
      singleByte = errno != EINVAL;  // the start of a longer character: a multi-byte charset
      continue;
    }
    const Utf8Step step = DecodeUtf8(std::string_view(out, static_cast<size_t>(to - out)), 0);
    keys[static_cast<size_t>(high)] = step.result == Utf8Result::Character ? step.codePoint : 0;
  }
  iconv_close(descriptor);
  if (!singleByte) return std::nullopt;
  return keys;
}
