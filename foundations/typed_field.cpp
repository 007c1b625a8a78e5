// Fields of text files typed at the keyboard, with what they keep of characters beyond code
// page 437.
#include "foundations/typed_field.h"

#include "foundations/console.h"

bool KeepsTypedUnicode(const TextFormat& format) { return format.encoding == TextEncoding::Utf8; }

std::string ReadFieldLine(size_t max, const TextFormat& format, FileText& asRead) {
  TypedLine line = ReadTypedLine(max, KeepsTypedUnicode(format));
  if (line.beyondCp437) asRead = FileText{line.text, std::move(line.utf8), TextEncoding::Utf8};
  return line.text;
}
