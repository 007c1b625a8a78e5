// The bits of a DOS file attribute, as a directory entry and a file search carry them.
#pragma once

#include <cstdint>

inline constexpr uint8_t kAttributeReadOnly = 1;
inline constexpr uint8_t kAttributeHidden = 2;
inline constexpr uint8_t kAttributeSystem = 4;
inline constexpr uint8_t kAttributeDirectory = 16;
inline constexpr uint8_t kAttributeArchive = 32;
