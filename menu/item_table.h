// The table of 26 entries and its file ARRAY.VLD: 130 lines, five for each letter A to Z
// (letter, definition, drive, directory, program), CR LF unless the file has LF throughout.
#pragma once

#include <string_view>

#include "foundations/dos.h"
#include "menu/item_changes.h"
#include "menu/menu_state.h"

inline constexpr std::string_view kItemFileName = "ARRAY.VLD";

// The 26 slots as the file opened in `file` holds them, read from its read position (the start)
// as the menu reads them; the position is then after the last line read.
ItemTable ReadItemTable(TextFile& file);
// Fills the 26 slots from ARRAY.VLD and shows each beside its letter, or makes them all blank
// when the file cannot be opened. The menu window must be active.
void LoadItems();
// Writes this menu's change to ARRAY.VLD: under the save lock, `change` is applied to the
// entries the file holds at that moment (item_changes.h), so that what another menu saved
// meanwhile stays; the table, and the screen where the file held another change, then show the
// file. An add that finds no free letter writes nothing. Gives what the change came to.
ItemChangeOutcome SaveItems(const ItemChange& change);
// Whether ARRAY.VLD no longer holds what this menu last read or wrote (its stamp has changed).
bool ItemFileChanged();
// Blanks the 30 columns of the slot of `letter` ('A' to 'Z') and, with `show`, writes its
// definition.
void ShowSlot(uint8_t letter, bool show);
