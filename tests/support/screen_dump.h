// Reading the console's buffer in tests: rows as UTF-8 glyphs (so fixtures read as the user
// sees them) and the attributes of cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One row (1-based) of the screen as UTF-8, trailing blanks dropped.
std::string ScreenRow(int row);
// Columns `from` to `to` of a row as UTF-8, kept whole (blanks included).
std::string ScreenCells(int row, int from, int to);
// The whole screen, 25 rows joined by '\n', each without its trailing blanks.
std::string ScreenText();
// Attributes of columns `from` to `to` of a row.
std::vector<uint8_t> RowAttributes(int row, int from, int to);
// True when every cell of columns `from` to `to` of `row` has `attribute`.
bool CellsHaveAttribute(int row, int from, int to, uint8_t attribute);
// Code page 437 bytes as UTF-8, for messages.
std::string Utf8(std::string_view cp437);
