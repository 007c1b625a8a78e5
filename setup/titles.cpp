// The titles dialogue: both lines are always asked, in order, and each entry replaces its
// title as typed.
#include "setup/titles.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "basics/cp437.h"
#include "foundations/console.h"
#include "foundations/typed_field.h"
#include "setup/setup_state.h"

namespace {

// A title holds up to 255 characters; the keyboard line gives at most 126 of them.
constexpr size_t kTitleMax = 255;

struct TitleTexts {
  std::vector<std::string_view> heading;
  std::string_view current1;
  std::string_view prompt1;
  std::string_view current2;
  std::string_view prompt2;
};

const TitleTexts kEnglishTitles = {{"YOU HAVE TWO LINES FOR YOUR SCREEN TITLE."},
                                   "Current 1st line: ",
                                   "Input 1st line <ex: Company Name> : ",
                                   "Current 2nd line: ",
                                   "Input 2nd line <ex: Dept. Name>   : "};
const TitleTexts kFrenchTitles = {{"VOUS AVEZ DROIT A 2 LIGNES AU HAUT DE VOTRE", "ECRAN POUR LE TITRE."},
                                  "1ère ligne actuelle : "_cp,
                                  "Inscrivez la 1ère ligne <ex: nom de la compagnie> :"_cp,
                                  "2ème ligne actuelle : "_cp,
                                  "Inscrivez la 2ème ligne <ex: nom du service>      :"_cp};

void WriteRow(std::string_view text) {
  WriteText(text);
  NewLine();
}

// The current line, a blank row, the prompt, a blank row, and the entry on the row after. In a
// UTF-8 VELDORIN.VLD what code page 437 lacks goes into `typed` as it was typed.
std::string AskTitle(std::string_view current, std::string_view title, std::string_view prompt, FileText& typed) {
  WriteText(current);
  WriteRow(title);
  NewLine();
  WriteRow(prompt);
  NewLine();
  return ReadFieldLine(kTitleMax, setup.config.asRead.format, typed);
}

}  // namespace

void EditTitles() {
  const TitleTexts& texts = SetupIsEnglish() ? kEnglishTitles : kFrenchTitles;
  SetWindow(1, 1, 80, 25);
  ActiveAttribute() = 7;
  ClearWindow();
  for (const std::string_view row : texts.heading) WriteRow(row);
  NewLine();
  // The second line shown is the one from before the dialogue.
  const std::string oldTitle2 = setup.config.title2;
  setup.config.title1 = AskTitle(texts.current1, setup.config.title1, texts.prompt1, setup.config.asRead.title1);
  NewLine();
  setup.config.title2 = AskTitle(texts.current2, oldTitle2, texts.prompt2, setup.config.asRead.title2);
}
