// UTF-8 files read and written through code page 437, with the one decoder of cp437.h.
#include "foundations/utf8_text.h"

#include "basics/cp437.h"

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kCtrlZ = 26;

bool IsTextStructure(int byte) { return byte == kLineFeed || byte == kCarriageReturn || byte == kCtrlZ; }

// The bytes a UTF-8 file holds as they are: the text's own line ends, Tab and NUL.
bool StaysAscii(uint8_t byte) {
  return (byte >= 0x20 && byte < 0x7F) || byte == 0 || byte == '\t' || IsTextStructure(byte);
}

}  // namespace

int FileCharacterToCp437(char32_t codePoint) {
  const int byte = UnicodeToCp437(codePoint);
  if (codePoint >= 0x80 && IsTextStructure(byte)) return -1;
  return byte;
}

bool IsUtf8Text(std::string_view bytes) {
  bool multiByte = false;
  for (size_t at = 0; at < bytes.size();) {
    const Utf8Step step = DecodeUtf8(bytes, at);
    if (step.result == Utf8Result::Incomplete) break;  // cut at the end
    if (step.result == Utf8Result::Invalid) return false;
    multiByte = multiByte || step.length > 1;
    at += step.length;
  }
  return multiByte;
}

std::string Utf8ToCp437(std::string_view utf8, std::vector<uint32_t>* starts) {
  std::string text;
  text.reserve(utf8.size());
  if (starts != nullptr) {
    starts->clear();
    starts->reserve(utf8.size() + 1);
  }
  size_t at = 0;
  while (at < utf8.size()) {
    const Utf8Step step = DecodeUtf8(utf8, at);
    if (step.result == Utf8Result::Incomplete) break;  // past the end of what was read
    const int byte = step.result == Utf8Result::Character ? FileCharacterToCp437(step.codePoint) : -1;
    text.push_back(byte < 0 ? kUnshownCharacter : static_cast<char>(byte));
    if (starts != nullptr) starts->push_back(static_cast<uint32_t>(at));
    at += step.length;
  }
  if (starts != nullptr) starts->push_back(static_cast<uint32_t>(at));
  return text;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string utf8;
  utf8.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (StaysAscii(byte)) {
      utf8.push_back(c);
    } else {
      AppendUtf8(utf8, Cp437ToUnicode(byte));
    }
  }
  return utf8;
}
