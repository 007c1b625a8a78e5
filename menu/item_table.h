// The table of 26 entries and its file ARRAY.VLD: 130 CR LF lines, five for each letter A to Z
// (letter, definition, drive, directory, program).
#pragma once

#include <string_view>

inline constexpr std::string_view kItemFileName = "ARRAY.VLD";

// Fills the 26 slots from ARRAY.VLD and shows each beside its letter, or makes them all blank
// when the file cannot be opened. The menu window must be active.
void LoadItems();
// Writes the 26 slots to ARRAY.VLD, replacing the file.
void SaveItems();
// Blanks the 30 columns of the slot of `currentLetter` and, with `show`, writes its definition.
void ShowSlot(bool show);
