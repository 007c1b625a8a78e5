// Text files written in UTF-8 beside those in code page 437: telling one kind from the other,
// and turning text of one into the other. The programs hold every text in code page 437, so a
// UTF-8 file is shown through it, as typed UTF-8 text is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The mark that some editors put at the start of a UTF-8 file.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// What the programs show for a character that code page 437 lacks.
inline constexpr char kUnshownCharacter = '?';

// The code page 437 byte that stands for a character of a UTF-8 file, or -1 when there is none
// for it in a text file: the code page lacks it, or its byte is one that ends a line or the text
// (the PC's glyphs for 10, 13 and 26), which no line of a text file can hold.
int FileCharacterToCp437(char32_t codePoint);

// Whether the bytes are UTF-8 text: valid throughout, with at least one character of two or
// more bytes (ASCII alone reads the same either way and counts as code page 437). A character
// cut short at the very end counts as valid, since a reader may stop inside one.
bool IsUtf8Text(std::string_view bytes);

// UTF-8 text in code page 437: one byte per character, `kUnshownCharacter` for a character the
// code page lacks or a malformed byte; a character cut short at the end is left out. `starts`,
// when given, receives for each byte of the result the offset in `utf8` where its character
// begins, and one more offset where the last one ends.
std::string Utf8ToCp437(std::string_view utf8, std::vector<uint32_t>* starts);

// Code page 437 text in UTF-8: printable ASCII, NUL, Tab and the line and text ends as
// themselves, every other byte as the character the PC shows for it (1 as ☺, 127 as ⌂).
std::string Cp437ToUtf8(std::string_view cp437);
