// The places a click stands for a key match the main screen as it is drawn, in both
// languages: each letter's place holds its letter line and its whole definition, each key's
// place its name and its whole label, and no two places overlap.
#include "menu/main_screen_clicks.h"

#include <gtest/gtest.h>

#include <string>

#include "menu/main_screen.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"

namespace {

using MainScreenClicksTest = MenuTest;

const ClickTarget* TargetOf(const std::vector<ClickTarget>& targets, PcKey key) {
  for (const ClickTarget& target : targets) {
    if (target.key.code == key.code && target.key.scan == key.scan) return &target;
  }
  return nullptr;
}

TEST_F(MainScreenClicksTest, EachPlaceHoldsWhatItsKeyShowsOnTheScreen) {
  for (const char language : {'E', 'F'}) {
    menu.config.language = language;
    DrawMainScreen();
    const std::vector<ClickTarget> targets = MainScreenClickTargets();
    ASSERT_EQ(targets.size(), 26u + 6u);
    for (int i = 0; i < 26; ++i) {
      const char letter = static_cast<char>('A' + i);
      const ClickTarget* target = TargetOf(targets, PcKey{static_cast<uint8_t>(letter), 0});
      ASSERT_NE(target, nullptr) << letter;
      const std::string cells = ScreenCells(target->row, target->firstColumn, target->lastColumn);
      // The letter line, then the definition's 30 columns (from column 10 or 46) inside.
      EXPECT_NE(cells.find(std::string(1, letter) + " -"), std::string::npos) << language << " " << cells;
      const int definitionColumn = i < 13 ? 10 : 46;
      EXPECT_LE(target->firstColumn, definitionColumn - 4) << letter;
      EXPECT_GE(target->lastColumn, definitionColumn + 29) << letter;
    }
    const std::vector<std::pair<uint8_t, std::string>> keys = {
        {59, language == 'E' ? "F1-Help" : "F1-Aide"},
        {60, language == 'E' ? "F2-Add" : "F2-Ajouter"},
        {61, language == 'E' ? "F3-Delete" : "F3-Effacer"},
        {62, language == 'E' ? "F4-Modify" : "F4-Modifier"},
        {63, language == 'E' ? "F5-Utilities" : "F5-Utilitaires"},
        {68, language == 'E' ? "F10-Quit" : "F10-Fin"}};
    for (const auto& [scan, shown] : keys) {
      const ClickTarget* target = TargetOf(targets, PcKey{0, scan});
      ASSERT_NE(target, nullptr) << int{scan};
      const std::string cells = ScreenCells(target->row, target->firstColumn, target->lastColumn);
      EXPECT_EQ(cells.find(shown), 0u) << language << " [" << cells << "]";
    }
  }
}

TEST_F(MainScreenClicksTest, NoTwoPlacesOverlap) {
  const std::vector<ClickTarget> targets = MainScreenClickTargets();
  for (size_t a = 0; a < targets.size(); ++a) {
    for (size_t b = a + 1; b < targets.size(); ++b) {
      const bool overlap = targets[a].row == targets[b].row && targets[a].firstColumn <= targets[b].lastColumn &&
                           targets[b].firstColumn <= targets[a].lastColumn;
      EXPECT_FALSE(overlap) << a << " and " << b;
    }
  }
}

}  // namespace
