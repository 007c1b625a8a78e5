// The setup program from start to end. A first parameter other than E, e, F, f or ? shows the
// help notice as "?" does (the program's entry makes it a usage error): the menu program takes
// its English texts only for 'E' and the notice names only these letters, so a file saved with
// any other letter would help nobody.
#include "setup/setup_program.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "basics/cp437.h"
#include "basics/pc_keys.h"
#include "foundations/config.h"
#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/platform.h"
#include "foundations/screen_kit.h"
#include "hostfs/activity_log.h"
#include "setup/colours.h"
#include "setup/printer_setup.h"
#include "setup/setup_state.h"
#include "setup/titles.h"

namespace {

void LogConfigChange(const MenuConfig& before, const MenuConfig& after) {
  LogActivity("save", LogField("file", kConfigFileName) +
                          LogChange("language", std::string(1, before.language), std::string(1, after.language)) +
                          LogChange("main_colour", std::to_string(before.mainColor), std::to_string(after.mainColor)) +
                          LogChange("help_colour", std::to_string(before.helpColor), std::to_string(after.helpColor)) +
                          LogChange("title1", before.title1, after.title1) +
                          LogChange("title2", before.title2, after.title2) +
                          LogChange("printer_string", before.printerString, after.printerString) +
                          LogFieldIfAny("version", LastKeptVersion()));
}

struct ParameterMeaning {
  std::string_view word;
  char language;  // 0: the help notice
};

// The whole word is compared: "EN" or "fr" match nothing.
constexpr ParameterMeaning kParameters[] = {
    {"E", 'E'}, {"e", 'E'}, {"F", 'F'}, {"f", 'F'}, {"?", 0}, {"", 0},
};

// Rows 1 to 18 of the help notice; empty rows stay blank.
constexpr std::array<std::string_view, 18> kHelpNoticeRows = {
    "",
    "SETUPVLD requires one of the following parameters: ",
    "",
    "      E : english version",
    "      F : french version",
    "      ? : this help notice",
    "",
    "Example : setupvld e (will provide english version)",
    "",
    "═══════════════════════════════════════════════════"_cp,
    "",
    "SETUPVLD requiert un des paramètres suivants:"_cp,
    "",
    "      E : version anglaise",
    "      F : version française"_cp,
    "      ? : le présent avis"_cp,
    "",
    "Exemple : setupvld f (pour accéder la version française)"_cp,
};

struct SetupMenuTexts {
  int left, top, right, bottom;  // absolute corners of the titled window
  std::string_view title;
  std::array<std::string_view, 4> choices;  // rows 3 to 6 of the inner window
  std::string_view prompt;                  // row 9
};

constexpr SetupMenuTexts kEnglishMenu = {
    20,
    7,
    60,
    18,
    "VELDORIN Setup - ESC to quit",
    {"     1 - Menu colors", "     2 - Menu titles", "     3 - Printer configuration", "     4 - Test printer"},
    "     Your choice <1 - 4> : "};
constexpr SetupMenuTexts kFrenchMenu = {15,
                                        7,
                                        65,
                                        18,
                                        "Configuration VELDORIN - ESC pour terminer",
                                        {"        1 - Couleurs des menus", "        2 - Titres des menus",
                                         "        3 - Configuration d'imprimante", "        4 - Test d'imprimante"},
                                        "        Votre choix <1 - 4> : "};

// The colour lines of VELDORIN.VLD that held no number, named below the setup menu until
// choice 1 has set the colours: each colour starts from its default, and Esc writes a valid file.
struct ColourLineNote {
  int line;
  bool SetupConfigReading::*notANumber;
  std::string_view english;
  std::string_view french;
};
constexpr ColourLineNote kColourLineNotes[] = {
    {2, &SetupConfigReading::mainColorNotANumber,
     "VELDORIN.VLD, line 2: not a number; the main menu color starts from 113.",
     "VELDORIN.VLD, ligne 2 : pas un nombre ; couleur du menu principal : 113."},
    {3, &SetupConfigReading::helpColorNotANumber,
     "VELDORIN.VLD, line 3: not a number; the help screen color starts from 27.",
     "VELDORIN.VLD, ligne 3 : pas un nombre ; couleur du menu d'aide : 27."},
};
constexpr int kFirstNoteRow = 20;

void ShowColourLineNotes() {
  if (setup.coloursChosen) return;
  SetWindow(1, 1, 80, 25);
  int row = kFirstNoteRow;
  for (const ColourLineNote& note : kColourLineNotes) {
    if (!(setup.reading.*note.notANumber)) continue;
    MoveCursor(1, row++);
    WriteText(SetupIsEnglish() ? note.english : note.french);
  }
}

struct SetupChoice {
  uint8_t key;
  void (*dialogue)();
};

constexpr SetupChoice kChoices[] = {
    {'1', ChooseColours}, {'2', EditTitles}, {'3', ConfigurePrinter}, {'4', TestPrinter}};

// One pass: the menu drawn anew, one key read. False when the key was Esc.
bool SetupMenuPass() {
  const SetupMenuTexts& texts = SetupIsEnglish() ? kEnglishMenu : kFrenchMenu;
  ActiveAttribute() = 7;
  ClearWindow();
  ShowColourLineNotes();
  OpenTitledWindow(texts.left, texts.top, texts.right, texts.bottom, texts.title);
  NewLine();
  NewLine();
  for (const std::string_view choice : texts.choices) {
    WriteText(choice);
    NewLine();
  }
  NewLine();
  NewLine();
  WriteText(texts.prompt);
  // An extended key is taken whole and is none of the choices: the menu is drawn again.
  const uint8_t key = ReadWholeKey().code;
  if (key == pc::kEsc) return false;
  for (const SetupChoice& choice : kChoices) {
    if (choice.key == key) choice.dialogue();
  }
  return true;
}

}  // namespace

char LanguageOfParameter(std::string_view firstParameter) {
  for (const ParameterMeaning& meaning : kParameters) {
    if (meaning.word == firstParameter) return meaning.language;
  }
  return 0;
}

std::span<const std::string_view> HelpNoticeRows() { return kHelpNoticeRows; }

void HelpNotice() {
  Beep();
  SetWindow(1, 1, 80, 25);
  ClearWindow();
  for (const std::string_view row : kHelpNoticeRows) {
    WriteText(row);
    NewLine();
  }
}

void ShowHelpNotice() {
  HelpNotice();
  // The notice stays on the terminal, with the cursor at the start of row 19.
  PresentScreen();
}

void SetupMenu() {
  while (SetupMenuPass()) {
  }
}

void SaveSetup() {
  const bool monochrome = IsMonochrome();
  bool coloursChosen = setup.coloursChosen;
  // On a monochrome screen the answer of choice 1 gives the colours. A run that never answered
  // keeps the colours the file holds; only a new file gets the white-background look.
  if (monochrome && (setup.monochromeAnswer != 0 || setup.reading.missing)) {
    const bool blackBackground = setup.monochromeAnswer == '1';
    setup.config.mainColor = blackBackground ? 7 : 112;
    setup.config.helpColor = blackBackground ? 112 : 7;
    coloursChosen = true;
  }
  SaveConfig(setup.config, ChangedConfigFields(setup.config, setup.asLoaded, monochrome, coloursChosen),
             SetupIsEnglish() ? "Another program is saving the configuration: waiting for it..."
                              : "Un autre programme enregistre la configuration: attente...");
}

void RunSetupProgram() {
  SetBreakCheck(false);
  const char language = LanguageOfParameter(FirstParameter());
  if (language == 0) {
    ShowHelpNotice();
    EndProgram(0, "");
  }
  setup.config.language = language;
  Machine().SetNoticeLanguage(SetupIsEnglish());
  ActiveAttribute() = 7;
  SetWindow(1, 1, 80, 25);
  ClearWindow();
  setup.reading = LoadSetupConfig(setup.config, IsMonochrome());
  setup.asLoaded = setup.config;
  SetupMenu();
  SaveSetup();
  LogConfigChange(setup.asLoaded, setup.config);
  SetWindow(1, 1, 80, 25);
  ActiveAttribute() = 7;
  ClearWindow();
  PresentScreen();
  EndProgram(0, "");
}
