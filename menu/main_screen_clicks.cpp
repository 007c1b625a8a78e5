// The main screen's places for clicks, from its layout: letter lines on rows 7 to 19 ("   A -"
// from column 3, the definition at 10 to 39; "N - " from 42, the definition at 46 to 75) and
// the key bar on row 23, where each key's part runs from its name to the next key's name.
#include "menu/main_screen_clicks.h"

#include <array>

namespace {

constexpr int kFirstLetterRow = 7;
constexpr int kKeyBarRow = 23;

struct KeyPart {
  int firstColumn;
  int lastColumn;
  uint8_t scan;
};
// "   F1-       F2-         F3-         F4-         F5-            F10-" from column 3, and the
// labels after the dashes (the longest, "Utilitaires", ends at column 65).
constexpr std::array<KeyPart, 6> kKeyParts = {{
    {6, 15, 59}, {16, 27, 60}, {28, 39, 61}, {40, 51, 62}, {52, 66, 63}, {67, 77, 68},
}};

}  // namespace

std::vector<ClickTarget> MainScreenClickTargets() {
  std::vector<ClickTarget> targets;
  for (int i = 0; i < 13; ++i) {
    const int row = kFirstLetterRow + i;
    targets.push_back({row, 3, 39, PcKey{static_cast<uint8_t>('A' + i), 0}});
    targets.push_back({row, 42, 75, PcKey{static_cast<uint8_t>('N' + i), 0}});
  }
  for (const KeyPart& part : kKeyParts) targets.push_back({kKeyBarRow, part.firstColumn, part.lastColumn, PcKey{0, part.scan}});
  return targets;
}
