// The setup notice: English in every edition.
#include "menu/setup_notice.h"

#include "foundations/console.h"
#include "foundations/screen_kit.h"
#include "menu/dialogue.h"
#include "menu/menu_state.h"

void SetupNotice() {
  const ScreenSnapshot snapshot = OpenMenuDialogue(10, 9, 70, 15, "Setup message");
  for (const char* line : {" File VELDORIN.VLD was not found. Default screen and",
                           " colors are presently being used. Suggest you run ", " SETUPVLD.EXE .", ""}) {
    WriteText(line);
    NewLine();
  }
  WriteText(" Press any key...");
  ReadWholeKey();
  menu.configMissing = false;
  ReturnToMenu(snapshot);
}
