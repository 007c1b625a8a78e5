// Where the 80×25 screen stands on terminals of other sizes, which row a 24-row terminal
// leaves out, and where a click lands.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "foundations/platform.h"
#include "host/terminal_view.h"

namespace {

// A screen of blanks with text on the given rows (1-based).
std::array<uint8_t, kVisibleBytes> ScreenWithTextOn(const std::vector<int>& rows) {
  std::array<uint8_t, kVisibleBytes> cells{};
  for (size_t at = 0; at < cells.size(); at += 2) {
    cells[at] = ' ';
    cells[at + 1] = 0x17;
  }
  // Byte 10 of a row is the character of column 6, two bytes to a cell: row 3 gets its 'x' at 2 *
  // 160 + 10 = 330.
  for (const int row : rows) cells[static_cast<size_t>((row - 1) * kScreenColumns * 2 + 10)] = 'x';
  // Frames on every row carry no text: the main screen's row 24 is its two sides.
  for (int row = 1; row <= kScreenRows; ++row) {
    // Columns 1 and 11, clear of the text in column 6, so a row that is not listed still holds
    // frame glyphs and must count as empty all the same.
    cells[static_cast<size_t>((row - 1) * kScreenColumns * 2)] = 0xBA;
    cells[static_cast<size_t>((row - 1) * kScreenColumns * 2 + 20)] = 0xCD;
  }
  return cells;
}

// The complement of the given rows, in ascending order; an empty list gives all 25.
std::vector<int> AllRowsBut(std::vector<int> empty) {
  std::vector<int> rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    bool skip = false;
    for (const int e : empty) skip |= e == row;
    if (!skip) rows.push_back(row);
  }
  return rows;
}

// The spare rows and columns are halved, rounding down: 43x132 leaves 18 and 52, so top 9 and left
// 26; 40 rows leave 15, so top 7. With 24 rows the view starts out with row 24 dropped.
TEST(TerminalView, SizesPlaceTheScreen) {
  const struct {
    int rows, columns;
    bool tooSmall;
    int top, left, dropped;
  } cases[] = {
      {25, 80, false, 0, 0, 0},    {24, 80, false, 0, 0, 24}, {43, 132, false, 9, 26, 0}, {40, 120, false, 7, 20, 0},
      {24, 100, false, 0, 10, 24}, {23, 80, true, 0, 0, 0},   {25, 79, true, 0, 0, 0},    {20, 60, true, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const TerminalView view = ViewForSize(c.rows, c.columns);
    EXPECT_EQ(view.tooSmall, c.tooSmall) << c.rows << "x" << c.columns;
    // The zeros in the too-small cases are fillers, not expected values.
    if (c.tooSmall) continue;
    EXPECT_EQ(view.top, c.top) << c.rows << "x" << c.columns;
    EXPECT_EQ(view.left, c.left) << c.rows << "x" << c.columns;
    EXPECT_EQ(view.droppedRow, c.dropped) << c.rows << "x" << c.columns;
  }
  // ViewForSize takes rows first, while the notice puts columns first: (20, 60) reads 60x20.
  EXPECT_EQ(TooSmallNotice(ViewForSize(20, 60), true),
            "Terminal too small: 80x24 needed, this one is 60x20.\r\nUntil it is larger, only F10 acts.");
  EXPECT_EQ(TooSmallNotice(ViewForSize(25, 79), false),
            "Terminal trop petit : 80x24 nécessaires, celui-ci fait 79x25.\r\nTant qu'il n'est pas agrandi, seule "
            "la touche F10 agit.");
}

TEST(TerminalView, TwentyFourRowsLeaveOutARowWithoutText) {
  // A kept row of 0 means none was left out before. Row 12 stays out even though row 24 is empty
  // too, so the picture does not jump between frames.
  const struct {
    const char* what;
    std::vector<int> emptyRows;
    int kept, cursorRow, dropped;
  } cases[] = {
      {"row 24 empty", {24, 10}, 0, 21, 24},
      {"row 24 full, row 25 empty", {25, 3}, 0, 21, 25},
      {"the lowest empty row otherwise", {3, 12}, 0, 21, 12},
      {"the kept row while it stays empty", {24, 12}, 12, 21, 12},
      {"a kept row that filled up is given up", {24}, 12, 21, 24},
      {"no empty row: row 25 goes", {}, 0, 21, 25},
      {"no empty row, the cursor on row 25: row 1 goes", {}, 0, 25, 1},
  };
  for (const auto& c : cases) {
    const auto cells = ScreenWithTextOn(AllRowsBut(c.emptyRows));
    EXPECT_EQ(ChooseDroppedRow(cells.data(), c.kept, c.cursorRow), c.dropped) << c.what;
  }
}

TEST(TerminalView, RowsAndClicksMapAroundTheRowLeftOut) {
  TerminalView view = ViewForSize(24, 80);
  view.droppedRow = 12;
  // Screen rows count from 1 and the result from 0, with -1 for the row left out: row 13 is the
  // twelfth shown, so 11.
  EXPECT_EQ(TerminalRowOf(view, 11), 10);
  EXPECT_EQ(TerminalRowOf(view, 12), -1);
  EXPECT_EQ(TerminalRowOf(view, 13), 11);
  EXPECT_EQ(TerminalRowOf(view, 25), 23);
  int row = 0;
  int column = 0;
  ASSERT_TRUE(ScreenCellAt(view, 12, 5, row, column));  // terminal row 12 shows screen row 13
  EXPECT_EQ(row, 13);
  EXPECT_EQ(column, 5);
  ASSERT_TRUE(ScreenCellAt(view, 11, 5, row, column));
  EXPECT_EQ(row, 11);

  const TerminalView centred = ViewForSize(43, 132);
  // Clicks count from 1: row 18 less top 9 is 9, column 41 less left 26 is 15.
  ASSERT_TRUE(ScreenCellAt(centred, 10 + 8, 27 + 14, row, column));
  EXPECT_EQ(row, 9);
  EXPECT_EQ(column, 15);
  EXPECT_FALSE(ScreenCellAt(centred, 5, 40, row, column));   // above the screen
  EXPECT_FALSE(ScreenCellAt(centred, 20, 10, row, column));  // left of it
  // A view that is too small has no cells to hit, not even at its first corner.
  EXPECT_FALSE(ScreenCellAt(ViewForSize(20, 60), 1, 1, row, column));
}

}  // namespace
