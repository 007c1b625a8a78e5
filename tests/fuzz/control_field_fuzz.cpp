// The field rule of printer control strings against a second reading of the rule written
// here in another way: blanks, an optional sign, then decimal digits or "$" and hex digits,
// nothing after; a decimal magnitude of at most 2^31 - 1, a hex value within 32 bits; the
// byte is the low 8 bits of the value in two's complement. Every byte value also reads back
// from its decimal text.
#include <string>

#include "foundations/control_string.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::optional<uint8_t> ReferenceFieldByte(std::string_view field) {
  const size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view rest = field.substr(start);
  bool negative = false;
  if (rest.front() == '+' || rest.front() == '-') {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  const bool hex = !rest.empty() && rest.front() == '$';
  if (hex) rest.remove_prefix(1);
  const std::string_view digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (rest.empty() || rest.find_first_not_of(digits) != std::string_view::npos) return std::nullopt;
  const size_t significant = std::min(rest.find_first_not_of('0'), rest.size());
  const std::string_view number = rest.substr(significant);
  if (number.size() > (hex ? 8u : 10u)) return std::nullopt;
  const unsigned long long value = number.empty() ? 0 : std::stoull(std::string(number), nullptr, hex ? 16 : 10);
  if (!hex && value > 2147483647ull) return std::nullopt;
  const auto bits = static_cast<uint32_t>(value);
  return static_cast<uint8_t>((negative ? 0u - bits : bits) & 0xFFu);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view field(reinterpret_cast<const char*>(data), size);
  const std::optional<uint8_t> byte = ControlFieldByte(field);
  const std::optional<uint8_t> expected = ReferenceFieldByte(field);
  fuzz::Require(byte.has_value() == expected.has_value(),
                "field \"" + std::string(field) + "\" valid " + std::to_string(byte.has_value()));
  if (byte) fuzz::Require(*byte == *expected, "field \"" + std::string(field) + "\" sends " + std::to_string(*byte));
  if (size > 0) {
    const std::string decimal = std::to_string(data[0]);
    fuzz::Require(ControlFieldByte(decimal) == data[0], "the byte " + decimal + " does not read back");
  }
  return 0;
}
