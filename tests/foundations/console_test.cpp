// The console's write, wrap and scroll rules, windows, the cursor, and the line editor.
#include "foundations/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "basics/cp437.h"
#include "tests/support/machine_test.h"
#include "tests/support/screen_dump.h"

namespace {

using ConsoleTest = MachineTest;

// Windows are given in screen cells, but the cursor is counted from the window's own corner:
// column 1, row 2 is here screen column 11, row 7.
TEST_F(ConsoleTest, TextWrapsAtTheWindowEdgeAndTheLastCellScrolls) {
  SetWindow(11, 6, 15, 7);  // 5 columns, 2 rows
  WriteText("ABCDE");       // fills row 1: the cursor goes on to row 2
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);
  WriteText("FGHIJ");  // the last cell: the window scrolls, the cursor stays on the bottom row
  EXPECT_EQ(ScreenCells(6, 11, 15), "FGHIJ");
  EXPECT_EQ(ScreenCells(7, 11, 15), "     ");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(ScreenCells(6, 10, 16), " FGHIJ ") << "nothing outside the window moves";
}

TEST_F(ConsoleTest, ScrollBlanksTheNewRowInTheActiveAttribute) {
  SetWindow(1, 1, 80, 2);
  ActiveAttribute() = 0x1E;
  WriteText("top");
  NewLine();
  WriteText("bottom");
  NewLine();  // LF on the bottom row scrolls
  EXPECT_EQ(ScreenRow(1), "bottom");
  EXPECT_EQ(ScreenRow(2), "");
  EXPECT_TRUE(CellsHaveAttribute(2, 1, 80, 0x1E));
}

TEST_F(ConsoleTest, CarriageReturnAndLineFeedMoveTheCursorOnly) {
  SetWindow(5, 5, 20, 10);
  WriteText("abc\rX");
  EXPECT_EQ(ScreenCells(5, 5, 7), "Xbc");
  // LF keeps the column. After X the cursor is in column 2, so Y lands there one row down and
  // leaves the cursor in column 3.
  WriteText("\nY");
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(ScreenCells(6, 5, 7), " Y ");
}

struct MoveCase {
  int column, row;
  bool moves;
};

TEST_F(ConsoleTest, MoveCursorOutsideTheWindowLeavesTheCursor) {
  SetWindow(10, 5, 29, 14);  // 20 × 10
  // The corners (1, 1) and (20, 10) are the outermost places accepted; column 0 or 21 and row 0 or
  // 11 lie just past them.
  const MoveCase cases[] = {{1, 1, true},   {20, 10, true}, {0, 1, false},  {1, 0, false},
                            {21, 1, false}, {1, 11, false}, {-3, 2, false}, {5, 5, true}};
  for (const MoveCase& c : cases) {
    // A start that no case names, so a refused move shows as (3, 4) still standing.
    MoveCursor(3, 4);
    MoveCursor(c.column, c.row);
    EXPECT_EQ(CursorColumn(), c.moves ? c.column : 3) << c.column << "," << c.row;
    EXPECT_EQ(CursorRow(), c.moves ? c.row : 4) << c.column << "," << c.row;
  }
}

TEST_F(ConsoleTest, AnInvalidWindowIsIgnored) {
  SetWindow(10, 5, 29, 14);
  MoveCursor(4, 4);
  // One rule broken in each: left below 1, right before left, right past 80, bottom above top,
  // bottom past 25.
  const int invalid[][4] = {{0, 1, 10, 10}, {5, 1, 4, 10}, {1, 1, 81, 10}, {1, 6, 80, 5}, {1, 1, 80, 26}};
  for (const auto& w : invalid) {
    SetWindow(w[0], w[1], w[2], w[3]);
    EXPECT_EQ(CursorColumn(), 4);
    EXPECT_EQ(CursorRow(), 4);
  }
  SetWindow(3, 2, 78, 24);
  EXPECT_EQ(CursorColumn(), 1) << "a valid window homes the cursor";
  // A homed cursor reads 1, 1 in any window; the cell written shows that the new corner is screen
  // column 3, row 2.
  WriteText("x");
  EXPECT_EQ(CellCharacter(3, 2), 'x');
}

TEST_F(ConsoleTest, WriteNumberRightAlignsAndNeverCuts) {
  const struct {
    long number;
    int width;
    const char* shown;
  } cases[] = {{27, 3, " 27"}, {-5, 4, "  -5"}, {12345, 3, "12345"}, {0, 0, "0"}, {113, 0, "113"}};
  for (const auto& c : cases) {
    SetWindow(1, 1, 80, 25);
    // Without it the shorter numbers would leave the tail of 12345 standing.
    ClearWindow();
    WriteNumber(c.number, c.width);
    EXPECT_EQ(ScreenRow(1), c.shown);
  }
}

TEST_F(ConsoleTest, ClearToLineEndStopsAtTheWindowEdgeAndKeepsTheCursor) {
  ActiveAttribute() = 0x70;
  SetWindow(1, 1, 80, 25);
  WriteText(std::string(80, '#'));
  SetWindow(11, 1, 20, 1);
  // Column 5 of a window that begins at screen column 11 is screen column 15, so columns 15 to 20
  // are blanked and the # at 21 stays.
  MoveCursor(5, 1);
  ClearToLineEnd();
  EXPECT_EQ(ScreenCells(1, 10, 21), "#####      #");
  EXPECT_TRUE(CellsHaveAttribute(1, 15, 20, 0x70));
  EXPECT_EQ(CursorColumn(), 5);
}

TEST_F(ConsoleTest, SetForegroundKeepsTheBackgroundAndSetsBlinkAbove15) {
  ActiveAttribute() = 0x71;
  SetForeground(15);
  EXPECT_EQ(ActiveAttribute(), 0x7F);
  // 30 is 16 + 14: the 16 becomes the blink bit 0x80 and 14 the low half, giving 0x80 + 0x70 +
  // 0x0E = 0xFE.
  SetForeground(30);  // 14 with blink
  EXPECT_EQ(ActiveAttribute(), 0xFE);
  // A colour below 16 takes the blink off again.
  SetForeground(2);
  EXPECT_EQ(ActiveAttribute(), 0x72);
}

TEST_F(ConsoleTest, AnExtendedKeyArrivesAsZeroThenItsScanCode) {
  machine.Press("F1").Type("a");
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 0);
  EXPECT_TRUE(KeyWaiting()) << "the second half is waiting";
  EXPECT_EQ(GetKey(), 59);
  EXPECT_EQ(GetKey(), 'a');
}

// A pause that any key ends takes an extended key whole: nothing of it reaches the next read.
TEST_F(ConsoleTest, AWholeKeyLeavesNothingOfAnExtendedKey) {
  machine.Press("F3").Type("a").Press("Down").Type("b");
  PcKey key = ReadWholeKey();
  EXPECT_EQ(key.code, 0);
  EXPECT_EQ(key.scan, 61);
  EXPECT_EQ(GetKey(), 'a') << "the scan code was taken with the key";
  EXPECT_EQ(GetKey(), 0);  // Down's first half, read the old way
  // Only the 80 is left of Down. Taken alone it would read as the letter P, so the console has to
  // remember that a 0 was just given out.
  key = ReadWholeKey();
  EXPECT_EQ(key.code, 0) << "the rest of a key whose 0 was given comes as that key";
  EXPECT_EQ(key.scan, 80);
  key = ReadWholeKey();
  EXPECT_EQ(key.code, 'b');
}

TEST_F(ConsoleTest, AWholeKeyOfCtrlCEndsTheProgramWhileTheCheckIsOn) {
  machine.Press("Ctrl+C");
  // The check is left as the fixture has it; Ctrl+C then does not come back as a key but ends the
  // program, which Run reports.
  const RunOutcome outcome = Run([] { ReadWholeKey(); });
  ASSERT_TRUE(outcome.ended.has_value());
  EXPECT_EQ(outcome.ended->exitCode, 255);
}

TEST_F(ConsoleTest, CtrlBreakIsAKeyOnceTheCheckIsOff) {
  SetBreakCheck(false);
  machine.Press("Ctrl+C");
  EXPECT_EQ(GetKey(), 3);
}

// The keys go into a machine handed in, since each case gets a new one. result and echoed differ
// when the line is cut: with max 3, "abcdef" gives "abc" while all six letters stay on the screen.
struct EditorCase {
  const char* name;
  std::function<void(FakeMachine&)> keys;
  size_t max;
  std::string result;
  std::string echoed;  // row 1 afterwards
};

TEST_F(ConsoleTest, LineEditor) {
  const EditorCase cases[] = {
      {"plain", [](FakeMachine& m) { m.Type("hello\r"); }, 80, "hello", "hello"},
      {"backspace", [](FakeMachine& m) { m.Type("helo").Press("Backspace").Type("lo\r"); }, 80, "hello", "hello"},
      {"backspace on empty", [](FakeMachine& m) { m.Press("Backspace").Type("a\r"); }, 80, "a", "a"},
      {"esc erases", [](FakeMachine& m) { m.Type("wrong").Press("Esc").Type("right\r"); }, 80, "right", "right"},
      {"extended keys ignored", [](FakeMachine& m) { m.Type("a").Press("F7").Press("Left").Type("b\r"); }, 80, "ab",
       "ab"},
      {"cut to max", [](FakeMachine& m) { m.Type("abcdef\r"); }, 3, "abc", "abcdef"},
      {"control keys ignored", [](FakeMachine& m) { m.Type("a").Press("Tab").Press("Ctrl+C").Type("b\r"); }, 80, "ab",
       "ab"},
  };
  SetBreakCheck(false);
  for (const EditorCase& c : cases) {
    FakeMachine fresh;
    InstallMachine(&fresh);
    ResetConsole();
    // Set again after ResetConsole, so that the case with Ctrl+C gets it as a key to ignore and
    // not as the end of the program.
    SetBreakCheck(false);
    c.keys(fresh);
    EXPECT_EQ(ReadLine(c.max), c.result) << c.name;
    EXPECT_EQ(ScreenRow(1), c.echoed) << c.name;
    EXPECT_EQ(CursorRow(), 2) << c.name << ": Enter ends the line";
    EXPECT_EQ(CursorColumn(), 1) << c.name;
  }
  // The last fresh machine is gone by now, so the fixture's own has to be back in place before
  // anything else uses the console.
  InstallMachine(&machine);
}

TEST_F(ConsoleTest, LineEditorTakesAt126Characters) {
  machine.Type(std::string(130, 'x')).Type("\r");
  // 255 asks for more than the editor takes: of the 130 characters typed the last four are
  // dropped, and Enter still ends the line.
  const std::string line = ReadLine(255);
  EXPECT_EQ(line.size(), 126u);
  // 126 characters echoed on 80 columns: one full row and 46 on the next.
  EXPECT_EQ(ScreenRow(2), std::string(46, 'x'));
}

// A character that code page 437 lacks ('?' carrying its code point, as the key decoder gives
// it): the plain line editor refuses it with the bell; for a field that can keep it the editor
// takes it, shows '?', and gives the line in UTF-8 as typed beside the code page 437 text.
TEST_F(ConsoleTest, TypedCharactersBeyondCodePage437) {
  // text holds one byte per character, utf8 the line as typed. beyond tells whether the line given
  // back holds a character outside the code page: it is false again once Esc has erased it or max
  // has cut it off.
  struct Case {
    const char* name;
    std::function<void(FakeMachine&)> keys;
    size_t max;
    bool keepsUnicode;
    std::string text, utf8, echoed;
    bool beyond;
    int bells;
  };
  const std::string euro = "\xE2\x82\xAC", check = "\xE2\x9C\x93";
  const std::vector<Case> cases = {
      {"refused where it cannot be kept", [&](FakeMachine& m) { m.TypeUtf8("Cost " + euro + "5\r"); }, 80, false,
       "Cost 5", "Cost 5", "Cost 5", false, 1},
      {"kept as typed", [&](FakeMachine& m) { m.TypeUtf8("Cost " + euro + "5 \xC2\xBD\r"); }, 80, true, "Cost ?5 \xAB",
       "Cost " + euro + "5 \xC2\xBD", "Cost ?5 ½", true, 0},
      {"a typed '?' is a '?'", [](FakeMachine& m) { m.TypeUtf8("Why?\r"); }, 80, true, "Why?", "Why?", "Why?", false,
       0},
      {"code page 437's own letters in UTF-8", [](FakeMachine& m) { m.TypeUtf8("Th\xC3\xA9\r"); }, 80, true, "Th\x82",
       "Th\xC3\xA9", "Thé", false, 0},
      {"Backspace takes the character whole",
       [&](FakeMachine& m) { m.TypeUtf8("a" + euro + check).Press("Backspace").Type("b\r"); }, 80, true, "a?b",
       "a" + euro + "b", "a?b", true, 0},
      {"Esc erases them with the rest", [&](FakeMachine& m) { m.TypeUtf8(euro + euro).Press("Esc").Type("c\r"); }, 80,
       true, "c", "c", "c", false, 0},
      {"cut to max in characters, not bytes", [&](FakeMachine& m) { m.TypeUtf8(euro + "ab" + check + "\r"); }, 3, true,
       "?ab", euro + "ab", "?ab?", true, 0},
      {"a character cut off the end leaves no bytes behind", [&](FakeMachine& m) { m.TypeUtf8("ab" + check + "\r"); },
       2, true, "ab", "ab", "ab?", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine fresh;
    InstallMachine(&fresh);
    ResetConsole();
    c.keys(fresh);
    const TypedLine line = ReadTypedLine(c.max, c.keepsUnicode);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.utf8, c.utf8);
    EXPECT_EQ(line.beyondCp437, c.beyond);
    EXPECT_EQ(ScreenRow(1), c.echoed);
    EXPECT_EQ(fresh.Bells(), c.bells);
  }
  // The plain line editor is the one that refuses.
  FakeMachine plain;
  InstallMachine(&plain);
  ResetConsole();
  plain.TypeUtf8("x" + euro + "y\r");
  EXPECT_EQ(ReadLine(80), "xy");
  EXPECT_EQ(plain.Bells(), 1);
  InstallMachine(&machine);
}

TEST_F(ConsoleTest, ReadNumberReadsOverEmptyLinesAndDropsTheRest) {
  machine.Type("\r").Type("   \r").Type(" 27 blue\r");
  EXPECT_EQ(ReadNumber(), 27);
  EXPECT_EQ(CursorRow(), 4) << "each empty line moved the cursor down";
  // 2147483648 is 2^31, one more than a 32-bit signed number holds. A refused line has to be used
  // up too, or the second std::nullopt would come from "12a" again.
  machine.Type("$1B\r").Type("-1\r").Type("12a\r").Type("2147483648\r");
  EXPECT_EQ(ReadNumber(), 27);
  EXPECT_EQ(ReadNumber(), -1);
  EXPECT_EQ(ReadNumber(), std::nullopt);
  EXPECT_EQ(ReadNumber(), std::nullopt);
}

TEST_F(ConsoleTest, AccentedTextIsOneCellPerCharacter) {
  WriteText("Pressez une clé pour retourner à VELDORIN."_cp);
  // The text has 42 characters; its two accented letters take two bytes each in UTF-8, so
  // unconverted text would end two columns further on.
  EXPECT_EQ(CursorColumn(), 43);
  EXPECT_EQ(ScreenRow(1), "Pressez une clé pour retourner à VELDORIN.");
}

TEST_F(ConsoleTest, TheMachineSeesTheScreenOnlyWhenTheProgramWaits) {
  WriteText("no frame yet");
  // Writing changes the console's own cells only. GetKey hands over one frame even with a key
  // already typed, and Pause one more.
  EXPECT_EQ(machine.Presents(), 0);
  machine.Type("k");
  GetKey();
  EXPECT_EQ(machine.Presents(), 1);
  Pause(10);
  EXPECT_EQ(machine.Presents(), 2);
}

}  // namespace
