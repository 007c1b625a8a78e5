// Checks of the menu program's state shared by the fuzz targets: ARRAY.VLD on disk against
// the table in memory.
#pragma once

#include <algorithm>
#include <string>

#include "menu/item_table.h"
#include "menu/menu_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

inline bool SameItem(const MenuItem& a, const MenuItem& b) {
  return a.letter == b.letter && a.definition == b.definition && a.drive == b.drive && a.directory == b.directory &&
         a.program == b.program;
}

inline std::string Describe(const MenuItem& item) {
  return "{" + std::to_string(item.letter) + " \"" + item.definition + "\" " + std::to_string(item.drive) + " \"" +
         item.directory + "\" \"" + item.program + "\"}";
}

// ARRAY.VLD, when it is there, reads back as the table that is in memory; with `crLfLines`
// (a file the menu made, or one that had 130 CR LF lines) it has exactly 130 lines each ended
// by CR LF. Leaves the menu state and the console as they were.
inline void RequireItemFileMatchesTable(const std::string& where, bool crLfLines = true) {
  if (!Scratch().Exists("ARRAY.VLD")) return;
  const std::string bytes = Scratch().Read("ARRAY.VLD");
  const auto crlf = [&] {
    size_t count = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++count;
    return count;
  }();
  Require(!crLfLines || (crlf == 130 && std::count(bytes.begin(), bytes.end(), '\n') == 130 && bytes.ends_with("\r\n")),
          where + ": ARRAY.VLD does not have 130 lines");
  const MenuState held = menu;
  const ConsoleState console = Console();
  const RunOutcome outcome = RunToItsEnd([] {
    ActivateMenuWindow();
    LoadItems();
  });
  Require(outcome.returned, where + ": reading ARRAY.VLD back did not return");
  for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) {
    Require(SameItem(SlotOf(letter), held.items[letter - 'A']),
            where + ": slot " + std::string(1, static_cast<char>(letter)) + " reads back as " +
                Describe(SlotOf(letter)) + ", held " + Describe(held.items[letter - 'A']));
  }
  menu = held;
  Console() = console;
}

}  // namespace fuzz
