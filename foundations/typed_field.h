// A field of a text file typed at the keyboard: a character that code page 437 lacks is taken
// only where the file will keep it, and then reaches the file as it was typed.
#pragma once

#include <cstddef>
#include <string>

#include "foundations/dos.h"

// Whether a field saved in a file of `format` can keep a character that code page 437 lacks:
// only a UTF-8 file can (one read as UTF-8, or one of ASCII alone or new where the settings say
// text_encoding = utf-8). Elsewhere the line editor refuses such a character with the bell.
bool KeepsTypedUnicode(const TextFormat& format);

// The line editor for a field of a file in `format`: gives the code page 437 text the program
// holds. Where the line holds characters beyond code page 437, `asRead` becomes the typed line
// with its UTF-8 bytes, which the file's writer then writes (WriteFileText); otherwise `asRead`
// is left as it is, so that a field typed again as the screen shows it keeps the bytes it was
// read with.
std::string ReadFieldLine(size_t max, const TextFormat& format, FileText& asRead);
