// A 64-bit hash of bytes (FNV-1a) and its hexadecimal text: stamps of files compared within
// one run, and short names made of longer texts. Not for anything an adversary may choose to
// collide with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

inline uint64_t HashOfBytes(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The lowest `digits` hexadecimal digits of `value`, with leading zeros.
inline std::string HexDigits(uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 15];
  return text;
}

}  // namespace host
