// The settings' text_encoding for the length of a scope: the plain text encoding of the files
// (dos.h) is set, and code page 437, as at start, comes back at the end of the scope, whatever
// ends it.
#pragma once

#include "foundations/dos.h"

class PlainEncoding {
 public:
  explicit PlainEncoding(TextEncoding encoding) { SetPlainTextEncoding(encoding); }
  ~PlainEncoding() { SetPlainTextEncoding(TextEncoding::Cp437); }
  PlainEncoding(const PlainEncoding&) = delete;
  PlainEncoding& operator=(const PlainEncoding&) = delete;
};
