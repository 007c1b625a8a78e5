// The entry of the menu program: the command line first (--help and --version touch nothing,
// -c runs a command and nothing else, --check reads the files without a terminal), then the
// settings, the menu's directory, the Linux machine, the drives and the menu itself. Wiring only.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundations/host/child.h"
#include "foundations/host/host_platform.h"
#include "foundations/host/program_settings.h"
#include "foundations/host/program_start.h"
#include "foundations/hostfs/activity_log.h"
#include "foundations/hostfs/host_paths.h"
#include "foundations/hostfs/user_account.h"
#include "menu/check_files.h"
#include "menu/check_settings.h"
#include "menu/command_options.h"
#include "menu/main_loop.h"
#include "menu/menu_state.h"

namespace {

// A login shell starts in the home directory, as every login shell does.
void EnterHomeDirectory() {
  const std::string home = host::HomeDirectory();
  if (!home.empty() && host::ChangeWorkingDirectory(home) != 0) {
    Answer(stderr, "veldorin: cannot change to the home directory " + home + "\n", 1);
  }
}

// The menu's directory: the command line's, else the settings', else (for a login shell) the
// home directory. A directory named on the command line that cannot be entered ends the
// program; one from the settings does not keep anyone from a menu.
bool EnterMenuDirectory(const std::string& program, const std::string& directory, bool fromCommandLine,
                        bool loginShell) {
  if (!directory.empty()) {
    const int error = host::ChangeWorkingDirectory(directory);
    if (error == 0) return true;
    Answer(stderr, program + ": cannot change to the menu directory " + directory + ": " + std::strerror(error) + "\n", 1);
    if (fromCommandLine) return false;
  }
  if (loginShell) EnterHomeDirectory();
  return true;
}

// -c COMMAND, as sshd and scp give it to a login shell: /bin/sh runs it in our place, with our
// standard streams, so its exit status is ours. No terminal and no file of the menu is touched.
int RunShellCommand(const std::string& program, const MenuCommand& command, const host::Settings& settings) {
  OpenActivityLog(settings.log);
  if (settings.locked) {
    LogActivity("refused", LogField("what", "-c") + LogField("command", command.shellWords.front()));
    return Answer(stderr, MenuLockedCommandText(program), 1);
  }
  LogActivity("command", LogField("command", command.shellWords.front()));
  const int error = ReplaceWithShellCommand(command.shellWords);
  return Answer(stderr, program + ": cannot run /bin/sh: " + std::strerror(error) + "\n", 127);
}

int CheckMenu(const host::Settings& settings) {
  std::string report;
  for (const FileFinding& finding : CheckSettings(settings)) report += FindingLine(finding) + "\n";
  const bool settingsSound = report.empty();
  std::string filesReport;
  const int code = CheckMenuFiles(filesReport);
  return Answer(stdout, report + filesReport, settingsSound ? code : 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string argv0 = argc > 0 ? argv[0] : "veldorin";
  const std::string program = ProgramName(argv0, "veldorin");
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const MenuCommand command = ParseMenuCommand(arguments);
  switch (command.action) {
    case MenuAction::ShowHelp: return Answer(stdout, MenuHelpText(program), 0);
    case MenuAction::ShowVersion: return Answer(stdout, MenuVersionText(program), 0);
    case MenuAction::UsageError: return Answer(stderr, MenuUsageErrorText(program, command.offending), kUsageExitCode);
    case MenuAction::RunCommand: return RunShellCommand(program, command, ReadProgramSettings());
    case MenuAction::CheckFiles:
    case MenuAction::RunMenu: break;
  }

  const host::Settings settings = ReadProgramSettings(command.directory);
  const bool check = command.action == MenuAction::CheckFiles;
  if (settings.locked && !command.directory.empty() && !check) {
    OpenActivityLog(settings.log);
    LogActivity("refused", LogField("what", "directory") + LogField("directory", command.directory));
    return Answer(stderr, MenuLockedDirectoryText(program), 1);
  }
  host::ApplySettingsToEnvironment(settings);
  const bool loginShell = StartedAsLoginShell(argv0) && !check;
  if (!EnterMenuDirectory(program, settings.menuDirectory, !command.directory.empty(), loginShell)) {
    return kUsageExitCode;
  }
  if (!StartDrivesAtWorkingDirectory(program, loginShell)) return kNoDriveExitCode;
  if (check) return CheckMenu(settings);

  OpenActivityLog(settings.log);
  const std::unique_ptr<HostPlatform> machine =
      StartHostMachine(program, arguments, {settings.terminalPalette, settings.metaDigits});
  if (machine == nullptr) return 1;
  ResetMenuState();
  menu.locked = settings.locked;
  menu.showExitStatus = settings.showExitStatus;
  RunMenuProgram();
}
