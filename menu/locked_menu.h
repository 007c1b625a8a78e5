// A locked menu (kiosks and login menus): what it refuses. The keys that would change the
// entries ring the bell; the utilities that would change the setup, the entries' order or
// leave the menu for a shell show a one-line notice. Each refusal is logged.
#pragma once

#include <cstdint>
#include <string_view>

// When the menu is locked: rings the bell, logs the refusal of `what` and gives true.
bool KeyRefusedByLockedMenu(std::string_view what);
// When the menu is locked: a notice in the open window until a key (read into `lastKey`), the
// refusal of `what` logged, and true.
bool UtilityRefusedByLockedMenu(std::string_view what, uint8_t& lastKey);
