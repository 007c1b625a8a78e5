// The utilities menu and utilities 1 to 3 and 5 to 8; utility 4 is the backup count.
#include "menu/utilities.h"

#include <array>
#include <string>
#include <string_view>

#include "basics/pc_keys.h"
#include "foundations/console.h"
#include "foundations/control_string.h"
#include "foundations/dos.h"
#include "foundations/screen_kit.h"
#include "menu/activity.h"
#include "menu/backup_count.h"
#include "menu/dialogue.h"
#include "menu/edition.h"
#include "menu/item_table.h"
#include "menu/launch.h"
#include "menu/locked_menu.h"
#include "menu/main_screen.h"
#include "menu/menu_directory.h"
#include "menu/menu_state.h"
#include "menu/printer_texts.h"

namespace {

constexpr size_t kControlStringMax = 255;

// The window and its choices: eight in the bilingual edition, seven in the others.
constexpr int kWindowTop = kBilingual ? 7 : 8;
constexpr int kWindowLeft = 10, kWindowRight = 70, kWindowBottom = 20;
constexpr char kLastChoice = kBilingual ? '8' : '7';

// The English edition names the sort more fully than the bilingual edition's English form.
consteval std::string_view SortChoiceEnglish() {
  if constexpr (kEdition == 'E') return " 6 - Sort menu definitions alphabetically";
  return " 6 - Sort menu alphabetically";
}

const std::array<TextPair, 7> kChoices = {
    TEXT_PAIR(" 1 - Send initial setup string to printer", " 1 - Envoi de l'instruction originale à l'imprimante"_cp),
    TEXT_PAIR(" 2 - Change printer configuration ", " 2 - Modifier la configuration de l'imprimante"),
    TEXT_PAIR(" 3 - Printer form feed", " 3 - Imprimante - Sauter une page (form feed)"),
    TEXT_PAIR(" 4 - Number of files to backup ", " 4 - Nombre de fichiers à archiver (backup)"_cp),
    TEXT_PAIR(" 5 - Change program setup ", " 5 - Modifier la configuration du programme"),
    TEXT_PAIR(SortChoiceEnglish(), " 6 - Ordonner alphabétiquement le menu"_cp),
    TEXT_PAIR(" 7 - Access DOS temporarily", " 7 - Accéder temporairement au DOS"_cp),
};

// Utility 2's explanation, one row each; "" is an empty row.
const std::array<TextPair, 8> kTypedStringRows = {
    TEXT_PAIR("PRINTER CONFIGURATION FACILITY", "CONFIGURATION D'IMPRIMANTE"),
    TEXT_PAIR("", ""),
    TEXT_PAIR("Printer configuration string must be given in decimal",
              "Les instructions se donnent en forme décimale. Chaque"_cp),
    TEXT_PAIR("form and each command separated by a comma. Press",
              "instruction doit être séparée par une virgule. Une fois"_cp),
    TEXT_PAIR("ENTER when done.", "terminé, pressez ENTER."_cp),
    TEXT_PAIR("", ""),
    TEXT_PAIR("For example : 27,19,15", "Exemple : 27,19,15"),
    TEXT_PAIR("", ""),
};

void ShowChoices() {
  ClearWindow();
  NewLine();
  for (const TextPair& choice : kChoices) {
    WriteText(Say(choice));
    NewLine();
  }
  // The language switch, and its text, exist in the bilingual edition only.
  if constexpr (kBilingual) {
    WriteText(EN_FR(" 8 - Switch to french menu ", " 8 - Utiliser le menu anglais"));
    NewLine();
  }
  NewLine();
  NewLine();
  if constexpr (kBilingual) {
    WriteText(EN_FR(" Your choice <1 - 8> : ", " Votre choix <1 - 8> : "));
  } else {
    WriteText(EN_FR(" Your choice <1 - 7> : ", " Votre choix <1 - 7> : "));
  }
}

void SendConfiguredString(uint8_t& lastKey) {
  SendControlString(menu.config.printerString, false, MenuControlStringTexts(), lastKey);
}

// The string is used this once; the stored one is the setup program's to change.
void SendTypedString(uint8_t& lastKey) {
  ClearWindow();
  NewLine();
  for (const TextPair& row : kTypedStringRows) {
    WriteText(Say(row));
    NewLine();
  }
  WriteText(EN_FR("Configuration string : ", "Instruction : "));
  std::string typed = ReadLine(kControlStringMax);
  typed.push_back(',');
  if (typed.size() > kControlStringMax) typed.resize(kControlStringMax);
  SendControlString(typed, true, MenuControlStringTexts(), lastKey);
}

void FormFeed(uint8_t& lastKey) { SendControlString("12,", false, MenuControlStringTexts(), lastKey); }

// A setup program that could not be found or started: the utilities window as it stood comes
// back with the reason on one line, until a key. Nothing else changes: the configuration is not
// read again, so the menu keeps the language it speaks, a switch of utility 8 included.
void SaySetupNotStarted(const ScreenSnapshot& window, const CommandOutcome& outcome) {
  ReplaceScreenBuffer(window.buffer);
  ActiveAttribute() = static_cast<uint8_t>(menu.config.helpColor);
  SetWindow(kWindowLeft + 2, kWindowTop + 1, kWindowRight - 2, kWindowBottom - 1);
  ClearWindow();
  NewLine();
  if (outcome.result == CommandResult::NotFound) {
    WriteText(EN_FR(" Setup program SETUPVLD not found. Press a key...",
                    " Programme SETUPVLD introuvable. Pressez une clé..."_cp));
  } else {
    WriteText(
        EN_FR(" SETUPVLD cannot be started. Press a key...", " Impossible de lancer SETUPVLD. Pressez une clé..."_cp));
  }
  ReadWholeKey();
}

// Utilities 5 to 8 end the utilities menu once they ran, as Esc at a pause does.
bool RunAndLeave(bool (*utility)(), uint8_t& lastKey) {
  lastKey = pc::kEsc;
  return utility();
}

// Runs the utility of `choice`; `lastKey` is then the last key read, at the utility's pause or
// the notice of a locked menu, or Esc after utilities 5 to 8 (it stays the choice where nothing
// was read). Gives whether the utility drew the main screen anew.
bool RunUtility(char choice, uint8_t& lastKey) {
  switch (choice) {
    case '1': SendConfiguredString(lastKey); break;
    case '2': SendTypedString(lastKey); break;
    case '3': FormFeed(lastKey); break;
    case '4': CountBackupFiles(lastKey); break;
    case '5': return !UtilityRefusedByLockedMenu("setup", lastKey) && RunAndLeave(RunSetup, lastKey);
    case '6': return !UtilityRefusedByLockedMenu("sort", lastKey) && RunAndLeave(SortItems, lastKey);
    case '7': return !UtilityRefusedByLockedMenu("shell", lastKey) && RunAndLeave(DosShell, lastKey);
    case '8':
      if constexpr (kBilingual) return RunAndLeave(SwitchLanguage, lastKey);
      break;
    default: break;
  }
  return false;
}

}  // namespace

// A utility that drew the main screen anew leaves it standing: the saved screen must not
// cover it.
void UtilitiesMenu() {
  const ScreenSnapshot snapshot = OpenMenuDialogue(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom,
                                                   EN_FR("Utilities - ESC to quit", "Utilitaires - ESC pour terminer"));
  bool redrawn = false;
  uint8_t lastKey = 0;
  do {
    ShowChoices();
    lastKey = ReadWholeKey().code;
    if (lastKey >= '1' && lastKey <= kLastChoice && RunUtility(static_cast<char>(lastKey), lastKey)) redrawn = true;
  } while (lastKey != pc::kEsc);
  if (redrawn) {
    ActiveAttribute() = static_cast<uint8_t>(menu.config.mainColor);
    ActivateMenuWindow();
  } else {
    ReturnToMenu(snapshot);
  }
}

// The setup program speaks the language the menu's screen shows; a configuration with another
// letter would start it with a parameter it refuses.
char SetupLanguageLetter() {
  if constexpr (!kBilingual) return kEdition;
  return MenuIsEnglish() ? 'E' : 'F';
}

bool RunSetup() {
  const std::string menuDirectory = CurrentDirectory(0, kWholeDirectory);
  const ScreenSnapshot window = SaveScreen();
  // The setup program gets a cleared screen, as every program the menu starts.
  SetWindow(1, 1, 80, 25);
  ActiveAttribute() = 7;
  ClearWindow();
  const CommandOutcome outcome = RunProgram("SETUPVLD.EXE", std::string(1, SetupLanguageLetter()));
  if (outcome.result != CommandResult::Ran) {
    SaySetupNotStarted(window, outcome);
    return false;
  }
  const bool moved = ReturnToMenuDirectory(menuDirectory);
  // A setup program that failed (a save refused) leaves its report standing until a key.
  if (moved || (outcome.result == CommandResult::Ran && outcome.status != 0)) ReturnPrompt(outcome);
  ReloadMenuFiles();
  return true;
}

bool SortItems() {
  SaveItems(SortChange());
  LogSort();
  RedrawMainScreen();
  return true;
}

bool DosShell() {
  // Kept whole: a cut directory could not be entered again.
  const std::string keptDirectory = CurrentDirectory(0, kWholeDirectory);
  SetWindow(1, 1, 80, 25);
  ActiveAttribute() = 7;
  ClearWindow();
  // The shell gets the terminal cleared in its own colours, the notice written on it as on a
  // teletype, as the return prompt is written after it.
  PresentScreen();
  EnterTeletype();
  SetForeground(14);
  WriteText(EN_FR("Type EXIT to return to VELDORIN...", "Tapez EXIT pour retourner à VELDORIN..."_cp));
  NewLine();
  const CommandOutcome outcome = RunProgram(EnvironmentValue("COMSPEC"), " /E  ");
  if (!ReturnToMenuDirectory(keptDirectory)) return false;
  ReturnPrompt(outcome);
  ReloadMenuFiles();
  return true;
}

bool SwitchLanguage() {
  menu.config.language = menu.config.language == 'E' ? 'F' : 'E';
  RedrawMainScreen();
  return true;
}
