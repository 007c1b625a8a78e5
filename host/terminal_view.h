// Where the 80×25 screen stands on a terminal of any size: centred on a larger one; on one of
// 24 rows with one row left out, a row that carries no text (blanks, frames and shades only);
// on a smaller one not at all.
#pragma once

#include <cstdint>
#include <string>

struct TerminalView {
  int rows = 0;  // the terminal's size
  int columns = 0;
  bool tooSmall = false;
  int top = 0;  // the terminal row (0-based) of screen row 1, and column of screen column 1
  int left = 0;
  int droppedRow = 0;  // on 24 rows: the screen row (1-based) left out, else 0
};

TerminalView ViewForSize(int rows, int columns);

// The screen row to leave out on a 24-row terminal: the row left out so far while it stays
// empty (`kept`, 0 for none), else row 24 when empty, else row 25, else the lowest empty
// row; with no empty row, row 25 or, when the cursor is there, row 1. `cells`: 4000 bytes.
int ChooseDroppedRow(const uint8_t* cells, int kept, int cursorRow);

// The terminal row (0-based) that shows a screen row (1-based), -1 when it is left out.
int TerminalRowOf(const TerminalView& view, int screenRow);

// The screen cell (1-based) a click on the terminal's row and column (1-based) falls on;
// false outside the screen.
bool ScreenCellAt(const TerminalView& view, int terminalRow, int terminalColumn, int& screenRow, int& screenColumn);

// What a terminal too small to show the screen says instead (UTF-8, two lines), in English or
// French: both sizes, and that only F10 acts until it is larger.
std::string TooSmallNotice(const TerminalView& view, bool english);
