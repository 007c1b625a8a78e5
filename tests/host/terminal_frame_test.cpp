// A frame holds only the cells that changed, reached with as few cursor moves and changes of
// look as it takes, in the terminal's own sequences: the bytes expected are xterm-256color's,
// written out (cup "\x1b[row;columnH" from 1, cuf "\x1b[nC", sgr0 "\x1b(B\x1b[m").
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <clocale>
#include <string>

#include "host/terminal_caps.h"
#include "host/terminal_frame.h"

namespace {

using Cells = std::array<uint8_t, kVisibleBytes>;

Cells Blank(uint8_t attribute) {
  Cells cells{};
  for (size_t at = 0; at < cells.size(); at += 2) {
    cells[at] = ' ';
    cells[at + 1] = attribute;
  }
  return cells;
}

void Put(Cells& cells, int row, int column, uint8_t character, uint8_t attribute) {
  const size_t at = static_cast<size_t>(((row - 1) * kScreenColumns + column - 1) * 2);
  cells[at] = character;
  cells[at + 1] = attribute;
}

class TerminalFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    if (!LoadTerminalType("xterm-256color", STDERR_FILENO).note.empty())
      GTEST_SKIP() << "no xterm-256color in terminfo";
    style.mode = ColourMode::Sixteen;
    style.glyphs = MakeGlyphTable("UTF-8", "");
    view = ViewForSize(25, 80);
    shown.style = CellStyle{};
    const Cells first = Blank(0x17);
    FrameBytes(shown, view, first.data(), 1, 1, style);
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

  std::string Next(const Cells& cells, int cursorColumn = 1, int cursorRow = 1) {
    return FrameBytes(shown, view, cells.data(), cursorColumn, cursorRow, style);
  }

  FrameStyle style;
  TerminalView view;
  ShownScreen shown;
};

TEST_F(TerminalFrame, OnlyTheChangedCellsGoOutWithOneMoveForARun) {
  Cells cells = Blank(0x17);
  EXPECT_EQ(Next(cells), "") << "nothing changed, and the cursor is where it was";
  Put(cells, 5, 10, 'A', 0x17);
  Put(cells, 5, 11, 'B', 0x17);
  Put(cells, 9, 1, 0xCD, 0x17);
  EXPECT_EQ(Next(cells), "\x1b[5;10HAB\x1b[9;1H═\x1b[1;1H");
  // A cell or two between changed ones are written again rather than moved over; a longer
  // gap is moved over forwards.
  Put(cells, 7, 10, 'C', 0x17);
  Put(cells, 7, 12, 'D', 0x17);
  Put(cells, 7, 30, 'E', 0x17);
  EXPECT_EQ(Next(cells), "\x1b[7;10HC D\x1b[17CE\x1b[1;1H");
}

TEST_F(TerminalFrame, ALookChangesOnlyWhatDiffersAndTurnsAttributesOffWithSgr0) {
  Cells cells = Blank(0x17);
  Put(cells, 2, 1, 'x', 0x1F);                    // bright white on blue: only the foreground changes
  EXPECT_EQ(Next(cells, 2, 2), "\r\n\x1b[97mx");  // the row below, from column 1
  Put(cells, 2, 2, 'y', 0x9F);                    // blinking: added to what is on
  EXPECT_EQ(Next(cells, 3, 2), "\x1b[5my");
  Put(cells, 2, 3, 'z', 0x1F);  // blink off: sgr0 and the colours again, as one SGR
  EXPECT_EQ(Next(cells, 4, 2), "\x1b(B\x1b[0;97;44mz");
  Put(cells, 2, 4, 'w', 0x42);  // both colours change: one SGR
  EXPECT_EQ(Next(cells, 5, 2), "\x1b[32;41mw");
}

TEST_F(TerminalFrame, EightColoursShowABrightForegroundAsItsBaseColourInBold) {
  EXPECT_EQ(StyleOf(0x1F, ColourMode::Eight), (CellStyle{7, 1, true, false, false, false, false}));
  EXPECT_EQ(StyleOf(0xE8, ColourMode::Eight), (CellStyle{0, 6, true, true, false, false, false}));
  EXPECT_EQ(StyleOf(0x1F, ColourMode::Sixteen), (CellStyle{15, 1, false, false, false, false, false}));
  // A bright background is its base colour: bit 7 is blink, as on the PC.
  EXPECT_EQ(StyleOf(0xF0, ColourMode::Sixteen).background, 7);
  EXPECT_TRUE(StyleOf(0xF0, ColourMode::Sixteen).blink);
}

TEST_F(TerminalFrame, ALongRunOfBlanksIsErasedInItsColoursWhereTheTerminalErasesSo) {
  Cells cells = Blank(0x17);
  for (int column = 11; column <= 30; ++column) Put(cells, 3, column, ' ', 0x4E);
  Put(cells, 3, 31, 'x', 0x4E);
  style.erasesInColour = false;
  ShownScreen before = shown;
  EXPECT_EQ(Next(cells), "\x1b[3;11H\x1b[93;41m" + std::string(20, ' ') + "x\x1b[1;1H");
  shown = before;
  style.erasesInColour = true;  // xterm's bce: ech leaves the cursor and erases in red
  EXPECT_EQ(Next(cells), "\x1b[3;11H\x1b[93;41m\x1b[20X\x1b[20Cx\x1b[1;1H");
  // A short run is written.
  Put(cells, 4, 1, ' ', 0x4E);
  Put(cells, 4, 2, ' ', 0x4E);
  EXPECT_EQ(Next(cells), "\x1b[4;1H  \x1b[1;1H");
}

TEST_F(TerminalFrame, WhereTheLastCellWouldScrollItIsLeftAlone) {
  style.lastCellScrolls = true;
  Cells cells = Blank(0x17);
  Put(cells, 25, 80, 'E', 0x17);
  Put(cells, 25, 79, 'D', 0x17);
  EXPECT_EQ(Next(cells), "\x1b[25;79HD\x1b[1;1H");
}

TEST_F(TerminalFrame, OnTwentyFourRowsTheRowsBelowTheOneLeftOutMoveUp) {
  view = ViewForSize(24, 80);
  view.droppedRow = 24;
  shown = ShownScreen{};
  shown.style = CellStyle{};
  Cells cells = Blank(0x17);
  Next(cells);
  Put(cells, 25, 1, 'L', 0x17);
  Put(cells, 24, 1, 'H', 0x17);  // on the row left out: not drawn
  EXPECT_EQ(Next(cells, 2, 25), "\x1b[24;1HL");
}

}  // namespace
