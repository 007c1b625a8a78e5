// Launching an entry. A drive or directory that does not exist, and a program that cannot be
// started, are reported on the launch screen: one mistyped entry must not end the whole menu,
// nor pass in silence.
#include "menu/launch.h"

#include <string>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/screen_kit.h"
#include "hostfs/activity_log.h"
#include "hostfs/drives.h"
#include "menu/activity.h"
#include "menu/dialogue.h"
#include "menu/edition.h"
#include "menu/menu_directory.h"
#include "menu/menu_state.h"

namespace {

// The program path a command processor of the host's own gets in its " /C" tail.
constexpr size_t kPathMax = 70;

std::string Cut(std::string text, size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

void SayAccessDenied(const std::string& what) {
  WriteText(EN_FR("Access denied - ", "Accès refusé - "_cp));
  WriteText(what);
}

void ReportUnreachableDirectory(int error, const std::string& target) {
  switch (error) {
    case kInvalidDrive:
      WriteText(EN_FR("Invalid drive - ", "Lecteur non valide - "));
      WriteText(target.substr(0, 2));
      break;
    case kAccessDenied: SayAccessDenied(target); break;
    default:
      WriteText(EN_FR("Path not found - ", "Chemin d'accès introuvable - "_cp));
      WriteText(target);
      break;
  }
  NewLine();
}

// What the command processor could not do, in the menu's language.
void ReportOutcome(const CommandOutcome& outcome) {
  switch (outcome.result) {
    case CommandResult::NotFound:
      WriteText(EN_FR("Bad command or file name", "Commande ou nom de fichier incorrect"));
      break;
    case CommandResult::AccessDenied:
    case CommandResult::NotRootsAlone: SayAccessDenied(outcome.program); break;
    case CommandResult::CannotStart:
      WriteText(EN_FR("Cannot be started - ", "Lancement impossible - "));
      WriteText(outcome.program);
      break;
    case CommandResult::ControlCharacter:
      WriteText(EN_FR("Not run: the program field holds a control character",
                      "Non lancé : le champ du programme contient un caractère de contrôle"_cp));
      break;
    case CommandResult::Ran: return;
  }
  NewLine();
}

// Our own command processor gets the directory and the program field apart, so that neither
// is cut nor split at a blank; one the host names gets the tail DOS gives it.
CommandOutcome RunEntry(const MenuItem& item, const std::string& target) {
  const std::string comspec = EnvironmentValue("COMSPEC");
  if (host::SameDosName(comspec, kCommandProcessorName)) return RunCommandIn(target, item.program);
  return RunProgram(comspec, " /C " + Cut(target + "\\" + item.program, kPathMax));
}

}  // namespace

void LaunchItem(uint8_t letter) {
  const ScreenSnapshot snapshot = SaveScreen();
  SetWindow(1, 1, 80, 25);
  ActiveAttribute() = 7;
  ClearWindow();

  const MenuItem& item = SlotOf(letter);
  const std::string target = std::string(1, static_cast<char>(item.drive)) + ":" + item.directory;
  const std::string savedDirectory = CurrentDirectory(0, kWholeDirectory);

  const int error = TryChangeDirectory(target);
  CommandOutcome outcome;
  if (error == 0) {
    outcome = RunEntry(item, target);
    ReportOutcome(outcome);
    if (outcome.result == CommandResult::NotRootsAlone) {
      LogRefusal("program", LogField("letter", std::string(1, static_cast<char>(item.letter))) +
                                LogField("program", outcome.program) + LogField("why", outcome.why));
    }
    LogLaunch(item, target + "\\" + item.program, outcome.result == CommandResult::Ran ? outcome.status : -1);
  } else {
    ReportUnreachableDirectory(error, target);
    LogLaunch(item, target + "\\" + item.program, -1);
  }
  const bool moved = ReturnToMenuDirectory(savedDirectory);
  ReturnPrompt(outcome);

  if (moved) {
    ActiveAttribute() = static_cast<uint8_t>(menu.config.mainColor);
    ReloadMenuFiles();
    return;
  }
  ReturnToMenu(snapshot);
}

namespace {

// How a program that ran ended, when it failed: its status, or the signal that ended it.
std::string HowItEnded(const CommandOutcome& outcome) {
  if (outcome.result != CommandResult::Ran) return "";  // the command processor said why itself
  if (!outcome.signal.empty()) {
    return std::string(EN_FR("The program was ended by signal ", "Le programme a été arrêté par le signal "_cp)) +
           outcome.signal + ".";
  }
  if (outcome.status == 0) return "";
  return std::string(EN_FR("The program ended with status ", "Le programme s'est terminé avec le code "_cp)) +
         std::to_string(outcome.status) + ".";
}

}  // namespace

void ReturnPrompt(const CommandOutcome& outcome) {
  NewLine();
  Beep();
  ActiveAttribute() = 14;
  if (const std::string ended = HowItEnded(outcome); menu.showExitStatus && !ended.empty()) {
    WriteText(ended);
    NewLine();
  }
  WriteText(EN_FR("Press any key to return to VELDORIN...", "Pressez une clé pour retourner à VELDORIN..."_cp));
  ReadWholeKey();
}
