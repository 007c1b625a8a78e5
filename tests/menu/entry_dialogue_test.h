// The base of the entry dialogue tests (add, delete, modify): the menu tests' drive C: and
// clean state, with the main screen drawn and the menu window active, as the main loop leaves
// them when it calls a dialogue; and the screen read as the dialogues leave it.
#pragma once

#include <sys/stat.h>

#include <array>
#include <string>
#include <vector>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "menu/item_table.h"
#include "menu/main_screen.h"
#include "menu/menu_state.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"

class EntryDialogueTest : public MenuTest {
 protected:
  explicit EntryDialogueTest(char language = 'E') {
    menu.config.language = language;
    DrawMainScreen();
    ActivateMenuWindow();
  }

  // Puts an entry in its slot and beside its letter, as LoadItems would, and in ARRAY.VLD: the
  // menu holds what the file holds, as after a load.
  void Put(const Entry& entry) {
    const auto letter = static_cast<uint8_t>(entry.letter);
    SlotOf(letter) =
        MenuItem{letter, entry.definition, static_cast<uint8_t>(entry.drive.at(0)), entry.directory, entry.program};
    ShowSlot(letter, true);
    std::vector<Entry> entries;
    for (const MenuItem& item : menu.items) {
      if (IsBlankSlot(item)) continue;
      entries.push_back({static_cast<char>(item.letter), item.definition, std::string(1, static_cast<char>(item.drive)),
                         item.directory, item.program});
    }
    directory.Write(home + "ARRAY.VLD", ArrayFile(entries));
    menu.itemsAsRead = menu.items;
    menu.itemFileStamp = FileStamp("ARRAY.VLD");
  }

  // The inode of ARRAY.VLD (0 when there is none): a save puts a new file in its place, also
  // with the same bytes, so another inode tells that the file was written.
  ino_t ItemFileInode() const {
    struct stat st {};
    return stat(directory.PathOf(home + "ARRAY.VLD").c_str(), &st) == 0 ? st.st_ino : 0;
  }

  // The 30 columns of a letter's slot on the main screen, as UTF-8, trailing blanks dropped.
  static std::string SlotText(char letter) {
    const int column = letter < 'N' ? 10 : 46;
    const int row = letter < 'N' ? letter - 'A' + 7 : letter - 'N' + 7;
    return Trimmed(ScreenCells(row, column, column + 29));
  }

  // Columns `from` to `to` of an absolute row, trailing blanks dropped.
  static std::string Cells(int row, int from, int to) { return Trimmed(ScreenCells(row, from, to)); }

  static std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  using Buffer = std::array<uint8_t, kTextBufferBytes>;
  static Buffer ScreenBuffer() { return Console().buffer; }

  // Every cell of the screen is as in `before`, except the 30 cells of `letter`'s slot when
  // a letter is given.
  static void ExpectScreenAsBefore(const Buffer& before, char letter = 0) {
    int slotRow = 0, slotColumn = 0;
    if (letter != 0) {
      slotColumn = letter < 'N' ? 10 : 46;
      slotRow = letter < 'N' ? letter - 'A' + 7 : letter - 'N' + 7;
    }
    int differences = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        if (row == slotRow && column >= slotColumn && column < slotColumn + 30) continue;
        const size_t offset = (static_cast<size_t>(row - 1) * kScreenColumns + static_cast<size_t>(column - 1)) * 2;
        if (before[offset] != CellCharacter(column, row) || before[offset + 1] != CellAttribute(column, row)) {
          ++differences;
          ADD_FAILURE() << "cell " << column << "," << row << " changed";
          if (differences > 5) return;
        }
      }
    }
  }
};
