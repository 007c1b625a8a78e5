// The parser of user.DOSATTRIB values. Any bytes give an attribute or none without reading
// outside the value (the sanitizers watch that); a value built in one of the forms Samba and
// Wine write gives exactly the attribute it holds, whatever bytes the fuzzer puts around it.
#include <string>

#include "hostfs/attributes.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void PutLittleEndian(std::string& bytes, size_t offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t Word(const uint8_t* data, size_t size, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | (offset + i < size ? data[offset + i] : 0u);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::optional<uint32_t> any = host::ParseDosAttrib(raw);
  fuzz::Require(any == host::ParseDosAttrib(std::string(raw)), "the same value parsed twice differs");

  const uint32_t attribute = Word(data, size, 0);
  const uint32_t valid = Word(data, size, 4);
  // The text form, with and without its NUL, and with a binary tail after the NUL.
  char text[16];
  std::snprintf(text, sizeof text, (valid & 2) != 0 ? "0x%X" : "0x%x", attribute);
  fuzz::Require(host::ParseDosAttrib(text) == attribute, std::string("text form ") + text);
  std::string terminated = std::string(text) + '\0';
  fuzz::Require(host::ParseDosAttrib(terminated) == attribute, std::string("terminated text form ") + text);
  terminated += raw;
  fuzz::Require(host::ParseDosAttrib(terminated) == attribute, std::string("text form with a tail ") + text);

  // Samba's versions 4 and 5: the attribute counts only when bit 0 of the valid flags is set.
  std::string binary(16, '\0');
  PutLittleEndian(binary, 2, (valid & 4) != 0 ? 5 : 4, 2);
  PutLittleEndian(binary, 8, valid, 4);
  PutLittleEndian(binary, 12, attribute, 4);
  binary += raw;
  const std::optional<uint32_t> parsed = host::ParseDosAttrib(binary);
  if ((valid & 1) != 0) {
    fuzz::Require(parsed == attribute, "binary form with the attribute valid");
  } else {
    fuzz::Require(!parsed.has_value(), "binary form without a valid attribute");
  }
  return 0;
}
