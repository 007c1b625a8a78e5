// The menu program's printer texts; a single-language edition holds its own language only.
#include "menu/printer_texts.h"

#include "menu/edition.h"

// Builds the printer texts by position, so the order here must follow the members of
// ControlStringTexts: invalid-field message, not-ready heading, its four reasons, an empty text,
// the test line. EN_FR gives each its language.
ControlStringTexts MenuControlStringTexts() {
  return ControlStringTexts{
      EN_FR("Configuration string is invalid. Press any key...",
            "La chaîne d'instructions est erronée. Pressez une clé..."_cp),
      EN_FR("Either your printer :", "Soit que votre imprimante :"),
      {EN_FR("  - is not on.", "  - n'est pas en marche."), EN_FR("  - is out of paper.", "  - n'a plus de papier."),
       EN_FR("  - is already busy.", "  - est déjà occupée."_cp), EN_FR("  - does not exist.", "  - n'existe pas.")},
      std::string_view(),
      EN_FR(kEnglishTestLine, kFrenchTestLine),
  };
}
