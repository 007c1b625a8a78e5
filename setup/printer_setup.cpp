// The printer dialogues of the setup program. The string typed at choice 3 is not examined:
// errors in it show only when choice 4 (or the menu program) sends it.
#include "setup/printer_setup.h"

#include <string>
#include <vector>

#include "basics/cp437.h"
#include "foundations/console.h"
#include "setup/setup_state.h"

namespace {

constexpr size_t kPrinterStringMax = 255;

struct PrinterTexts {
  std::vector<std::string_view> before;  // rows above the prompt; "" is a blank row
  std::string_view prompt;               // the string is typed after it
  std::vector<std::string_view> after;   // the suggestion; its last row waits for a key
};

const PrinterTexts kEnglishPrinter = {
    {"PRINTER CONFIGURATION FACILITY", "", "Printer configuration string must be given in decimal form",
     "and each command separated by a comma. Press ENTER when done.", "", "For example : 27,19,15", ""},
    "Configuration string : ",
    {"On returning to the menu, we suggest you test your printer",
     "(option 4) prior to leaving this program. Press any key..."}};
const PrinterTexts kFrenchPrinter = {
    {"CONFIGURATION D'IMPRIMANTE", "", "Les instructions se donnent en forme décimale. Chaque"_cp,
     "instruction doit être séparée par une virgule. Une fois"_cp, "terminé, pressez ENTER."_cp, "",
     "Exemple : 27,19,15", ""},
    "Instruction : ",
    {"Dès votre retour au menu, nous suggérons que vous"_cp, "procédiez à l'option 4 pour tester votre imprimante."_cp,
     "Pressez une clé..."_cp}};

// The setup program prints the English test line in both languages.
const ControlStringTexts kEnglishSending = {
    "Configuration string is invalid. Press any key...",
    "Either your printer :",
    {" - is not on.", " - is already busy.", " - is out of paper.", " - does not exist."},
    "Press any key...",
    kEnglishTestLine};
const ControlStringTexts kFrenchSending = {
    "La chaîne d'instruction est invalide. Pressez une clé..."_cp,
    "Soit que votre imprimante :",
    {" - n'est pas en marche.", " - est déjà occupée."_cp, " - n'a plus de papier.", " - n'existe pas."},
    "Pressez une clé..."_cp,
    kEnglishTestLine};

}  // namespace

const ControlStringTexts& SetupControlStringTexts() { return SetupIsEnglish() ? kEnglishSending : kFrenchSending; }

void ConfigurePrinter() {
  const PrinterTexts& texts = SetupIsEnglish() ? kEnglishPrinter : kFrenchPrinter;
  SetWindow(1, 1, 80, 25);
  ActiveAttribute() = 7;
  ClearWindow();
  for (const std::string_view row : texts.before) {
    WriteText(row);
    NewLine();
  }
  WriteText(texts.prompt);
  std::string typed = ReadLine(kPrinterStringMax);
  typed += ',';
  if (typed.size() > kPrinterStringMax) typed.resize(kPrinterStringMax);
  setup.config.printerString = typed;
  NewLine();
  for (size_t i = 0; i < texts.after.size(); ++i) {
    WriteText(texts.after[i]);
    if (i + 1 < texts.after.size()) NewLine();
  }
  ReadWholeKey();
}

void TestPrinter() {
  SetWindow(1, 1, 80, 25);
  ActiveAttribute() = 7;
  ClearWindow();
  SendSetupControlString(setup.config.printerString, SetupControlStringTexts());
}
