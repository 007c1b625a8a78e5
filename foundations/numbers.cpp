// The number syntax shared by text files and keyboard lines.
#include "foundations/numbers.h"

#include <cstdint>

#include "basics/ascii.h"

// Gathers the digits in an unsigned magnitude and applies the sign last; an empty text, a sign or
// "$" without digits, a foreign character or a value out of range gives nullopt.
std::optional<long> ParseDosNumber(std::string_view text) {
  size_t index = 0;
  bool negative = false;
  if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
    negative = text[index] == '-';
    ++index;
  }
  bool hexadecimal = false;
  if (index < text.size() && text[index] == '$') {
    hexadecimal = true;
    ++index;
  }
  if (index == text.size()) return std::nullopt;
  uint64_t magnitude = 0;
  for (; index < text.size(); ++index) {
    const char c = text[index];
    const int digit = hexadecimal ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * (hexadecimal ? 16 : 10) + static_cast<uint64_t>(digit);
    // Tested at each digit, so the 64-bit magnitude cannot overflow however long the text is.
    if (magnitude > 0xFFFFFFFFull) return std::nullopt;
  }
  if (hexadecimal) {
    // A hexadecimal number is a 32-bit pattern: $FFFFFFFF is -1.
    const auto pattern = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    return negative ? -static_cast<long>(pattern) : static_cast<long>(pattern);
  }
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
  if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
  const long value = static_cast<long>(magnitude);
  return negative ? -value : value;
}
