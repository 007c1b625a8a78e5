// The add dialogue (F2): a free letter and the four fields of a new entry, shown in its slot
// and written to ARRAY.VLD at once.
#pragma once

// Asks for the letter (Esc leaves, nothing changed), then the definition, drive, directory
// and program. Returns with the main screen as it was, plus the new definition.
void AddItem();
