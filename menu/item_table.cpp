// ARRAY.VLD read and written field by field, and the slots' places on the main screen.
#include "menu/item_table.h"

#include "foundations/console.h"
#include "foundations/dos.h"
#include "menu/menu_state.h"

void LoadItems() {
  TextFile file;
  if (OpenForReading(file, kItemFileName) != 0) {
    for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) SlotOf(letter) = BlankItem(letter);
    return;
  }
  for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) {
    menu.currentLetter = letter;
    MenuItem& item = SlotOf(letter);
    item.letter = ReadChar(file);
    SkipLine(file);
    item.definition = ReadLine(file, kDefinitionMax);
    item.drive = ReadChar(file);
    SkipLine(file);
    item.directory = ReadLine(file, kDirectoryMax);
    item.program = ReadLine(file, kProgramMax);
    ShowSlot(true);
  }
  CloseFile(file);
}

void SaveItems() {
  TextFile file;
  CreateForWriting(file, kItemFileName);
  for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) {
    menu.currentLetter = letter;
    const MenuItem& item = SlotOf(letter);
    WriteText(file, std::string(1, static_cast<char>(item.letter)));
    NewLine(file);
    WriteText(file, item.definition);
    NewLine(file);
    WriteText(file, std::string(1, static_cast<char>(item.drive)));
    NewLine(file);
    WriteText(file, item.directory);
    NewLine(file);
    WriteText(file, item.program);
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
