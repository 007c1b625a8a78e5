// A text of the menu's files as the PC shows it, for a line printed on a terminal (--check,
// --versions): in single quotes, every byte as its code page 437 glyph in UTF-8, so that no byte
// of a file reaches the terminal as a control code.
#pragma once

#include <string>
#include <string_view>

std::string QuotedGlyphs(std::string_view cp437);
