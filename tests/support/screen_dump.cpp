// Screen rows and attributes of the console's buffer, for fixtures and messages.
#include "tests/support/screen_dump.h"

#include "basics/cp437.h"
#include "foundations/console.h"

namespace {

// Cells show blanks for NUL as the PC does; fixtures read them as blanks too.
char32_t GlyphOf(uint8_t byte) { return byte == 0 ? U' ' : Cp437ToUnicode(byte); }

}  // namespace

std::string ScreenCells(int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) AppendUtf8(text, GlyphOf(CellCharacter(column, row)));
  return text;
}

std::string ScreenRow(int row) {
  std::string text = ScreenCells(row, 1, 80);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ScreenText() {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    text += ScreenRow(row);
    if (row < 25) text += '\n';
  }
  return text;
}

std::vector<uint8_t> RowAttributes(int row, int from, int to) {
  std::vector<uint8_t> attributes;
  for (int column = from; column <= to; ++column) attributes.push_back(CellAttribute(column, row));
  return attributes;
}

bool CellsHaveAttribute(int row, int from, int to, uint8_t attribute) {
  for (int column = from; column <= to; ++column) {
    if (CellAttribute(column, row) != attribute) return false;
  }
  return true;
}

std::string Utf8(std::string_view cp437) {
  std::string text;
  for (const char c : cp437) AppendUtf8(text, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return text;
}
