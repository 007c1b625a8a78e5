// The menu program's state, and the slots of its table.
#include "menu/menu_state.h"

#include "foundations/console.h"

MenuState menu;

MenuItem BlankItem(uint8_t letter) { return MenuItem{letter, " ", ' ', " ", " "}; }

void ResetMenuState() {
  menu = MenuState{};
  for (uint8_t i = 0; i < menu.items.size(); ++i) menu.items[i] = BlankItem(static_cast<uint8_t>('A' + i));
  menu.itemsAsRead = menu.items;
}

MenuItem& SlotOf(uint8_t letter) { return menu.items[static_cast<size_t>(letter - 'A')]; }

bool SameEntry(const MenuItem& a, const MenuItem& b) { return a.letter == b.letter && SameFields(a, b); }

bool SameFields(const MenuItem& a, const MenuItem& b) {
  return a.definition == b.definition && a.drive == b.drive && a.directory == b.directory && a.program == b.program;
}

bool IsBlankSlot(const MenuItem& item) { return item.definition == " "; }

void ActivateMenuWindow() { SetWindow(2, 2, 79, 24); }
