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

// Whether the bytes are UTF-8 text: valid throughout, with at least one character of two or
// more bytes (ASCII alone reads the same either way and counts as code page 437). A character
// cut short at the very end counts as valid, since a reader may stop inside one.
bool IsUtf8Text(std::string_view bytes);

// UTF-8 text in code page 437: one byte per character, `kUnshownCharacter` for a character the
// code page lacks or a malformed byte. `starts`, when given, receives for each byte of the
// result the offset in `utf8` where its character begins, and utf8.size() after the last.
std::string Utf8ToCp437(std::string_view utf8, std::vector<uint32_t>* starts);

// Code page 437 text in UTF-8: ASCII as itself (control codes included, as a file holds them),
// every other byte as the character the PC shows for it.
std::string Cp437ToUtf8(std::string_view cp437);
