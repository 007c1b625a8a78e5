// UTF-8 files read and written through code page 437, with the one decoder of cp437.h.
#include "foundations/utf8_text.h"

#include "foundations/cp437.h"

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
  for (size_t at = 0; at < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, at);
    const int byte = step.result == Utf8Result::Character ? UnicodeToCp437(step.codePoint) : -1;
    text.push_back(byte < 0 ? kUnshownCharacter : static_cast<char>(byte));
    if (starts != nullptr) starts->push_back(static_cast<uint32_t>(at));
    at += step.result == Utf8Result::Incomplete ? utf8.size() - at : step.length;
  }
  if (starts != nullptr) starts->push_back(static_cast<uint32_t>(utf8.size()));
  return text;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string utf8;
  utf8.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      utf8.push_back(c);
    } else {
      AppendUtf8(utf8, Cp437ToUnicode(byte));
    }
  }
  return utf8;
}
