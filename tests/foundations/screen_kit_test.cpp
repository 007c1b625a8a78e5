// Frames, titled windows, aligned text, snapshots, the beep and the long date.
#include "foundations/screen_kit.h"

#include <gtest/gtest.h>

#include "foundations/console.h"
#include "tests/support/machine_test.h"
#include "tests/support/screen_dump.h"

namespace {

using ScreenKitTest = MachineTest;

TEST_F(ScreenKitTest, TheHelpWindowExample) {
  OpenTitledWindow(10, 8, 70, 20, "Help");
  // The frame covers columns 10 to 69 and rows 8 to 20; column 70 stays blank.
  std::string top = "╔";
  for (int column = 11; column <= 36; ++column) top += "═";
  top += " Help ";  // window columns 28 to 33: absolute 37 to 42
  for (int column = 43; column <= 68; ++column) top += "═";
  top += "╗ ";
  EXPECT_EQ(ScreenCells(8, 10, 70), top);
  EXPECT_EQ(ScreenCells(14, 10, 11), "║ ");
  EXPECT_EQ(ScreenCells(14, 69, 70), "║ ");
  EXPECT_EQ(ScreenCells(20, 10, 11), "╚═");
  EXPECT_EQ(ScreenCells(20, 68, 70), "═╝ ");
  // The inner window is 12,9 to 68,19 with the cursor at its top-left cell.
  WriteText(std::string(57 * 11, 'x'));
  EXPECT_EQ(ScreenCells(9, 11, 69), " " + std::string(57, 'x') + "║") << "after 57×11 the window scrolled";
  EXPECT_EQ(ScreenCells(19, 12, 68), std::string(57, ' '));
}

TEST_F(ScreenKitTest, FramesOfOneCellGapHaveOnlyCorners) {
  DrawSingleFrame(1, 1, 2, 2);
  EXPECT_EQ(ScreenCells(1, 1, 3), "┌┐ ");
  EXPECT_EQ(ScreenCells(2, 1, 3), "└┘ ");
}

TEST_F(ScreenKitTest, ACornerInTheLastCellOfTheWindowScrollsIt) {
  SetWindow(1, 1, 10, 3);
  DrawDoubleFrame(1, 1, 10, 3);
  // Writing the bottom-right corner into the last cell scrolled the window up a row.
  EXPECT_EQ(ScreenCells(1, 1, 10), "║        ║");
  EXPECT_EQ(ScreenCells(2, 1, 10), "╚════════╝");
  EXPECT_EQ(ScreenCells(3, 1, 10), "          ");
}

TEST_F(ScreenKitTest, WriteAlignedCentresAndRightAligns) {
  SetWindow(3, 2, 78, 24);
  WriteAligned(2, 78, true, "MAIN MENU");  // (78 - 9) / 2 = 34: absolute column 36
  EXPECT_EQ(ScreenCells(3, 36, 44), "MAIN MENU");
  EXPECT_EQ(CellCharacter(35, 3), ' ');
  WriteAligned(3, 78, true, "EVEN");  // column 37 of the window: absolute 39..42, the middle of 80
  EXPECT_EQ(ScreenCells(4, 39, 42), "EVEN");
  WriteAligned(4, 20, false, "abc");  // 20 - 2 - 3 = 15: absolute 17
  EXPECT_EQ(ScreenCells(5, 17, 19), "abc");
}

TEST_F(ScreenKitTest, ATooLongCentredTextIsWrittenWhereTheCursorStands) {
  SetWindow(3, 2, 78, 24);
  MoveCursor(5, 7);
  WriteAligned(2, 78, true, std::string(78, 'L'));  // column 0: the cursor does not move
  EXPECT_EQ(ScreenCells(8, 7, 8), "LL");
  SetWindow(3, 2, 78, 24);
  WriteAligned(3, 78, true, std::string(76, 'W'));  // exactly width - 2: column 1
  EXPECT_EQ(ScreenCells(4, 3, 78), std::string(76, 'W'));
}

TEST_F(ScreenKitTest, SnapshotsPutBackTheScreenAndTheCursor) {
  SetWindow(2, 2, 79, 24);
  WriteText("menu");
  MoveCursor(28, 20);
  const ScreenSnapshot snapshot = SaveScreen();
  OpenTitledWindow(10, 8, 70, 20, "Help");
  WriteText("help text");
  SetWindow(2, 2, 79, 24);
  RestoreScreen(snapshot);
  EXPECT_EQ(ScreenRow(2), " menu");
  EXPECT_EQ(ScreenRow(8), "");
  EXPECT_EQ(CursorColumn(), 28);
  EXPECT_EQ(CursorRow(), 20);
}

// A notice over a dialogue: the bottom row shows it at once, and everything it covered comes
// back, the dialogue's window, cursor and attribute with the cells.
TEST_F(ScreenKitTest, ANoticePutsBackTheCellsTheWindowTheCursorAndTheAttribute) {
  SetWindow(2, 2, 79, 24);
  WriteText("menu");
  SetWindow(10, 20, 70, 25);
  ActiveAttribute() = 0x1E;
  WriteText("dialogue at the bottom");
  MoveCursor(1, 6);
  WriteText("last row");
  MoveCursor(5, 3);
  const ConsoleState before = Console();
  const int presents = machine.Presents();
  std::string shown;
  machine.OnPresent([&](const uint8_t*) { shown = ScreenRow(25); });
  ActiveAttribute() = 0x70;
  const UnderNotice covered = ShowBottomNotice(std::string(90, 'n'));
  EXPECT_EQ(shown, std::string(79, 'n')) << "one column short of the row's end";
  EXPECT_EQ(CellAttribute(1, 25), 0x70);
  ActiveAttribute() = 0x07;
  SetWindow(1, 1, 80, 25);
  PutBackUnderNotice(covered);
  EXPECT_EQ(machine.Presents(), presents + 2);
  EXPECT_EQ(shown, std::string(9, ' ') + "last row") << "the row put back is shown";
  EXPECT_EQ(Console().buffer, before.buffer);
  EXPECT_EQ(Console().window.left, 10);
  EXPECT_EQ(Console().window.top, 20);
  EXPECT_EQ(Console().window.right, 70);
  EXPECT_EQ(Console().window.bottom, 25);
  EXPECT_EQ(Console().cursorX, before.cursorX);
  EXPECT_EQ(Console().cursorY, before.cursorY);
  EXPECT_EQ(ActiveAttribute(), 0x70) << "the attribute the notice was shown in";
}

// Over what a child program left on the terminal, a notice is written as on a teletype, and
// putting back what it covered redraws nothing: the terminal stays the child's.
TEST_F(ScreenKitTest, ANoticeOverAChildsOutputLeavesTheTerminalToIt) {
  WriteText("menu");
  PresentScreen();
  EnterTeletype();
  const int presents = machine.Presents();
  const UnderNotice covered = ShowBottomNotice("waiting");
  PutBackUnderNotice(covered);
  EXPECT_EQ(machine.TeletypeText(), "waiting");
  EXPECT_EQ(machine.Presents(), presents);
  EXPECT_TRUE(Console().teletype);
  EXPECT_EQ(ScreenRow(1), "menu");
  EXPECT_EQ(ScreenRow(25), "");
}

TEST_F(ScreenKitTest, BeepRingsOnceAndWaitsForNothing) {
  const long before = machine.ElapsedMs();
  Beep();
  EXPECT_EQ(machine.Bells(), 1);
  EXPECT_EQ(machine.ElapsedMs() - before, 0) << "the terminal sounds its bell on its own";
}

TEST_F(ScreenKitTest, LongDates) {
  const struct {
    DateTime date;
    const char* english;
    const char* french;
  } cases[] = {
      {{1989, 12, 4, 1}, "Monday, 4 December, 1989", "Lundi, 4 décembre, 1989"},
      {{1989, 12, 3, 0}, "Sunday, 3 December, 1989", "Dimanche, 3 décembre, 1989"},
      {{1990, 9, 26, 3}, "Wednesday, 26 September, 1990", "Mercredi, 26 septembre, 1990"},
      {{2026, 8, 15, 6}, "Saturday, 15 August, 2026", "Samedi, 15 août, 2026"},
  };
  for (const auto& c : cases) {
    machine.SetTime(c.date);
    EXPECT_EQ(Utf8(LongDate(true)), c.english);
    EXPECT_EQ(Utf8(LongDate(false)), c.french);
  }
  machine.SetTime({1990, 9, 26, 3});
  EXPECT_EQ(LongDate(true).size(), 29u) << "the longest date";
}

}  // namespace
