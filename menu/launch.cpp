// Launching an entry. A drive or directory that does not exist is reported on the launch
// screen and nothing is run: one mistyped entry must not end the whole menu.
#include "menu/launch.h"

#include <string>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/screen_kit.h"
#include "menu/activity.h"
#include "menu/edition.h"
#include "menu/menu_state.h"

namespace {

constexpr size_t kPathMax = 70;

std::string Cut(std::string text, size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

void ReportUnreachableDirectory(int error, const std::string& target) {
  switch (error) {
    case kInvalidDrive:
      WriteText(EN_FR("Invalid drive - ", "Lecteur invalide - "));
      WriteText(target.substr(0, 2));
      break;
    case kAccessDenied:
      WriteText(EN_FR("Access denied - ", "Accès refusé - "_cp));
      WriteText(target);
      break;
    default:
      WriteText(EN_FR("Path not found - ", "Répertoire introuvable - "_cp));
      WriteText(target);
      break;
  }
  NewLine();
}

}  // namespace

void LaunchItem() {
  const ScreenSnapshot snapshot = SaveScreen();
  SetWindow(1, 1, 80, 25);
  ActiveAttribute() = 7;
  ClearWindow();

  const MenuItem& item = SlotOf(menu.currentLetter);
  const std::string drive(1, static_cast<char>(item.drive));
  const std::string programPath = Cut(drive + ":" + item.directory + "\\" + item.program, kPathMax);
  const std::string target = drive + ":" + item.directory;
  const std::string savedDirectory = CurrentDirectory(0, kPathMax);

  const int error = TryChangeDirectory(target);
  if (error == 0) {
    RunProgram(EnvironmentValue("COMSPEC"), " /C " + programPath);
    LogLaunch(item, programPath, ChildReturnCode());
  } else {
    ReportUnreachableDirectory(error, target);
    LogLaunch(item, programPath, -1);
  }
  ReturnPrompt();
  ChangeDirectory(savedDirectory);

  ActiveAttribute() = static_cast<uint8_t>(menu.config.mainColor);
  ActivateMenuWindow();
  RestoreScreen(snapshot);
}

void ReturnPrompt() {
  NewLine();
  Beep();
  ActiveAttribute() = 14;
  WriteText(EN_FR("Press any key to return to VELDORIN...", "Pressez une clé pour retourner à VELDORIN..."_cp));
  GetKey();
}
