// The main screen's places for clicks, from its layout: letter lines on rows 7 to 19 ("   A -"
// from column 3, the definition at 10 to 39; "N - " from 42, the definition at 46 to 75) and
// the key bar, where each key's part runs from its name to the next key's name.
#include "menu/main_screen_clicks.h"

#include "menu/key_bar.h"

namespace {

constexpr int kFirstLetterRow = 7;

}  // namespace

std::vector<ClickTarget> MainScreenClickTargets() {
  std::vector<ClickTarget> targets;
  for (int i = 0; i < 13; ++i) {
    const int row = kFirstLetterRow + i;
    targets.push_back({row, 3, 39, PcKey{static_cast<uint8_t>('A' + i), 0}});
    targets.push_back({row, 42, 75, PcKey{static_cast<uint8_t>('N' + i), 0}});
  }
  for (size_t i = 0; i < kKeyBar.size(); ++i) {
    const int lastColumn = i + 1 < kKeyBar.size() ? kKeyBar[i + 1].column - 1 : kKeyBarLastColumn;
    targets.push_back({kKeyBarRow, kKeyBar[i].column, lastColumn, PcKey{0, kKeyBar[i].scan}});
  }
  return targets;
}
