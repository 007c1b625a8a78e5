// The way into and out of a menu dialogue.
#include "menu/dialogue.h"

#include "foundations/console.h"
#include "menu/menu_state.h"

ScreenSnapshot OpenMenuDialogue(int x1, int y1, int x2, int y2, std::string_view title) {
  const ScreenSnapshot snapshot = SaveScreen();
  // Set after the snapshot and before the window is opened, so that the window is drawn in this
  // colour.
  ActiveAttribute() = static_cast<uint8_t>(menu.config.helpColor);
  OpenTitledWindow(x1, y1, x2, y2, title);
  return snapshot;
}

void ReturnToMenu(const ScreenSnapshot& snapshot) {
  ActiveAttribute() = static_cast<uint8_t>(menu.config.mainColor);
  ActivateMenuWindow();
  // Comes last, so that the cursor ends where the snapshot had it.
  RestoreScreen(snapshot);
}
