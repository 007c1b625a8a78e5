// A change of the menu's entries as the user made it, and its rules on ARRAY.VLD as it is at the
// save: an operation on entries, not on slots, so that what other menus on the directory saved
// meanwhile (an entry added, deleted, modified, or all of them moved by a sort) is kept. The
// dialogues say what they did in an ItemChange; SaveItems applies it under the save lock.
#pragma once

#include <cstdint>

#include "menu/menu_state.h"

enum class ItemChangeKind : uint8_t {
  Rewrite,  // nothing changed: the file is written again as it is (a delete of no slot)
  Add,      // a new entry for `letter`
  Delete,   // the entry `seen` at `letter`
  Modify,   // the fields `replaced` of the entry `seen` at `letter`
  Sort,     // the entries the file holds, by definition
};

// The fields of an entry that the modify dialogue replaced.
struct ReplacedFields {
  bool definition = false;
  bool drive = false;
  bool directory = false;
  bool program = false;
  bool Any() const { return definition || drive || directory || program; }
};

struct ItemChange {
  ItemChangeKind kind = ItemChangeKind::Rewrite;
  uint8_t letter = 0;       // the letter the user chose, 'A' to 'Z'
  MenuItem seen;            // delete, modify: the entry at `letter` as this menu read it
  MenuItem entry;           // add: the new entry; modify: the entry as the user left it
  ReplacedFields replaced;  // modify
};

// The changes of the dialogues.
ItemChange AddChange(uint8_t letter, const MenuItem& entry);
ItemChange DeleteChange(uint8_t letter, const MenuItem& seen);
ItemChange ModifyChange(uint8_t letter, const MenuItem& seen, const MenuItem& entry, const ReplacedFields& replaced);
ItemChange SortChange();

enum class ItemChangeResult : uint8_t {
  Applied,       // the change is in the table, at `letter`
  Moved,         // an add (or a modify of an entry deleted meanwhile) went to `letter`, the next
                 // free letter after the one chosen, which another menu had filled meanwhile
  NoFreeLetter,  // an add found no free letter: the table is as it was and is not written
  NotFound,      // the entry is no longer there: nothing changed (a delete, or an empty modify)
};

struct ItemChangeOutcome {
  ItemChangeResult result = ItemChangeResult::Applied;
  uint8_t letter = 0;  // where the entry is (or was), for Applied and Moved
};

// Applies `change` to `table`, the entries of the file as it is now. `read` is the file as this
// menu last read it. The entry a delete or modify means is the one whose four fields are those
// this menu saw (the one nearest the old letter when several are), else the one at the old
// letter when this menu never read it (another menu changed the entry meanwhile: the later
// change wins). A modify of an entry deleted meanwhile adds it again, as an add does. An add
// takes the letter chosen when it is free, else the next free one after it (wrapping).
ItemChangeOutcome ApplyItemChange(const ItemChange& change, ItemTable& table, const ItemTable& read);

// The sort of utility 6: definitions in code page 437 byte order, blank slots (IsBlankSlot: a
// definition of exactly one blank) last; every entry keeps its own drive, directory and
// program, every slot its letter.
void SortByDefinition(ItemTable& items);
