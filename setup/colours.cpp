// The colour dialogue of the setup program: header, chart, interpretation box, the current
// colours in their own attributes, the colour prompts, and the monochrome dialogue.
#include "setup/colours.h"

#include <array>
#include <cstdint>
#include <optional>

#include "basics/cp437.h"
#include "foundations/console.h"
#include "foundations/screen_kit.h"
#include "setup/setup_state.h"

namespace {

constexpr int kLowestColour = 1;
constexpr int kHighestColour = 127;

// The header is always in both languages; its '│' falls in column 41, above the separator of
// the interpretation box.
constexpr std::string_view kHeaderEnglish = "          Menu colors               │"_cp;
constexpr std::string_view kHeaderFrench = "          Couleurs des menus";

// Rows 14 to 17: English in columns 1 to 40, the separator in 41, French from 42.
constexpr std::array<std::string_view, 4> kInterpretationRows = {
    "Interpretation:                         │ Interprétation:"_cp,
    "                                        │ Si votre choix est le no. 27, les"_cp,
    "If you choose no. 27, your foreground   │ caractères seront de couleur bleu"_cp,
    "will be cyan on a blue background.      │ pâle sur fond bleu foncé."_cp,
};

struct ColourTexts {
  std::string_view currentMain;
  std::string_view mainPrompt;
  std::string_view currentHelp;
  std::string_view helpPrompt;
};

constexpr ColourTexts kEnglishColours = {"Current main menu color   : ", "MAIN MENU Choice <1..127> : ",
                                         "Current help screen color : ", "HELP MENU Choice <1..127> : "};
constexpr ColourTexts kFrenchColours = {
    "Couleur actuelle du menu principal : ", "MEMU PRINCIPAL - Choix <1..127>    : ",
    "Couleur actuelle du menu d'aide    : ", "MENU D'AIDE - Choix <1..127>       : "};

struct MonochromeTexts {
  std::string_view heading;
  std::string_view black;
  std::string_view whitePrefix;
  std::string_view white;  // written in the help colour
  std::string_view prompt;
};

constexpr MonochromeTexts kEnglishMonochrome = {" Monochrome monitor.", " 1 - Black background", " 2 - ",
                                                "White background", " Your choice <1..2> : "};
constexpr MonochromeTexts kFrenchMonochrome = {"Ecran monochrome.", " 1 - Fond noir", " 2 - ", "Fond blanc",
                                               " Votre choix <1..2> : "};

// A colour of the setup program is a 16-bit number; as an attribute only its low byte counts.
uint8_t AsAttribute(int colour) { return static_cast<uint8_t>(colour & 0xFF); }

// One "current colour" row: the text and the number in that colour across the whole row.
void ShowCurrentColour(std::string_view text, int colour) {
  ActiveAttribute() = AsAttribute(colour);
  WriteText(text);
  WriteNumber(colour, 0);
  ClearToLineEnd();
  ActiveAttribute() = 7;
  NewLine();
}

void ColourPath() {
  const ColourTexts& texts = SetupIsEnglish() ? kEnglishColours : kFrenchColours;
  MoveCursor(1, 5);
  ColourChart();
  ActiveAttribute() = 7;
  NewLine();
  for (const std::string_view row : kInterpretationRows) {
    WriteText(row);
    NewLine();
  }
  NewLine();
  ShowCurrentColour(texts.currentMain, setup.config.mainColor);
  setup.config.mainColor = ReadColour(texts.mainPrompt);
  ShowCurrentColour(texts.currentHelp, setup.config.helpColor);
  setup.config.helpColor = ReadColour(texts.helpPrompt);
  ClearWindow();
}

}  // namespace

void ChooseColours() {
  SetWindow(1, 1, 80, 25);
  ActiveAttribute() = 7;
  ClearWindow();
  DrawSingleFrame(1, 1, 80, 3);
  MoveCursor(5, 2);
  WriteText(kHeaderEnglish);
  WriteText(kHeaderFrench);
  NewLine();
  if (IsMonochrome()) {
    MonochromeDialogue();
  } else {
    ColourPath();
  }
  setup.coloursChosen = true;
}

void ColourChart() {
  for (int attribute = 0; attribute <= kHighestColour; ++attribute) {
    ActiveAttribute() = static_cast<uint8_t>(attribute);
    WriteChar(' ');
    WriteNumber(attribute, 3);
    WriteChar(' ');
  }
}

int ReadColour(std::string_view prompt) {
  for (;;) {
    ActiveAttribute() = 7;
    MoveCursor(1, CursorRow());
    WriteText(prompt);
    // Enter ends the line and moves the cursor to the next row, where a refused entry is
    // asked for again.
    const std::optional<long> number = ReadNumber();
    if (number && *number >= kLowestColour && *number <= kHighestColour) return static_cast<int>(*number);
  }
}

void MonochromeDialogue() {
  const MonochromeTexts& texts = SetupIsEnglish() ? kEnglishMonochrome : kFrenchMonochrome;
  NewLine();
  NewLine();
  WriteText(texts.heading);
  NewLine();
  NewLine();
  WriteText(texts.black);
  NewLine();
  WriteText(texts.whitePrefix);
  ActiveAttribute() = AsAttribute(setup.config.helpColor);
  WriteText(texts.white);
  NewLine();
  // The rest of the dialogue, its prompt included, is in the main colour.
  ActiveAttribute() = AsAttribute(setup.config.mainColor);
  NewLine();
  WriteText(texts.prompt);
  for (;;) {
    const uint8_t key = ReadWholeKey().code;
    if (key == '1' || key == '2') {
      setup.monochromeAnswer = static_cast<char>(key);
      return;
    }
  }
}
