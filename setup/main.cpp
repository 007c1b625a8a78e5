// The entry of SETUPVLD: --help and --version before anything else, then the Linux machine,
// the drives and the command line, then the setup program itself. Wiring only.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundations/host/program_start.h"
#include "setup/command_options.h"
#include "setup/setup_program.h"

int main(int argc, char** argv) {
  const std::string program = ProgramName(argc > 0 ? argv[0] : "", "setupvld");
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  switch (ParseSetupCommand(arguments)) {
    case SetupAction::ShowHelp: return Answer(stdout, SetupHelpText(program), 0);
    case SetupAction::ShowVersion: return Answer(stdout, SetupVersionText(program), 0);
    case SetupAction::RunSetup: break;
  }

  if (!StartDrivesAtWorkingDirectory(program, false)) return kNoDriveExitCode;
  const std::unique_ptr<HostPlatform> machine = StartHostMachine(program, arguments);
  if (machine == nullptr) return 1;
  RunSetupProgram();
}
