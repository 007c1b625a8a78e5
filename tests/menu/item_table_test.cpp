// ARRAY.VLD read into the table and the screen, and written back byte for byte.
#include <dirent.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "foundations/console.h"
#include "menu/item_table.h"
#include "menu/main_screen.h"
#include "tests/menu/menu_test.h"
#include "tests/support/file_faults.h"
#include "tests/support/screen_dump.h"

namespace {

using ItemTableTest = MenuTest;

// Hidden files count too, so a temporary whose name starts with a single dot cannot go unnoticed.
// Only names of one dot, or with a dot as the second character after a leading dot, are left out,
// which covers the directory's own two entries.
int CountFiles(const std::string& path) {
  int count = 0;
  DIR* directory = opendir(path.c_str());
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && entry->d_name[1] != '.')) ++count;
  }
  closedir(directory);
  return count;
}

// The order matters: LoadItems puts the definitions on the screen as well as in the table, so the
// main screen has to be drawn and its window active before it runs.
void LoadOnMainScreen() {
  DrawMainScreen();
  ActivateMenuWindow();
  LoadItems();
}

TEST_F(ItemTableTest, AFullFileFillsTheSlotsAndTheScreen) {
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Word processor", "C", "\\WP", "WP"},
                                          {'M', "Spreadsheet", "D", "\\CALC\\BIN", "CALC"},
                                          {'W', "Exactly thirty characters long", "C", "", "X"}}));
  LoadOnMainScreen();
  EXPECT_EQ(SlotOf('A').definition, "Word processor");
  EXPECT_EQ(SlotOf('M').drive, 'D');
  EXPECT_EQ(SlotOf('M').directory, "\\CALC\\BIN");
  EXPECT_EQ(SlotOf('M').program, "CALC");
  EXPECT_EQ(SlotOf('W').directory, "");
  EXPECT_TRUE(IsBlankSlot(SlotOf('B')));
  EXPECT_EQ(ScreenCells(7, 10, 40), "Word processor                 ");
  // A to M fill rows 7 to 19 on the left and N to Z the same rows on the right. M is the 13th
  // letter, so row 7 + 12 = 19; W is the 10th from N, so row 7 + 9 = 16.
  EXPECT_EQ(ScreenCells(19, 10, 21), "Spreadsheet ");
  // These 32 cells are a definition of the full 30 characters with the blank on either side of it,
  // so one that started early or ran over would show.
  EXPECT_EQ(ScreenCells(16, 45, 76), " Exactly thirty characters long ");
}

TEST_F(ItemTableTest, AMissingFileGivesBlankSlotsAndCreatesNothing) {
  // A value from before the load must not survive it: without a file the slots are still reset,
  // not left as they were.
  SlotOf('C').definition = "left over";
  LoadOnMainScreen();
  for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) {
    EXPECT_EQ(SlotOf(letter).letter, letter);
    EXPECT_TRUE(IsBlankSlot(SlotOf(letter)));
    EXPECT_EQ(SlotOf(letter).drive, ' ');
  }
  EXPECT_FALSE(directory.Exists("ARRAY.VLD"));
  EXPECT_EQ(ScreenCells(9, 10, 39), std::string(30, ' '));
}

// The slots the file ends before, or inside, are blank slots in their own places: free for an
// add, never launched, no drive of code 26, and nothing drawn over the frame or another slot.
TEST_F(ItemTableTest, AShortFileGivesBlankSlotsInTheirOwnPlaces) {
  // Slot B has its letter and definition lines but no drive, directory or program. An incomplete
  // block is dropped whole, so "Second" must not appear as an entry.
  directory.Write("ARRAY.VLD", "A\r\nFirst\r\nC\r\n\\\r\nONE\r\nB\r\nSecond\r\n");
  LoadOnMainScreen();
  EXPECT_EQ(SlotOf('A').definition, "First");
  EXPECT_EQ(SlotOf('A').program, "ONE");
  for (uint8_t letter = 'B'; letter <= 'Z'; ++letter) {
    const MenuItem& slot = SlotOf(letter);
    EXPECT_TRUE(IsBlankSlot(slot)) << letter;
    EXPECT_EQ(slot.letter, letter);
    EXPECT_EQ(slot.drive, ' ') << letter;
  }
}

TEST_F(ItemTableTest, AFileThatEndsAfterSlotAsBlockLeavesTheScreenWhole) {
  directory.Write("ARRAY.VLD", "A\r\nFirst\r\nC\r\n\\\r\nONE\r\n");
  LoadOnMainScreen();
  // The file stops exactly between two blocks. Row 20 lies just below the last slots, M and Z, so
  // a slot drawn one row too low would damage it.
  EXPECT_EQ(ScreenRow(7), "║    A - First                           N -                                  ║");
  EXPECT_EQ(ScreenRow(8), "║    B -                                 O -                                  ║");
  EXPECT_EQ(ScreenRow(17), "║    K -                                 X -                                  ║");
  EXPECT_EQ(ScreenRow(18), "║    L -                                 Y -                                  ║");
  EXPECT_EQ(ScreenRow(19), "║    M -                                 Z -                                  ║");
  EXPECT_EQ(ScreenRow(20), "║ ═══════════════════════════════════════════════════════════════════════════ ║");
}

TEST_F(ItemTableTest, AnEmptyLetterLineReadsTheRestOneLineOutOfStep) {
  // Slot A's letter line is empty: ReadChar gives CR and takes that line's end, so SkipLine
  // passes over the definition line too.
  directory.Write("ARRAY.VLD", "\r\nSkipped\r\nC\r\n\\DIR\r\nPROG\r\nB\r\n");
  LoadOnMainScreen();
  // From there each field takes the line after its own: the definition is "C", the drive is the
  // first character of "\DIR", the directory is "PROG" and the program is "B". The file then ends.
  EXPECT_EQ(SlotOf('A').letter, 13);
  EXPECT_EQ(SlotOf('A').definition, "C");
  EXPECT_EQ(SlotOf('A').drive, '\\');
  EXPECT_EQ(SlotOf('A').directory, "PROG");
  EXPECT_EQ(SlotOf('A').program, "B");
}

TEST_F(ItemTableTest, ALongDefinitionIsCutAndTheNextLineIsTheDrive) {
  directory.Write("ARRAY.VLD", ArrayFile({{'A', std::string(30, 'd') + "EXTRA", "C", "\\X", "Y"}}));
  LoadOnMainScreen();
  EXPECT_EQ(SlotOf('A').definition, std::string(30, 'd'));
  // The five characters past the 30th must be passed over with their line; read as the next field,
  // they would make the drive E.
  EXPECT_EQ(SlotOf('A').drive, 'C');
}

TEST_F(ItemTableTest, ABlockWithAnotherLetterStaysInItsOwnPlace) {
  // Slot B's block says A, and slot C's says '#': each is drawn where its slot is.
  std::string bytes = ArrayFile(
      {{'A', "Slot A", "C", "", "APROG"}, {'B', "Slot B", "C", "", "BPROG"}, {'C', "Slot C", "C", "", "CPROG"}});
  // The search text includes the definition line, so it finds the letter line and not another B
  // such as the one in "BPROG". One character replaces one, so the lines stay in step.
  bytes.replace(bytes.find("B\r\nSlot B"), 1, "A");
  bytes.replace(bytes.find("C\r\nSlot C"), 1, "#");
  directory.Write("ARRAY.VLD", bytes);
  LoadOnMainScreen();
  EXPECT_EQ(ScreenCells(7, 10, 16), "Slot A ") << "A's own definition stays";
  EXPECT_EQ(ScreenCells(8, 10, 16), "Slot B ") << "B's place";
  EXPECT_EQ(ScreenCells(9, 10, 16), "Slot C ") << "C's place, not outside the window";
  EXPECT_EQ(SlotOf('B').program, "BPROG") << "the slot is still B's";
  // This change adds, deletes and modifies nothing, so the save shows what becomes of letters that
  // do not match their slots.
  SaveItems(ItemChange{});
  EXPECT_EQ(directory.Read("ARRAY.VLD"), bytes) << "the letter is written back as read";
}

TEST_F(ItemTableTest, SaveWritesAll130LinesByteForByte) {
  SaveItems(AddChange('A', MenuItem{'A', "Caf\x82", 'C', "\\WP", "WP"}));
  // The second save must keep A from the first. Z's empty directory and program are written as
  // empty lines, unlike the single blanks of a blank slot.
  SaveItems(AddChange('Z', MenuItem{'Z', "{Undefined}", 'D', "", ""}));
  const std::string expected = ArrayFile({{'A', "Caf\x82", "C", "\\WP", "WP"}, {'Z', "{Undefined}", "D", "", ""}});
  EXPECT_EQ(directory.Read("ARRAY.VLD"), expected);
  // 26 slots of five lines each make 130, however few slots are used.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 130);
  EXPECT_NE(expected.find("B\r\n \r\n \r\n \r\n \r\nC\r\n"), std::string::npos) << "a blank slot's five lines";
}

TEST_F(ItemTableTest, AFailedSaveLeavesTheOldFileWholeAndEndsWithTheErrorReport) {
  const std::string old = ArrayFile({{'A', "Old", "C", "", "OLD"}});
  directory.Write("ARRAY.VLD", old);
  LoadOnMainScreen();
  MenuItem changed = SlotOf('A');
  changed.definition = "New";
  ReplacedFields replaced;
  // Only a field marked here is taken from the edited item; the others stay as the file has them.
  replaced.definition = true;
  RunOutcome outcome;
  {
    // The directory is protected, not the file, because a save puts a new file in place of the old
    // one. The guard lives only for this block, so it is gone before the file is read back.
    WriteProtectedDirectory protect(directory.Path());
    // Where the protection has no effect, as it may not for root, the save would succeed and the
    // checks below would fail for no good reason.
    if (!protect.Active()) GTEST_SKIP() << "cannot write-protect a directory here";
    outcome = Run([&] { SaveItems(ModifyChange('A', SlotOf('A'), changed, replaced)); });
  }
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.ended->exitCode, 5);
  EXPECT_NE(outcome.ended->finalText.find("Runtime error 5 at "), std::string::npos) << outcome.ended->finalText;
  EXPECT_EQ(directory.Read("ARRAY.VLD"), old);
}

TEST_F(ItemTableTest, ASaveOnAFullDiskLeavesTheOldFileWholeAndNoTemporary) {
  SmallFilesystem disk(64);
  if (!disk.Active()) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string old = ArrayFile({{'A', "Old", "C", "", "OLD"}});
  // Drive C and the starting directory both move to the small disk, so the save goes there and not
  // to the fixture's directory.
  host::MapDrive('C', disk.Path());
  host::StartAtHostDirectory(disk.Path());
  {
    FILE* file = std::fopen((disk.Path() + "/ARRAY.VLD").c_str(), "wb");
    std::fwrite(old.data(), 1, old.size(), file);
    std::fclose(file);
  }
  // The disk is filled only after the old file is on it; the save then has an old version to lose
  // and no room for the new one.
  disk.Fill();
  const RunOutcome outcome = Run([] { SaveItems(AddChange('B', MenuItem{'B', std::string(30, 'N'), 'C', "", "N"})); });
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.ended->exitCode, 101);
  FILE* file = std::fopen((disk.Path() + "/ARRAY.VLD").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // The buffer is far larger than the old file's 393 bytes, and the resize cuts it to what was
  // read, so a longer or shorter file would also differ.
  std::string now(4096, '\0');
  now.resize(std::fread(now.data(), 1, now.size(), file));
  std::fclose(file);
  EXPECT_EQ(now, old);
  EXPECT_EQ(CountFiles(disk.Path()), 2) << "ARRAY.VLD and the filler, no temporary";
}

}  // namespace
