// Draws the main screen from the configuration and today's date (definitions and clock are
// drawn by their own operations).
#include "menu/main_screen.h"

#include <string>

#include "foundations/console.h"
#include "foundations/screen_kit.h"
#include "menu/edition.h"
#include "menu/item_table.h"
#include "menu/menu_state.h"

namespace {

constexpr std::string_view kBanner = "V E L D O R I N  v.1.2 (c) Veldorin Works";
constexpr int kAlignWidth = 78;

struct KeyLabel {
  int column;  // in the inner window, right after the dash of the key's name
  TextPair text;
};
constexpr KeyLabel kKeyLabels[] = {
    {7, TEXT_PAIR("Help", "Aide")},           {17, TEXT_PAIR("Add ", "Ajouter")},
    {29, TEXT_PAIR("Delete", "Effacer")},     {41, TEXT_PAIR("Modify", "Modifier")},
    {53, TEXT_PAIR("Utilities", "Utilitaires")}, {69, TEXT_PAIR("Quit", "Fin")},
};

void WriteRule() {
  WriteText(std::string(75, static_cast<char>(205)));
  NewLine();
}

void BrightUnlessMonochrome() {
  if (!IsMonochrome()) SetForeground(15);
}

}  // namespace

void DrawMainScreen() {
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

  BrightUnlessMonochrome();
  WriteText("   F1-       F2-         ");
  WriteText("F3-         F4-         F5-            F10-");
  NewLine();

  ActiveAttribute() = static_cast<uint8_t>(menu.config.mainColor);
  for (const KeyLabel& label : kKeyLabels) {
    MoveCursor(label.column, 22);
    WriteText(Say(label.text));
  }
}

void RedrawMainScreen() {
  SetWindow(1, 1, 80, 25);
  DrawMainScreen();
  ActivateMenuWindow();
  LoadItems();
}
