// The entry of SETUPVLD: --help and --version before anything else, then the settings (a
// locked menu's setup is not to be changed), the Linux machine, the drives and the command
// line, then the setup program itself. Wiring only.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundations/host/activity_log.h"
#include "foundations/host/program_settings.h"
#include "foundations/host/program_start.h"
#include "setup/command_options.h"
#include "setup/setup_program.h"

namespace {

std::string LockedText(const std::string& program, const std::vector<std::string>& arguments) {
  if (!arguments.empty() && (arguments.front() == "F" || arguments.front() == "f")) {
    return program + " : ce menu est verrouillé, sa configuration ne peut être modifiée\n";
  }
  return program + ": this menu is locked; its setup cannot be changed\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = ProgramName(argc > 0 ? argv[0] : "", "setupvld");
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  switch (ParseSetupCommand(arguments)) {
    case SetupAction::ShowHelp: return Answer(stdout, SetupHelpText(program), 0);
    case SetupAction::ShowVersion: return Answer(stdout, SetupVersionText(program), 0);
    case SetupAction::RunSetup: break;
  }

  const host::Settings settings = ReadProgramSettings();
  OpenActivityLog(settings.log);
  if (settings.locked) {
    LogActivity("refused", LogField("what", "setup"));
    return Answer(stderr, LockedText(program, arguments), 1);
  }
  host::ApplySettingsToEnvironment(settings);

  const std::unique_ptr<HostPlatform> machine = StartHostMachine(program, arguments);
  if (machine == nullptr) return 1;
  RunSetupProgram();
}
