// Several menu programs on one directory within one test: each keeps its own state and
// screen, swapped in while it acts, and all start from the file as it is when they start.
#pragma once

#include <functional>

#include "foundations/console.h"
#include "menu/item_changes.h"
#include "menu/item_table.h"
#include "menu/main_screen.h"
#include "menu/menu_state.h"
#include "tests/menu/menu_test.h"

inline MenuItem ItemOf(const Entry& entry) {
  return MenuItem{static_cast<uint8_t>(entry.letter), entry.definition, static_cast<uint8_t>(entry.drive.at(0)),
                  entry.directory, entry.program};
}

// An entry of a fixture under another letter.
inline Entry At(char letter, Entry entry) {
  entry.letter = letter;
  return entry;
}

// One menu program of several on the directory.
struct OtherMenu {
  MenuState state;
  ConsoleState console;
};

class SharedMenusTest : public MenuTest {
 protected:
  // Starts a menu on the file as it is now: main screen drawn, entries loaded.
  static OtherMenu StartMenu() {
    ResetConsole();
    ResetMenuState();
    DrawMainScreen();
    ActivateMenuWindow();
    LoadItems();
    return OtherMenu{menu, Console()};
  }
  // Lets `other` act (`action` runs as that menu), keeps what it became, and puts back the
  // menu that was running: also from inside another menu's dialogue.
  static void As(OtherMenu& other, const std::function<void()>& action) {
    const MenuState running = menu;
    const ConsoleState runningConsole = Console();
    menu = other.state;
    Console() = other.console;
    action();
    other.state = menu;
    other.console = Console();
    menu = running;
    Console() = runningConsole;
  }
  // Puts an entry in its letter as the dialogues would: an add to a blank slot, else a modify
  // of every field.
  static ItemChangeOutcome Put(const MenuItem& item) {
    const MenuItem seen = SlotOf(item.letter);
    if (IsBlankSlot(seen)) return SaveItems(AddChange(item.letter, item));
    return SaveItems(ModifyChange(item.letter, seen, item, ReplacedFields{true, true, true, true}));
  }
  static ItemChangeOutcome Delete(uint8_t letter) { return SaveItems(DeleteChange(letter, SlotOf(letter))); }
};
