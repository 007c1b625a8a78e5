// ARRAY.VLD read and written field by field, and the slots' places on the main screen.
#include "menu/item_table.h"

#include "foundations/console.h"
#include "foundations/dos.h"
#include "menu/menu_state.h"

void LoadItems() {
  TextFile file;
  if (OpenForReading(file, kItemFileName) != 0) {
    for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) SlotOf(letter) = BlankItem(letter);
    menu.itemFileFormat = TextFormat{};
    return;
  }
  menu.itemFileFormat = file.format;
  for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) {
    menu.currentLetter = letter;
    MenuItem& item = SlotOf(letter);
    MenuItemAsRead& read = item.asRead;
    read.letter = ReadFileChar(file);
    SkipLine(file);
    read.definition = ReadFileText(file, kDefinitionMax);
    read.drive = ReadFileChar(file);
    SkipLine(file);
    read.directory = ReadFileText(file, kDirectoryMax);
    read.program = ReadFileText(file, kProgramMax);
    item.letter = static_cast<uint8_t>(read.letter.text[0]);
    item.definition = read.definition.text;
    item.drive = static_cast<uint8_t>(read.drive.text[0]);
    item.directory = read.directory.text;
    item.program = read.program.text;
    ShowSlot(true);
  }
  CloseFile(file);
}

void SaveItems() {
  TextFile file;
  CreateForWriting(file, kItemFileName, menu.itemFileFormat);
  for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) {
    menu.currentLetter = letter;
    const MenuItem& item = SlotOf(letter);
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
  CloseFile(file);
}

void ShowSlot(bool show) {
  // The place comes from the slot's own letter field, whatever it holds: a damaged file can
  // put it outside the window, where the cursor stays put.
  const int code = SlotOf(menu.currentLetter).letter;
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
    WriteText(SlotOf(menu.currentLetter).definition);
  } else {
    WriteText(blanks);
  }
}
