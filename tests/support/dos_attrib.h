// user.DOSATTRIB values as Samba and Wine write them, for tests that store DOS attributes on
// host files: Wine's text, Samba's version 3 (the text, then its binary part) and Samba's
// binary versions 4 and 5.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string DosAttribText(uint32_t attribute) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(attribute));
  return text;
}

// Samba's binary form of versions 4 and 5: an empty string, the version twice (as the union's
// switch), the flags saying which fields are valid, then the attribute and the times.
inline std::string SambaBinary(int version, uint32_t validFlags, uint32_t attribute) {
  std::string bytes{'\0', '\0', static_cast<char>(version), '\0', static_cast<char>(version), '\0', '\0', '\0'};
  for (uint32_t word : {validFlags, attribute})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
  bytes += std::string(24, '\0');  // times, which are not read
  return bytes;
}

// Samba's version 3: the text with its NUL leads, the binary part follows.
inline std::string SambaVersion3(uint32_t attribute) {
  return DosAttribText(attribute) + std::string("\0\3\0\3\0\0\0", 7) + std::string(20, '\1');
}
