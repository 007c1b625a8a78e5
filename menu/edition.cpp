// The language of the menu's texts, and how the configuration is read, by edition.
#include "menu/edition.h"

#include "foundations/config.h"
#include "menu/menu_state.h"

bool MenuIsEnglish() {
  if constexpr (kEdition == 'E') return true;
  if constexpr (kEdition == 'F') return false;
  return menu.config.language == 'E';
}

void LoadMenuConfig() {
  MenuConfigRules rules;
  if constexpr (kEdition == 'F') rules = MenuConfigRules{'F', 'F', "MENU PRINCIPAL"};
  if constexpr (kEdition == 'E') rules = MenuConfigRules{'E', 'E', "MAIN MENU"};
  // The stamp of the very bytes read: a change after them shows, and no second read is needed.
  if (LoadConfig(menu.config, rules, &menu.configFileStamp)) menu.configMissing = true;
}
