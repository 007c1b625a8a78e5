// The files' texts quoted as their glyphs (see quoted_text.h).
#include "menu/quoted_text.h"

#include <cstdint>

#include "basics/cp437.h"

std::string QuotedGlyphs(std::string_view cp437) {
  std::string out = "'";
  for (const char byte : cp437) AppendUtf8(out, kCp437Glyphs[static_cast<uint8_t>(byte)]);
  return out + "'";
}
