// The entry of the menu program: the settings first, and under the lock the environment made
// clean before anything reads it (the locale, iconv and terminfo among them); then the command
// line (--help and --version touch nothing, -c runs a command and nothing else, --check and
// --versions read the files without a terminal, --restore puts a version back without one),
// the menu's directory, the log, the Linux machine, the drives and the menu itself. Wiring only.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "host/child.h"
#include "host/command_line_machine.h"
#include "host/host_platform.h"
#include "host/terminal_caps.h"
#include "hostfs/activity_log.h"
#include "hostfs/host_paths.h"
#include "hostfs/locked_environment.h"
#include "hostfs/user_account.h"
#include "menu/activity.h"
#include "menu/check_files.h"
#include "menu/check_settings.h"
#include "menu/command_options.h"
#include "menu/file_versions.h"
#include "menu/main_loop.h"
#include "menu/menu_state.h"
#include "start/program_settings.h"
#include "start/program_start.h"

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
    Answer(stderr, program + ": cannot change to the menu directory " + directory + ": " + std::strerror(error) + "\n",
           1);
    if (fromCommandLine) return false;
  }
  if (loginShell) EnterHomeDirectory();
  return true;
}

// The log's targets opened, each one that cannot be written said on standard error: before
// the terminal is taken, so that the line stays readable.
void OpenLog(const std::string& program, const host::Settings& settings) {
  const std::vector<LogTargetProblem> problems = OpenActivityLog(settings.logTargets, SystemLogSocket());
  if (!problems.empty()) Answer(stderr, LogProblemsText(program, problems), 0);
}

// How the run began, for its start line: from sshd (which always sets SSH_CONNECTION), as a
// login shell, or otherwise.
std::string HowStarted(bool loginShell) {
  if (const char* connection = std::getenv("SSH_CONNECTION"); connection != nullptr && *connection != '\0') {
    return "sshd";
  }
  return loginShell ? "login" : "other";
}

// The start line's fields, kept for the moment after the first frame when they are logged.
std::string startFields;
// What the first frame need not wait for: the start line, and the temporary files and lock files
// a killed program left in the menu's directory (no save can come before a key).
void AfterTheFirstFrame() {
  LogSessionStart(startFields);
  RemoveLeftoverTemporaryFiles();
}

// A refusal before the menu runs: its start, the refusal and its end, and one line on standard
// error.
int RefuseBeforeTheMenu(const std::string& fields, const std::string& refusal, const std::string& answer) {
  LogSessionStart(fields);
  LogActivity("refused", refusal);
  LogSessionEnd("refused");
  return Answer(stderr, answer, 1);
}

// -c COMMAND, as sshd and scp give it to a login shell: /bin/sh runs it in our place, with our
// standard streams, so its exit status is ours, and no end line follows its start line. No
// terminal and no file of the menu is touched.
int RunShellCommand(const std::string& program, const MenuCommand& command, const host::Settings& settings,
                    const std::string& fields) {
  OpenLog(program, settings);
  const std::string startWith = fields + LogField("command", command.shellWords.front());
  if (settings.locked) {
    return RefuseBeforeTheMenu(startWith, LogField("what", "-c") + LogField("command", command.shellWords.front()),
                               MenuLockedCommandText(program));
  }
  LogSessionStart(startWith);
  const int error = ReplaceWithShellCommand(command.shellWords);
  return Answer(stderr, program + ": cannot run /bin/sh: " + std::strerror(error) + "\n", 127);
}

// The menu's directory of a task of the command line (the one it names, else the settings'),
// entered with the drives as the menu would enter it: 0, or the exit code of a failure, which
// has been said.
int EnterDirectoryOfTask(const std::string& program, const MenuCommand& command, host::Settings& settings) {
  if (!command.directory.empty()) settings.menuDirectory = command.directory;
  host::ApplySettingsToEnvironment(settings);
  if (!EnterMenuDirectory(program, settings.menuDirectory, !command.directory.empty(), false)) return kUsageExitCode;
  if (!StartDrivesAtWorkingDirectory(program, false)) return kNoDriveExitCode;
  return 0;
}

// --check, for the user running it or, asked by root, for another user.
int CheckMenu(const std::string& program, const MenuCommand& command, host::Settings settings) {
  std::optional<host::Account> other;
  if (!command.checkUser.empty()) {
    if (!host::RunsAsRoot()) return Answer(stderr, MenuOtherUserNeedsRootText(program), 1);
    other = host::AccountNamed(command.checkUser);
    if (!other) return Answer(stderr, MenuNoSuchUserText(program, command.checkUser), 1);
    settings = ReadProgramSettingsOf(*other);
  }
  LockCommandProcessor(settings.locked);
  if (const int failed = EnterDirectoryOfTask(program, command, settings); failed != 0) return failed;
  std::string report;
  const std::vector<LogTargetProblem> logProblems =
      other ? CheckLogTargetsAs(*other, settings.logTargets, SystemLogSocket())
            : CheckLogTargets(settings.logTargets, SystemLogSocket());
  bool settingsSound = true;
  for (const FileFinding& finding : CheckSettings(settings, logProblems)) {
    report += FindingLine(finding) + "\n";
    settingsSound = settingsSound && !finding.problem;
  }
  std::string filesReport;
  const int code = CheckMenuFiles(filesReport);
  return Answer(stdout, report + filesReport, settingsSound ? code : 1);
}

// --versions: the earlier versions kept in the menu's directory, newest first.
int ListFileVersions(const std::string& program, const MenuCommand& command, host::Settings settings) {
  if (const int failed = EnterDirectoryOfTask(program, command, settings); failed != 0) return failed;
  const std::string text = VersionsText();
  if (text.empty() && settings.keepVersions == 0) Answer(stderr, MenuNoVersionsKeptText(program), 0);
  return Answer(stdout, text, 0);
}

// --restore ID: refused in a locked menu, as -c is; otherwise the version put back through the
// save lock, on a machine without a screen.
int RestoreFileVersion(const std::string& program, const MenuCommand& command, host::Settings settings,
                       const std::string& fields) {
  OpenLog(program, settings);
  if (settings.locked) {
    return RefuseBeforeTheMenu(fields, LogField("what", "restore") + LogField("version", command.versionId),
                               MenuLockedRestoreText(program));
  }
  if (const int failed = EnterDirectoryOfTask(program, command, settings); failed != 0) return failed;
  CommandLineMachine machine;
  InstallMachine(&machine);
  ResetConsole();
  RemoveLeftoverTemporaryFiles();
  const RestoreOutcome outcome = RestoreVersion(program, command.versionId, settings.keepVersions);
  if (!outcome.error.empty()) return Answer(stderr, outcome.error, outcome.exitCode);
  return Answer(stdout, outcome.out, outcome.exitCode);
}

}  // namespace

int main(int argc, char** argv) {
  host::Settings settings = ReadProgramSettings();
  const char* term = std::getenv("TERM");
  const std::string startTerm = term != nullptr ? term : "";
  if (settings.locked) {
    host::KeepOnlyLockedEnvironment(settings.searchPath);
    ReadTerminfoFromSystemOnly();
  }

  const std::string argv0 = argc > 0 ? argv[0] : "veldorin";
  const std::string program = ProgramName(argv0, "veldorin");
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const MenuCommand command = ParseMenuCommand(arguments);
  const bool loginShell = StartedAsLoginShell(argv0) || command.login;
  startFields = MenuStartFields(HowStarted(loginShell), startTerm);
  switch (command.action) {
    case MenuAction::ShowHelp: return Answer(stdout, MenuHelpText(program), 0);
    case MenuAction::ShowVersion: return Answer(stdout, MenuVersionText(program), 0);
    case MenuAction::UsageError: return Answer(stderr, MenuUsageErrorText(program, command), kUsageExitCode);
    case MenuAction::RunCommand: return RunShellCommand(program, command, settings, startFields);
    case MenuAction::CheckFiles: return CheckMenu(program, command, settings);
    case MenuAction::ListVersions: return ListFileVersions(program, command, settings);
    case MenuAction::RestoreVersion: return RestoreFileVersion(program, command, settings, startFields);
    case MenuAction::RunMenu: break;
  }

  if (!command.directory.empty()) {
    if (settings.locked) {
      OpenLog(program, settings);
      return RefuseBeforeTheMenu(startFields, LogField("what", "directory") + LogField("directory", command.directory),
                                 MenuLockedDirectoryText(program));
    }
    settings.menuDirectory = command.directory;
  }
  host::ApplySettingsToEnvironment(settings);
  if (!EnterMenuDirectory(program, settings.menuDirectory, !command.directory.empty(), loginShell)) {
    return kUsageExitCode;
  }
  if (!StartDrivesAtWorkingDirectory(program, loginShell)) return kNoDriveExitCode;

  OpenLog(program, settings);
  const std::unique_ptr<HostPlatform> machine =
      StartHostMachine(program, arguments, {settings.terminalPalette, settings.metaDigits});
  if (machine == nullptr) return 1;
  ResetMenuState();
  menu.locked = settings.locked;
  menu.idleLogoutMinutes = settings.idleLogoutMinutes;
  menu.showExitStatus = settings.showExitStatus;
  SetPlainTextEncoding(settings.textEncodingUtf8 ? TextEncoding::Utf8 : TextEncoding::Cp437);
  KeepReplacedVersions(settings.keepVersions);
  AfterFirstFrame(AfterTheFirstFrame);
  RunMenuProgram();
}
