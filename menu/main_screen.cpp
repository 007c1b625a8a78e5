// Draws the main screen from the configuration and today's date (definitions and clock are
// drawn by their own operations).
#include "menu/main_screen.h"

#include <string>

#include "foundations/console.h"
#include "foundations/screen_kit.h"
#include "menu/edition.h"
#include "menu/item_table.h"
#include "menu/key_bar.h"
#include "menu/menu_state.h"

namespace {

constexpr std::string_view kBanner = "V E L D O R I N  v.1.2 (c) Veldorin Works";
constexpr int kAlignWidth = 78;

// The main screen's text starts at this screen column and row (inside frame and margin).
constexpr int kInnerLeft = 3;
constexpr int kInnerTop = 2;

void WriteRule() {
  WriteText(std::string(75, static_cast<char>(205)));
  NewLine();
}

void BrightUnlessMonochrome() {
  if (!IsMonochrome()) SetForeground(15);
}

// Names bright (the blanks before them too), labels in the main colour.
void WriteKeyBar() {
  BrightUnlessMonochrome();
  for (const KeyBarKey& key : kKeyBar) {
    WriteText(std::string(static_cast<size_t>(key.column - kInnerLeft + 1 - CursorColumn()), ' '));
    WriteText(key.name);
    WriteChar('-');
  }
  NewLine();

  ActiveAttribute() = static_cast<uint8_t>(menu.config.mainColor);
  for (const KeyBarKey& key : kKeyBar) {
    MoveCursor(key.column - kInnerLeft + 1 + static_cast<int>(key.name.size()) + 1, kKeyBarRow - kInnerTop + 1);
    WriteText(Say(key.label));
  }
}

}  // namespace

void DrawMainScreen() {
  Machine().SetNoticeLanguage(MenuIsEnglish());  // the screen's language may have changed with it
  ActiveAttribute() = static_cast<uint8_t>(menu.config.mainColor);
  OpenTitledWindow(1, 1, 80, 25, kBanner);
  WriteAligned(2, kAlignWidth, true, menu.config.title1);
  WriteAligned(3, kAlignWidth, true, menu.config.title2);
  WriteAligned(4, kAlignWidth, true, LongDate(MenuIsEnglish()));
  NewLine();
  WriteRule();

  BrightUnlessMonochrome();
  for (char letter = 'A'; letter <= 'M'; ++letter) {
    WriteText("   ");
    WriteChar(static_cast<uint8_t>(letter));
    WriteText(" -");
    MoveCursor(CursorColumn() + 33, CursorRow());
    WriteChar(static_cast<uint8_t>(letter + 13));
    WriteText(" - ");
    NewLine();
  }

  ActiveAttribute() = static_cast<uint8_t>(menu.config.mainColor);
  WriteRule();
  WriteText(EN_FR("   Your choice <A - Z> : ", "   Votre choix <A - Z> : "));
  NewLine();
  WriteRule();

  WriteKeyBar();
}

void RedrawMainScreen() {
  SetWindow(1, 1, 80, 25);
  DrawMainScreen();
  ActivateMenuWindow();
  LoadItems();
  menu.clockMinute = kNoClockMinute;  // a screen drawn anew shows the clock at once
}
