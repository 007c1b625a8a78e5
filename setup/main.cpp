// The entry of SETUPVLD: the settings first, and under the lock the environment made clean
// before anything reads it; then -h, --help and --version, the help notice as text where there
// is no terminal to show it on, the refusal of a locked menu's setup, the Linux machine, the
// drives and the command line, then the setup program itself. Wiring only.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundations/dos.h"
#include "host/terminal.h"
#include "host/terminal_caps.h"
#include "hostfs/activity_log.h"
#include "hostfs/locked_environment.h"
#include "setup/command_options.h"
#include "setup/setup_program.h"
#include "start/program_settings.h"
#include "start/program_start.h"

namespace {

std::string LockedText(const std::string& program, const std::vector<std::string>& arguments) {
  if (!arguments.empty() && (arguments.front() == "F" || arguments.front() == "f")) {
    return program + " : ce menu est verrouillé, sa configuration ne peut être modifiée\n";
  }
  return program + ": this menu is locked; its setup cannot be changed\n";
}

}  // namespace

int main(int argc, char** argv) {
  const host::Settings settings = ReadProgramSettings();
  if (settings.locked) {
    host::KeepOnlyLockedEnvironment(settings.searchPath);
    ReadTerminfoFromSystemOnly();
  }
  const std::string program = ProgramName(argc > 0 ? argv[0] : "", "setupvld");
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const SetupCommand command = ParseSetupCommand(arguments);
  switch (command.action) {
    case SetupAction::ShowHelp: return Answer(stdout, SetupHelpText(program), 0);
    case SetupAction::ShowVersion: return Answer(stdout, SetupVersionText(program), 0);
    case SetupAction::ShowNotice:
      if (!StandardOutputIsTerminal()) return Answer(stdout, HelpNoticeText(), 0);
      break;
    case SetupAction::UsageError: {
      const std::string message = SetupUsageErrorText(program, command.offending);
      if (!StandardOutputIsTerminal()) return Answer(stderr, message + HelpNoticeText(), kSetupUsageExitCode);
      std::unique_ptr<HostPlatform> machine = StartHostMachine(program, arguments);
      if (machine == nullptr) return Answer(stderr, HelpNoticeText(), kSetupUsageExitCode);
      ShowHelpNotice();
      machine.reset();  // the terminal given back, the notice left on it
      return Answer(stderr, message, kSetupUsageExitCode);
    }
    case SetupAction::RunSetup: break;
  }

  // Before the terminal is taken: a log target that cannot be written is said in a line of its own.
  const std::vector<LogTargetProblem> problems = OpenActivityLog(settings.logTargets, SystemLogSocket());
  if (!problems.empty()) Answer(stderr, LogProblemsText(program, problems), 0);
  if (settings.locked) {
    LogActivity("refused", LogField("what", "setup"));
    return Answer(stderr, LockedText(program, arguments), 1);
  }
  host::ApplySettingsToEnvironment(settings);
  SetPlainTextEncoding(settings.textEncodingUtf8 ? TextEncoding::Utf8 : TextEncoding::Cp437);
  KeepReplacedVersions(settings.keepVersions);
  if (!StartDrivesAtWorkingDirectory(program, false)) return kNoDriveExitCode;
  const std::unique_ptr<HostPlatform> machine = StartHostMachine(program, arguments, {settings.terminalPalette, false});
  if (machine == nullptr) {
    // A terminal that cannot be used still gets the notice, as text.
    if (command.action == SetupAction::ShowNotice) return Answer(stdout, HelpNoticeText(), 0);
    return 1;
  }
  RemoveLeftoverTemporaryFiles();
  RunSetupProgram();
}
