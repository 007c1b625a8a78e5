// The add dialogue: the add help above, the five-line form below. Esc is honoured only at the
// letter prompt; once a free letter is taken, the form runs to the program name. The entry is
// saved as an add to that letter, which another menu may have filled meanwhile.
#include "menu/add_item.h"

#include <optional>
#include <string>

#include "basics/ascii.h"
#include "basics/pc_keys.h"
#include "foundations/console.h"
#include "foundations/screen_kit.h"
#include "foundations/typed_field.h"
#include "menu/activity.h"
#include "menu/change_notice.h"
#include "menu/dialogue.h"
#include "menu/edition.h"
#include "menu/help.h"
#include "menu/item_table.h"
#include "menu/menu_state.h"

namespace {

constexpr int kAnswerColumn = 15;  // every label is 14 characters
// One more than the field holds, so that an overlong definition can be told from one of 30.
constexpr size_t kDefinitionBuffer = kDefinitionMax + 1;

bool IsLetter(uint8_t key) { return key >= 'A' && key <= 'Z'; }

// Writes a message after the label of `row` and waits for the key that dismisses it.
void ShowMessage(int row, std::string_view message) {
  MoveCursor(kAnswerColumn, row);
  WriteText(message);
  ReadWholeKey();
}

// The letter of the new entry, asked until a free one is given; none when the user leaves with Esc.
std::optional<uint8_t> AskFreeLetter() {
  for (;;) {
    MoveCursor(kAnswerColumn, 1);
    ClearToLineEnd();
    const uint8_t key = ReadWholeKey().code;
    if (key == pc::kEsc) return std::nullopt;
    const uint8_t letter = AsciiUpper(key);
    if (!IsLetter(letter)) {
      ShowMessage(1,
                  EN_FR("MUST be a letter from A-Z. Press a key..."_cp, "Entre A et Z s.v.p. Pressez une clé..."_cp));
    } else if (!IsBlankSlot(SlotOf(letter))) {
      ShowMessage(1, EN_FR("This item already used. Press a key..."_cp, "Item déjà utilisé. Pressez une clé..."_cp));
    } else {
      return letter;
    }
  }
}

// A field of the new entry as typed; in a UTF-8 ARRAY.VLD, characters that code page 437 lacks
// go into `typed` as they were typed.
std::string ReadField(size_t max, FileText& typed) { return ReadFieldLine(max, menu.itemFileFormat, typed); }

std::string ReadDefinition(FileText& typed) {
  std::string definition = ReadField(kDefinitionBuffer, typed);
  if (definition.empty()) definition = EN_FR("{Undefined}"_cp, "{Indéfinie}"_cp);
  return definition;
}

// The definition, asked again as long as it is longer than the field.
std::string AskDefinition(FileText& typed) {
  WriteText(" DEFINITION : ");
  std::string definition = ReadDefinition(typed);
  while (definition.size() > kDefinitionMax) {
    MoveCursor(kAnswerColumn, 2);
    ClearToLineEnd();
    ShowMessage(2, EN_FR("Exceeds 30 characters. Press a key..."_cp, "Excède 30 caractères. Pressez une clé..."_cp));
    MoveCursor(kAnswerColumn, 2);
    ClearToLineEnd();
    definition = ReadDefinition(typed);
  }
  return definition;
}

// The drive: only a letter is taken, upper-cased; every other key is passed over in silence.
uint8_t AskDrive() {
  WriteText(EN_FR(" DRIVE      : ", " DISQUE     : "));
  uint8_t drive = 0;
  do {
    drive = AsciiUpper(ReadWholeKey().code);
  } while (!IsLetter(drive));
  WriteChar(drive);
  NewLine();
  return drive;
}

}  // namespace

void AddItem() {
  const ScreenSnapshot snapshot = OpenMenuDialogue(10, 2, 70, 15, EN_FR("Help", "Aide"));
  ShowTextFile(EN_FR("ADDHELP.VLD", "ADDAIDE.VLD"));

  OpenTitledWindow(10, 17, 70, 23, EN_FR("Add - ESC to quit", "Ajouter - ESC pour annuler"));
  if (!IsMonochrome()) SetForeground(15);
  WriteText(" ITEM       : ");
  const std::optional<uint8_t> letter = AskFreeLetter();
  if (!letter) {
    ReturnToMenu(snapshot);
    return;
  }
  MoveCursor(kAnswerColumn, 1);
  WriteChar(*letter);
  NewLine();

  MenuItem item;
  item.letter = *letter;
  item.definition = AskDefinition(item.asRead.definition);
  item.drive = AskDrive();
  WriteText(EN_FR(" DIRECTORY  : ", " REPERTOIRE : "));
  item.directory = ReadField(kDirectoryMax, item.asRead.directory);
  WriteText(EN_FR(" PROGRAM    : ", " FICHIER    : "));
  item.program = ReadField(kProgramMax, item.asRead.program);

  ReturnToMenu(snapshot);
  SlotOf(item.letter) = item;
  ShowSlot(item.letter, true);
  // Another menu may have filled the letter since it was asked for: the entry then goes to the
  // next free one, and the user is told.
  const ItemChangeOutcome outcome = SaveItems(AddChange(item.letter, item));
  ShowChangeNotice(item.letter, outcome);
  if (outcome.result != ItemChangeResult::NoFreeLetter) {
    LogItemChange("add", outcome.letter, BlankItem(outcome.letter), SlotOf(outcome.letter));
  }
}
