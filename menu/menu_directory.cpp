// Going back to the menu's directory after a child program, or to what is left of it.
#include "menu/menu_directory.h"

#include "foundations/console.h"
#include "foundations/dos.h"
#include "menu/edition.h"
#include "menu/main_screen.h"
#include "menu/menu_state.h"

namespace {

// "C:\TMP\SUB" gives "C:\TMP", "C:\TMP" gives "C:\"; a root gives itself.
std::string ParentOf(const std::string& directory) {
  const size_t backslash = directory.rfind('\\');
  if (backslash == std::string::npos || backslash + 1 == directory.size()) return directory;
  return directory.substr(0, backslash == 2 ? 3 : backslash);
}

}  // namespace

bool ReturnToMenuDirectory(const std::string& menuDirectory) {
  const int error = TryChangeDirectory(menuDirectory);
  if (error == 0) return false;
  if (error == kInvalidDrive) ChangeDirectory(menuDirectory);  // the drive itself is gone: as DOS ends
  std::string parent = menuDirectory;
  for (std::string up = ParentOf(parent); up != parent; up = ParentOf(parent)) {
    parent = up;
    if (TryChangeDirectory(parent) == 0) break;
  }
  ChangeDirectory(parent);  // a drive whose root is gone ends the program, with the report
  WriteText(EN_FR("Directory ", "Le répertoire "_cp));
  WriteText(menuDirectory);
  WriteText(EN_FR(" no longer exists - menu now in ", " n'existe plus - menu maintenant dans "));
  WriteText(parent);
  NewLine();
  return true;
}

void ReloadMenuFiles() {
  LoadMenuConfig();
  RedrawMainScreen();
}
