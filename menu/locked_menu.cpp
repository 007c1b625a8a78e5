// What a locked menu refuses, and how it says so.
#include "menu/locked_menu.h"

#include "foundations/console.h"
#include "foundations/screen_kit.h"
#include "menu/activity.h"
#include "menu/edition.h"
#include "menu/menu_state.h"

// False means the menu is unlocked and nothing was sounded or logged, so the caller may go on.
bool KeyRefusedByLockedMenu(std::string_view what) {
  if (!menu.locked) return false;
  Beep();
  LogRefusal(what);
  return true;
}

bool UtilityRefusedByLockedMenu(std::string_view what, uint8_t& lastKey) {
  if (!menu.locked) return false;
  LogRefusal(what);
  ClearWindow();
  NewLine();
  WriteText(EN_FR(" Not available: this menu is locked.", " Non disponible : ce menu est verrouillé."_cp));
  // Waits so the notice can be read; `lastKey` is set only on a refusal and otherwise keeps the
  // caller's value.
  lastKey = ReadWholeKey().code;
  return true;
}
