// The language of the menu's texts, by edition.
#include "menu/edition.h"

#include "menu/menu_state.h"

bool MenuIsEnglish() {
  if constexpr (kEdition == 'E') return true;
  if constexpr (kEdition == 'F') return false;
  return menu.config.language == 'E';
}
