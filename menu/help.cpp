// The text-file viewer and the F1 help window.
#include "menu/help.h"

#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/screen_kit.h"
#include "menu/dialogue.h"
#include "menu/edition.h"
#include "menu/menu_state.h"

namespace {
// Prints a text file line by line in the current window; the help dialogue wraps this between
// saving and restoring the screen.
constexpr size_t kHelpLineMax = 80;
}

void ShowTextFile(std::string_view name) {
  TextFile file;
  if (OpenForReading(file, name) != 0) {
    WriteText(EN_FR("File does not exist. Press a key..."_cp, "Ce fichier n'existe pas. Pressez une clé..."_cp));
    // Returns without waiting, although the message asks for a key: the caller reads it, as
    // ShowHelp does.
    return;
  }
  while (!AtEnd(file)) {
    WriteText(ReadLine(file, kHelpLineMax));
    NewLine();
  }
  CloseFile(file);
}

void ShowHelp() {
  const ScreenSnapshot snapshot = OpenMenuDialogue(10, 8, 70, 20, EN_FR("Help", "Aide"));
  ShowTextFile(EN_FR("HELP.VLD", "AIDE.VLD"));
  MoveCursor(20, 10);
  ReadWholeKey();
  ReturnToMenu(snapshot);
}
