// Deleting and modifying entries. Both ask for the letter in a one-line window at the bottom
// of the screen. The modify dialogue writes straight into the slot (there is no working copy),
// notes which fields were replaced, and shows and saves the slot only when its field menu is
// left with Esc. Both save the change to the entry that was seen, wherever the file holds it by
// then.
#include "menu/edit_items.h"

#include <string>
#include <string_view>

#include "basics/ascii.h"
#include "basics/pc_keys.h"
#include "foundations/console.h"
#include "foundations/screen_kit.h"
#include "foundations/typed_field.h"
#include "menu/activity.h"
#include "menu/change_notice.h"
#include "menu/dialogue.h"
#include "menu/edition.h"
#include "menu/item_table.h"
#include "menu/menu_state.h"

namespace {

bool IsLetter(uint8_t key) { return key >= 'A' && key <= 'Z'; }

// The letter prompt of both dialogues; gives the key read, upper-cased, in `currentLetter`,
// and the screen as it stood before.
ScreenSnapshot AskLetter(std::string_view title, std::string_view question, uint8_t& currentLetter) {
  const ScreenSnapshot snapshot = OpenMenuDialogue(10, 21, 70, 23, title);
  WriteText(question);
  currentLetter = AsciiUpper(ReadWholeKey().code);
  return snapshot;
}

// One field dialogue: the current value on row 2, the help rows (separated by '\n') after an
// empty row, and the prompt after another.
struct FieldDialogue {
  TextPair current;
  TextPair help;
  TextPair prompt;
};

const FieldDialogue kFieldDialogues[4] = {
    {TEXT_PAIR(" Current definition : ", " Définition actuelle : "_cp),
     TEXT_PAIR(" REMEMBER : MAXIMUM OF 30 CHARACTERS.", " RAPPEL : NE DOIT PAS EXCEDER 30 CARACTERES."),
     TEXT_PAIR(" New definition : ", " Nouvelle définition : "_cp)},
    {TEXT_PAIR(" Current DRIVE : ", " DISQUE actuel  : "), TEXT_PAIR("", ""),
     TEXT_PAIR(" New DRIVE     : ", " Nouveau DISQUE : ")},
    {TEXT_PAIR(" Current DIRECTORY : ", " REPERTOIRE actuel : "),
     TEXT_PAIR(" Give the full path starting with a '\\'"
               " except if you\n"
               " want the root directory in which case,"
               " just press ENTER.",
               " Décrivez le 'path' et le répertoire en"
               " commencant \n"
               " par un '\\' sauf lorsque vous désirez le"
               " répertoire \n"
               " principal. Le cas échéant, pressez"
               " uniquement ENTER."_cp),
     TEXT_PAIR(" New DIRECTORY : ", " Nouveau REPERTOIRE : ")},
    {TEXT_PAIR(" Current PROGRAM : ", " FICHIER existant : "),
     TEXT_PAIR(" Type the name of the executable program."
               " Omit the\n"
               " extensions such as COM, EXE, BAT.",
               " Décrivez le nom du fichier exécutable."
               " Omettez les\n"
               " extensions COM, EXE et BAT."_cp),
     TEXT_PAIR(" New PROGRAM : ", " Nouveau FICHIER : ")},
};

void WriteHelpRows(std::string_view help) {
  while (!help.empty()) {
    const size_t end = help.find('\n');
    WriteText(help.substr(0, end));
    NewLine();
    help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
  }
}

// Keys are read until one is a letter; the others, Esc included, are passed over in silence.
uint8_t ReadDriveLetter() {
  uint8_t key = 0;
  do {
    key = AsciiUpper(ReadWholeKey().code);
  } while (!IsLetter(key));
  return key;
}

// Field dialogue `field` (0 definition, 1 drive, 2 directory, 3 program) on `item`; notes in
// `replaced` that the field was replaced, for the save. In a UTF-8 ARRAY.VLD a text field keeps
// what code page 437 lacks as it was typed.
void EditField(int field, MenuItem& item, ReplacedFields& replaced) {
  const FieldDialogue& dialogue = kFieldDialogues[field];
  NewLine();
  WriteText(Say(dialogue.current));
  switch (field) {
    case 0: WriteText(item.definition); break;
    case 1: WriteChar(item.drive); break;
    case 2: WriteText(item.directory); break;
    default: WriteText(item.program); break;
  }
  NewLine();
  NewLine();
  if (!Say(dialogue.help).empty()) {
    WriteHelpRows(Say(dialogue.help));
    NewLine();
  }
  WriteText(Say(dialogue.prompt));
  switch (field) {
    case 0:
      item.definition = ReadFieldLine(kDefinitionMax, menu.itemFileFormat, item.asRead.definition);
      if (item.definition.empty()) item.definition = EN_FR("{Undefined}"_cp, "{Indéfinie}"_cp);
      replaced.definition = true;
      break;
    case 1:
      item.drive = ReadDriveLetter();
      replaced.drive = true;
      break;
    case 2:
      item.directory = ReadFieldLine(kDirectoryMax, menu.itemFileFormat, item.asRead.directory);
      replaced.directory = true;
      break;
    default:
      item.program = ReadFieldLine(kProgramMax, menu.itemFileFormat, item.asRead.program);
      replaced.program = true;
      break;
  }
  ClearWindow();
}

void ShowFieldMenu(const MenuItem& item) {
  NewLine();
  WriteText("  1 - DEFINITION : ");
  WriteText(item.definition);
  NewLine();
  WriteText(EN_FR("  2 - DRIVE      : ", "  2 - DISQUE     : "));
  WriteChar(item.drive);
  NewLine();
  WriteText(EN_FR("  3 - DIRECTORY  : ", "  3 - REPERTOIRE : "));
  WriteText(item.directory);
  NewLine();
  WriteText(EN_FR("  4 - PROGRAM    : ", "  4 - FICHIER    : "));
  WriteText(item.program);
  NewLine();
  NewLine();
  NewLine();
  WriteText(EN_FR("  Your choice <1..4> : ", "  Votre choix <1..4> : "));
}

}  // namespace

void DeleteItem() {
  uint8_t letter = 0;
  const ScreenSnapshot snapshot = AskLetter(EN_FR("Delete - ESC to quit", "Effacer - ESC pour annuler"),
                                            EN_FR("Delete which item? ", "Quel item voulez-vous effacer? "), letter);
  if (letter == pc::kEsc) {
    ReturnToMenu(snapshot);
    return;
  }
  const bool namesSlot = IsLetter(letter);
  const MenuItem before = namesSlot ? SlotOf(letter) : MenuItem{};
  if (namesSlot) SlotOf(letter) = BlankItem(letter);
  ReturnToMenu(snapshot);
  // A key that names no slot changes nothing, but the file is still written back.
  if (namesSlot) ShowSlot(letter, false);
  const ItemChangeOutcome outcome = SaveItems(namesSlot ? DeleteChange(letter, before) : ItemChange{});
  if (namesSlot && outcome.result == ItemChangeResult::Applied) {
    LogItemChange("delete", outcome.letter, before, SlotOf(outcome.letter));
  }
}

void ModifyItem() {
  uint8_t letter = 0;
  ScreenSnapshot snapshot = AskLetter(EN_FR("Modify - ESC to quit", "Modifier - ESC pour annuler"),
                                      EN_FR("Modify which item? ", "Quel item voulez-vous modifier? "), letter);
  if (!IsLetter(letter)) {  // Esc, or a key that names no slot
    ReturnToMenu(snapshot);
    return;
  }
  MenuItem& item = SlotOf(letter);
  const MenuItem before = item;
  item.letter = letter;
  ReplacedFields replaced;
  ReturnToMenu(snapshot);
  const std::string title = std::string(EN_FR("Modify ", "Modifier ")) + static_cast<char>(letter) +
                            std::string(EN_FR(" - ESC to quit", " - ESC pour terminer"));
  snapshot = OpenMenuDialogue(10, 8, 70, 17, title);
  SetWindow(11, 9, 68, 16);
  for (;;) {
    ShowFieldMenu(item);
    const uint8_t choice = ReadWholeKey().code;
    ClearWindow();
    if (choice >= '1' && choice <= '4') {
      EditField(choice - '1', item, replaced);
    } else if (choice == pc::kEsc) {
      break;
    }
  }
  ReturnToMenu(snapshot);
  ShowSlot(letter, true);
  // Only the fields replaced go into the entry as the file holds it now; an entry that another
  // menu deleted meanwhile is added again, as an add is.
  const MenuItem edited = item;  // the save puts the file's entries in the table
  const ItemChangeOutcome outcome = SaveItems(ModifyChange(letter, before, edited, replaced));
  ShowChangeNotice(letter, outcome);
  if (outcome.result == ItemChangeResult::Applied || outcome.result == ItemChangeResult::Moved) {
    LogItemChange("modify", outcome.letter, before, SlotOf(outcome.letter));
  }
}
