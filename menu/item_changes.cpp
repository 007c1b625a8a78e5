// The rules of a change of entries on the file as it is at the save (see item_changes.h).
#include "menu/item_changes.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

size_t SlotIndex(uint8_t letter) { return static_cast<size_t>(letter - 'A'); }
uint8_t LetterOf(size_t slot) { return static_cast<uint8_t>('A' + slot); }

// Whether this menu read an entry with these four fields anywhere in the file.
bool ReadByThisMenu(const MenuItem& entry, const ItemTable& read) {
  return std::any_of(read.begin(), read.end(), [&](const MenuItem& item) { return SameFields(item, entry); });
}

// The slot of the entry `seen` at `oldSlot`, in the table as it is now; -1 when it is gone.
int FindSeenEntry(const ItemTable& table, const MenuItem& seen, size_t oldSlot, const ItemTable& read) {
  int found = -1;
  for (size_t slot = 0; slot < table.size(); ++slot) {
    if (!SameFields(table[slot], seen)) continue;
    const auto distance = std::abs(static_cast<int>(slot) - static_cast<int>(oldSlot));
    if (found < 0 || distance < std::abs(found - static_cast<int>(oldSlot))) found = static_cast<int>(slot);
  }
  if (found >= 0) return found;
  const MenuItem& there = table[oldSlot];
  return !IsBlankSlot(there) && !ReadByThisMenu(there, read) ? static_cast<int>(oldSlot) : -1;
}

// An entry in a free slot: its letter field is the slot's. An entry added again keeps the
// bytes its fields were read with; none of the slot's old lines stays.
void PutEntry(ItemTable& table, size_t slot, const MenuItem& entry) {
  MenuItem put = entry;
  put.letter = LetterOf(slot);
  put.asRead.letter = FileText{};
  table[slot] = put;
}

ItemChangeOutcome Add(ItemTable& table, uint8_t letter, const MenuItem& entry) {
  const size_t chosen = SlotIndex(letter);
  for (size_t step = 0; step < table.size(); ++step) {
    const size_t slot = (chosen + step) % table.size();
    if (!IsBlankSlot(table[slot])) continue;
    PutEntry(table, slot, entry);
    return ItemChangeOutcome{step == 0 ? ItemChangeResult::Applied : ItemChangeResult::Moved, LetterOf(slot)};
  }
  return ItemChangeOutcome{ItemChangeResult::NoFreeLetter, letter};
}

ItemChangeOutcome Delete(ItemTable& table, const ItemChange& change, const ItemTable& read) {
  const size_t oldSlot = SlotIndex(change.letter);
  // A blank slot holds no entry: it is blanked again only while it is the one that was seen.
  if (IsBlankSlot(change.seen)) {
    if (!SameFields(table[oldSlot], change.seen)) return ItemChangeOutcome{ItemChangeResult::NotFound, change.letter};
    table[oldSlot] = BlankItem(change.letter);
    return ItemChangeOutcome{ItemChangeResult::Applied, change.letter};
  }
  const int slot = FindSeenEntry(table, change.seen, oldSlot, read);
  if (slot < 0) return ItemChangeOutcome{ItemChangeResult::NotFound, change.letter};
  table[static_cast<size_t>(slot)] = BlankItem(LetterOf(static_cast<size_t>(slot)));
  return ItemChangeOutcome{ItemChangeResult::Applied, LetterOf(static_cast<size_t>(slot))};
}

// A replaced field takes its bytes with it: what was typed beyond code page 437 is in them.
template <typename Field>
void ReplaceField(bool replaced, Field& field, FileText& bytes, const Field& newField, const FileText& newBytes) {
  if (!replaced) return;
  field = newField;
  bytes = newBytes;
}

void ReplaceFields(MenuItem& item, const MenuItem& from, const ReplacedFields& replaced) {
  MenuItemAsRead& bytes = item.asRead;
  const MenuItemAsRead& newBytes = from.asRead;
  ReplaceField(replaced.definition, item.definition, bytes.definition, from.definition, newBytes.definition);
  ReplaceField(replaced.drive, item.drive, bytes.drive, from.drive, newBytes.drive);
  ReplaceField(replaced.directory, item.directory, bytes.directory, from.directory, newBytes.directory);
  ReplaceField(replaced.program, item.program, bytes.program, from.program, newBytes.program);
}

ItemChangeOutcome Modify(ItemTable& table, const ItemChange& change, const ItemTable& read) {
  const size_t oldSlot = SlotIndex(change.letter);
  const int slot = IsBlankSlot(change.seen) ? -1 : FindSeenEntry(table, change.seen, oldSlot, read);
  if (slot < 0) {
    // Deleted meanwhile (or a blank slot given fields): the entry as the user left it is added.
    if (!change.replaced.Any()) return ItemChangeOutcome{ItemChangeResult::NotFound, change.letter};
    MenuItem entry = change.seen;
    ReplaceFields(entry, change.entry, change.replaced);
    return Add(table, change.letter, entry);
  }
  MenuItem& item = table[static_cast<size_t>(slot)];
  ReplaceFields(item, change.entry, change.replaced);
  item.letter = LetterOf(static_cast<size_t>(slot));  // the dialogue sets the slot's letter
  return ItemChangeOutcome{ItemChangeResult::Applied, item.letter};
}

// Byte order on code page 437 values, unsigned; a proper beginning is the smaller. A character
// the code page lacks is '?' in the text the program holds, and sorts as one.
bool Greater(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// Whether slot `a` goes after slot `b`: blank slots (IsBlankSlot, the same test that finds a
// free letter) after every entry, entries by their definitions. No definition stands for a
// blank slot while the sort runs, so an entry whose definition is the byte 255 (a no-break
// space) stays an entry.
bool SortsAfter(const MenuItem& a, const MenuItem& b) {
  if (IsBlankSlot(a) || IsBlankSlot(b)) return IsBlankSlot(a) && !IsBlankSlot(b);
  return Greater(a.definition, b.definition);
}

// Everything but the letter, which stays with its slot; the bytes read go with their fields.
void Exchange(MenuItem& a, MenuItem& b) {
  std::swap(a, b);
  std::swap(a.letter, b.letter);
  std::swap(a.asRead.letter, b.asRead.letter);
}

}  // namespace

ItemChange AddChange(uint8_t letter, const MenuItem& entry) {
  return ItemChange{ItemChangeKind::Add, letter, MenuItem{}, entry, ReplacedFields{}};
}

ItemChange DeleteChange(uint8_t letter, const MenuItem& seen) {
  return ItemChange{ItemChangeKind::Delete, letter, seen, MenuItem{}, ReplacedFields{}};
}

ItemChange ModifyChange(uint8_t letter, const MenuItem& seen, const MenuItem& entry, const ReplacedFields& replaced) {
  return ItemChange{ItemChangeKind::Modify, letter, seen, entry, replaced};
}

ItemChange SortChange() { return ItemChange{ItemChangeKind::Sort, 0, MenuItem{}, MenuItem{}, ReplacedFields{}}; }

ItemChangeOutcome ApplyItemChange(const ItemChange& change, ItemTable& table, const ItemTable& read) {
  switch (change.kind) {
    case ItemChangeKind::Add: return Add(table, change.letter, change.entry);
    case ItemChangeKind::Delete: return Delete(table, change, read);
    case ItemChangeKind::Modify: return Modify(table, change, read);
    case ItemChangeKind::Sort: SortByDefinition(table); break;
    case ItemChangeKind::Rewrite: break;
  }
  return ItemChangeOutcome{ItemChangeResult::Applied, change.letter};
}

void SortByDefinition(ItemTable& items) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (size_t i = 0; i + 1 < items.size(); ++i) {
      if (SortsAfter(items[i], items[i + 1])) {
        Exchange(items[i], items[i + 1]);
        exchanged = true;
      }
    }
  }
}
