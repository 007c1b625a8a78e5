/*
 * Works out where the 25 screen rows stand on the terminal and converts positions both ways.
 * ViewForSize makes the placement, and TerminalRowOf and ScreenCellAt read the same offsets and
 * left-out row, so drawing and clicks agree. ChooseDroppedRow picks a row from the cell contents.
 */
#include "host/terminal_view.h"

#include "foundations/platform.h"

namespace {

constexpr int kFewestRows = kScreenRows - 1;

// Blanks, frames and shades carry no text: a row of them may be left out.
bool CarriesText(uint8_t character) {
  return character != ' ' && character != 0 && character != 0xFF && (character < 0xB0 || character > 0xDF);
}

bool RowEmpty(const uint8_t* cells, int row) {
  const uint8_t* cell = cells + static_cast<size_t>((row - 1) * kScreenColumns * 2);
  for (int column = 0; column < kScreenColumns; ++column, cell += 2) {
    if (CarriesText(*cell)) return false;
  }
  return true;
}

}  // namespace

TerminalView ViewForSize(int rows, int columns) {
  TerminalView view;
  view.rows = rows;
  view.columns = columns;
  view.tooSmall = rows < kFewestRows || columns < kScreenColumns;
  if (view.tooSmall) return view;
  // 100 columns and 30 rows give left 10 and top 2; an odd spare row goes below. With a row left
  // out, top stays 0, which TerminalRowOf relies on.
  view.left = (columns - kScreenColumns) / 2;
  view.top = rows > kScreenRows ? (rows - kScreenRows) / 2 : 0;
  view.droppedRow = rows == kFewestRows ? kScreenRows - 1 : 0;
  return view;
}

int ChooseDroppedRow(const uint8_t* cells, int kept, int cursorRow) {
  if (kept >= 1 && kept <= kScreenRows && RowEmpty(cells, kept)) return kept;
  if (RowEmpty(cells, kScreenRows - 1)) return kScreenRows - 1;
  for (int row = kScreenRows; row >= 1; --row) {
    if (RowEmpty(cells, row)) return row;
  }
  return cursorRow == kScreenRows ? 1 : kScreenRows;
}

int TerminalRowOf(const TerminalView& view, int screenRow) {
  if (view.droppedRow == 0) return view.top + screenRow - 1;
  if (screenRow == view.droppedRow) return -1;
  // With row 24 left out, screen row 23 is on terminal row 22 and screen row 25 on 23.
  return screenRow < view.droppedRow ? screenRow - 1 : screenRow - 2;
}

bool ScreenCellAt(const TerminalView& view, int terminalRow, int terminalColumn, int& screenRow, int& screenColumn) {
  if (view.tooSmall) return false;
  screenColumn = terminalColumn - view.left;
  if (screenColumn < 1 || screenColumn > kScreenColumns) return false;
  int row = terminalRow - view.top;
  // The reverse of TerminalRowOf: with row 24 left out, a click on terminal row 24 means screen
  // row 25. The outputs may have been written even when the answer is false.
  if (view.droppedRow != 0 && row >= view.droppedRow) ++row;
  screenRow = row;
  return row >= 1 && row <= kScreenRows;
}

std::string TooSmallNotice(const TerminalView& view, bool english) {
  const std::string needed = std::to_string(kScreenColumns) + "x" + std::to_string(kFewestRows);
  const std::string size = std::to_string(view.columns) + "x" + std::to_string(view.rows);
  if (english)
    return "Terminal too small: " + needed + " needed, this one is " + size + ".\r\nUntil it is larger, only F10 acts.";
  return "Terminal trop petit : " + needed + " nécessaires, celui-ci fait " + size +
         ".\r\nTant qu'il n'est pas agrandi, seule la touche F10 agit.";
}
