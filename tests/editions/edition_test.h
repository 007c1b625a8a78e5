// The base of the tests that run once per edition of the menu program. Each test reads the
// edition it was built with (kEdition) and takes its expectations from two tables: what each
// edition does differently (kEditions), and the texts of each language (kEnglish, kFrench).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu/edition.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"

// What an edition does that the others do not.
struct EditionExpectations {
  char edition;
  char languageWithoutFile;             // `language` when VELDORIN.VLD is missing
  const char* title1WithoutFile;        // the first title line then
  int utilitiesTop;                     // top row of the utilities window's frame
  int utilityChoices;                   // how many numbered choices it offers
  bool eightSwitchesLanguage;           // "8" in the utilities switches the language
  const char* englishSortChoice;        // the sixth choice in English
  std::vector<const char*> frenchWait;  // utility 4's two waiting lines in French
};

inline const std::vector<EditionExpectations> kEditions = {
    {'B',
     'E',
     "MAIN MENU",
     7,
     8,
     true,
     " 6 - Sort menu alphabetically",
     {"Je cherche les dossiers à archiver. Veuillez", "attendre quelques secondes..."}},
    {'F',
     'F',
     "MENU PRINCIPAL",
     8,
     7,
     false,
     nullptr,
     {"Je cherche les dossiers à archiver. Veuillez attendre", "quelques secondes..."}},
    {'E', 'E', "MAIN MENU", 8, 7, false, " 6 - Sort menu definitions alphabetically", {}},
};

inline const EditionExpectations& ThisEdition() {
  for (const EditionExpectations& expected : kEditions) {
    if (expected.edition == kEdition) return expected;
  }
  throw std::logic_error("no expectations for this edition");
}

// The texts of one language, as the screen shows them (UTF-8), and what it prints.
struct LanguageTexts {
  char letter;
  const char* date;   // the fake machine's day, Monday 4 December 1989
  const char* clock;  // at 9:05, absolute columns 61 to 74 of row 21
  const char* menuPrompt;
  const char* keyLabels;  // row 23 whole
  const char* idleMessage;
  int idleLastColumn;
  const char* helpFile;
  const char* addHelpFile;
  const char* missingFile;
  const char* utilitiesTitle;
  std::vector<const char*> choices;  // the eight of the bilingual edition, trailing blanks dropped
  const char* choicePrompt;          // with the "8" or "7" left out: " Your choice <1 - "
  std::vector<const char*> wait;     // utility 4's waiting lines (French: the bilingual break)
  const char* printerNotReady;
  const char* testLine;
};

inline const LanguageTexts kEnglish = {
    'E',
    "Monday, 4 December, 1989",
    " Time  =  9:05",
    "   Your choice <A - Z> : ",
    "║    F1-Help   F2-Add      F3-Delete   F4-Modify   F5-Utilities   F10-Quit    ║",
    "Press a key to return to VELDORIN.",
    47,
    "HELP.VLD",
    "ADDHELP.VLD",
    "File does not exist. Press a key...",
    " Utilities - ESC to quit ",
    {" 1 - Send initial setup string to printer", " 2 - Change printer configuration", " 3 - Printer form feed",
     " 4 - Number of files to backup", " 5 - Change program setup", " 6 - Sort menu alphabetically",
     " 7 - Access DOS temporarily", " 8 - Switch to french menu"},
    " Your choice <1 - ",
    {"Checking entire drive for files to backup.", "Please wait a few seconds..."},
    "Either your printer :",
    "VELDORIN makes it easy....",
};

inline const LanguageTexts kFrench = {
    'F',
    "Lundi, 4 décembre, 1989",
    "Heure =  9h05 ",
    "   Votre choix <A - Z> : ",
    "║    F1-Aide   F2-Ajouter  F3-Effacer  F4-Modifier F5-Utilitaires F10-Fin     ║",
    "Pressez une clé pour retourner à VELDORIN.",
    39,
    "AIDE.VLD",
    "ADDAIDE.VLD",
    "Ce fichier n'existe pas. Pressez une clé...",
    " Utilitaires - ESC pour terminer ",
    {" 1 - Envoi de l'instruction originale à l'imprimante", " 2 - Modifier la configuration de l'imprimante",
     " 3 - Imprimante - Sauter une page (form feed)", " 4 - Nombre de fichiers à archiver (backup)",
     " 5 - Modifier la configuration du programme", " 6 - Ordonner alphabétiquement le menu",
     " 7 - Accéder temporairement au DOS", " 8 - Utiliser le menu anglais"},
    " Votre choix <1 - ",
    {"Je cherche les dossiers à archiver. Veuillez", "attendre quelques secondes..."},
    "Soit que votre imprimante :",
    "Avec VELDORIN, c'est facile...",
};

// The `language` a run holds after reading a VELDORIN.VLD whose line 1 starts with `fileLetter`.
inline char LanguageAfterReading(char fileLetter) { return kBilingual ? fileLetter : kEdition; }

// The texts a run shows with that `language`: English for 'E', French for any other letter.
inline const LanguageTexts& TextsOf(char language) { return language == 'E' ? kEnglish : kFrench; }

inline std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// Columns 12 to 68 of a row (the inner width of the program's windows), trailing blanks dropped.
inline std::string InnerRow(int row) {
  std::string cells = ScreenCells(row, 12, 68);
  cells.erase(cells.find_last_not_of(' ') + 1);
  return cells;
}

// The rows of the utilities window this edition shows in `language`, from the inner
// window's first row: an empty row, the choices, two empty rows and the prompt.
inline std::vector<std::string> UtilitiesRows(char language) {
  const EditionExpectations& edition = ThisEdition();
  const LanguageTexts& texts = TextsOf(language);
  std::vector<std::string> rows = {""};
  for (int i = 0; i < edition.utilityChoices; ++i) {
    const bool englishSort = i == 5 && language == 'E';
    rows.emplace_back(englishSort ? edition.englishSortChoice : texts.choices[static_cast<size_t>(i)]);
  }
  rows.insert(rows.end(), {"", ""});
  rows.push_back(std::string(texts.choicePrompt) + std::to_string(edition.utilityChoices) + "> :");
  return rows;
}

using EditionTest = MenuTest;
