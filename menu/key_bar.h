// The key bar on the main screen's row 23: each function key's name, where it stands and its
// label. The main screen draws it and the click places read it, so the two cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "basics/pc_keys.h"
#include "menu/edition.h"

struct KeyBarKey {
  uint8_t scan;
  std::string_view name;  // written with a dash after it; the label follows the dash
  int column;             // of the name's first character, on the screen
  TextPair label;
};

inline constexpr int kKeyBarRow = 23;
// A key's part of the bar runs from its name to the next key's name; the last one's to here.
inline constexpr int kKeyBarLastColumn = 77;

inline constexpr std::array<KeyBarKey, 6> kKeyBar = {{
    {pc::kF1, "F1", 6, TEXT_PAIR("Help", "Aide")},
    {pc::kF2, "F2", 16, TEXT_PAIR("Add ", "Ajouter")},
    {pc::kF3, "F3", 28, TEXT_PAIR("Delete", "Effacer")},
    {pc::kF4, "F4", 40, TEXT_PAIR("Modify", "Modifier")},
    {pc::kF5, "F5", 52, TEXT_PAIR("Utilities", "Utilitaires")},
    {pc::kF10, "F10", 67, TEXT_PAIR("Quit", "Fin")},
}};
