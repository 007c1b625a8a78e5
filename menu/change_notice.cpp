// The notices of an entry that another menu's change sent elsewhere (see change_notice.h).
#include "menu/change_notice.h"

#include <string>

#include "basics/cp437.h"
#include "foundations/console.h"
#include "foundations/screen_kit.h"
#include "menu/edition.h"
#include "menu/menu_state.h"

namespace {

// With 'C' chosen and 'F' given, the English text is "Letter C was taken meanwhile: the entry went
// to F."
std::string MovedText(uint8_t chosen, uint8_t went) {
  const std::string_view before = EN_FR("Letter ", "La lettre ");
  const std::string_view between =
      EN_FR(" was taken meanwhile: the entry went to ", " a été prise entre-temps : l'entrée est allée en "_cp);
  return std::string(before) + static_cast<char>(chosen) + std::string(between) + static_cast<char>(went) + ".";
}

}  // namespace

void ShowChangeNotice(uint8_t chosenLetter, const ItemChangeOutcome& outcome) {
  std::string notice;
  if (outcome.result == ItemChangeResult::Moved) notice = MovedText(chosenLetter, outcome.letter);
  if (outcome.result == ItemChangeResult::NoFreeLetter) {
    notice =
        EN_FR("No free letter: the entry was not saved.", "Aucune lettre libre : l'entrée n'a pas été enregistrée."_cp);
  }
  // The text doubles as the flag: an outcome that set none leaves here, before the screen is
  // touched or a key is awaited.
  if (notice.empty()) return;
  // What the notice covers is held until the key comes, then put back, so the caller need not
  // redraw the row.
  const UnderNotice covered = ShowBottomNotice(notice);
  ReadWholeKey();
  PutBackUnderNotice(covered);
}
