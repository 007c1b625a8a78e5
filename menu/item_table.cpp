// ARRAY.VLD read and written field by field, and the slots' places on the main screen. Menus
// on one directory, on one host or many, share the file: a save applies this menu's change to
// the entries the file holds at that moment, so that what another menu saved meanwhile stays.
// A save writes the file as the file it replaces is written: a file read in UTF-8 back in UTF-8
// (see dos.h), each field nobody changed with the bytes it was read with, the same line ends,
// and the lines after the 130th and the text after a Ctrl-Z as they were.
#include "menu/item_table.h"

#include "foundations/console.h"
#include "foundations/dos.h"
#include "menu/edition.h"
#include "menu/menu_state.h"

namespace {

ItemTable BlankTable() {
  ItemTable table;
  for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) table[static_cast<size_t>(letter - 'A')] = BlankItem(letter);
  return table;
}

}  // namespace

// Each field keeps the file's own bytes for it beside the text the program holds. A slot whose
// block the file ends before or inside is a blank slot: no entry with a drive of code 26.
ItemTable ReadItemTable(TextFile& file) {
  ItemTable table;
  uint8_t place = 'A';
  for (MenuItem& item : table) {
    MenuItemAsRead& read = item.asRead;
    bool whole = !AtEnd(file);
    read.letter = ReadFileChar(file);
    SkipLine(file);
    whole = whole && !AtEnd(file);
    read.definition = ReadFileText(file, kDefinitionMax);
    whole = whole && !AtEnd(file);
    read.drive = ReadFileChar(file);
    SkipLine(file);
    whole = whole && !AtEnd(file);
    read.directory = ReadFileText(file, kDirectoryMax);
    whole = whole && !AtEnd(file);
    read.program = ReadFileText(file, kProgramMax);
    if (!whole) {
      item = BlankItem(place++);
      continue;
    }
    ++place;
    item.letter = static_cast<uint8_t>(read.letter.text[0]);
    item.definition = read.definition.text;
    item.drive = static_cast<uint8_t>(read.drive.text[0]);
    item.directory = read.directory.text;
    item.program = read.program.text;
  }
  return table;
}

namespace {

// A field that still holds what was read is written with the bytes it was read with.
void WriteItems(TextFile& file, const ItemTable& table) {
  for (const MenuItem& item : table) {
    const MenuItemAsRead& read = item.asRead;
    WriteFileText(file, std::string(1, static_cast<char>(item.letter)), read.letter);
    NewLine(file);
    WriteFileText(file, item.definition, read.definition);
    NewLine(file);
    WriteFileText(file, std::string(1, static_cast<char>(item.drive)), read.drive);
    NewLine(file);
    WriteFileText(file, item.directory, read.directory);
    NewLine(file);
    WriteFileText(file, item.program, read.program);
    NewLine(file);
  }
}

void ShowAllSlots() {
  for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) ShowSlot(letter, true);
}

}  // namespace

void LoadItems() {
  TextFile file;
  menu.items = BlankTable();
  if (OpenForReading(file, kItemFileName) == 0) {
    menu.items = ReadItemTable(file);
    menu.itemFileFormat = file.format;
    menu.itemFileStamp = file.stamp;
    ShowAllSlots();
    CloseFile(file);
  } else {
    menu.itemFileFormat = file.format;  // the format a first save makes the file in
    menu.itemFileStamp.clear();
  }
  menu.itemsAsRead = menu.items;
}

ItemChangeOutcome SaveItems(const ItemChange& change) {
  const ItemTable read = menu.itemsAsRead;
  const std::string shown = menu.itemFileStamp;
  ItemTable saved;
  bool otherChanges = false;
  ItemChangeOutcome outcome;
  menu.itemFileStamp = UpdateFile(kItemFileName,
                                  EN_FR("Another program is saving the menu: waiting for it...",
                                        "Un autre programme enregistre le menu: attente..."),
                                  [&](TextFile& current, TextFile& output) {
                                    saved = current.open ? ReadItemTable(current) : BlankTable();
                                    otherChanges = current.stamp != shown;
                                    outcome = ApplyItemChange(change, saved, read);
                                    menu.itemFileFormat = current.format;
                                    if (outcome.result == ItemChangeResult::NoFreeLetter) return false;
                                    CreateForWriting(output, kItemFileName, current.format);
                                    WriteItems(output, saved);
                                    WriteUnreadText(output, current);
                                    return true;
                                  });
  menu.items = saved;
  menu.itemsAsRead = saved;
  if (otherChanges || outcome.letter != change.letter) ShowAllSlots();
  return outcome;
}

bool ItemFileChanged() { return FileStamp(kItemFileName) != menu.itemFileStamp; }

void ShowSlot(uint8_t letter, bool show) {
  // The place is the slot's own, whatever its letter line holds: a damaged file must not draw
  // an entry over another's columns or the frame.
  const int code = letter;
  if (code < 'N') {
    MoveCursor(9, code - 59);
  } else {
    MoveCursor(45, code - 72);
  }
  const std::string blanks(kDefinitionMax, ' ');
  if (show) {
    const int column = CursorColumn();
    const int row = CursorRow();
    WriteText(blanks);
    MoveCursor(column, row);
    WriteText(SlotOf(letter).definition);
  } else {
    WriteText(blanks);
  }
}
