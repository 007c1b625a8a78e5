// The table of 26 entries and its file ARRAY.VLD: 130 CR LF lines, five for each letter A to Z
// (letter, definition, drive, directory, program).
#pragma once

#include <functional>
#include <string_view>

#include "menu/menu_state.h"

inline constexpr std::string_view kItemFileName = "ARRAY.VLD";

// Fills the 26 slots from ARRAY.VLD and shows each beside its letter, or makes them all blank
// when the file cannot be opened. The menu window must be active.
void LoadItems();
// Writes this menu's change to ARRAY.VLD: the slots that differ from the file as this menu last
// read it go into the file as it is now, and the other slots come from it, so that a change
// another menu saved meanwhile is kept; the table and the screen then show the file.
void SaveItems();
// The same for a change of the whole table (the sort): `change` is applied to the entries the
// file holds now.
void SaveItemsChangedBy(const std::function<void(ItemTable&)>& change);
// Whether ARRAY.VLD is no longer the version this menu last read or wrote.
bool ItemFileChanged();
// Blanks the 30 columns of the slot of `currentLetter` and, with `show`, writes its definition.
void ShowSlot(bool show);
