// The entry of SETUPVLD: --help and --version before anything else, then the Linux machine,
// the drives and the command line, then the setup program itself. Wiring only.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/host/drives.h"
#include "foundations/host/host_platform.h"
#include "foundations/platform.h"
#include "setup/command_options.h"
#include "setup/setup_program.h"

namespace {

int Answer(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

std::string ProgramName(std::string_view argv0) {
  const size_t slash = argv0.rfind('/');
  if (slash != std::string_view::npos) argv0.remove_prefix(slash + 1);
  return std::string(argv0.empty() ? std::string_view("setupvld") : argv0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = ProgramName(argc > 0 ? argv[0] : "");
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  switch (ParseSetupCommand(arguments)) {
    case SetupAction::ShowHelp: return Answer(SetupHelpText(program));
    case SetupAction::ShowVersion: return Answer(SetupVersionText(program));
    case SetupAction::RunSetup: break;
  }

  host::StartDrivesFromEnvironment();
  RemoveLeftoverTemporaryFiles();
  SetCommandLine(arguments);
  std::string error;
  const std::unique_ptr<HostPlatform> machine = HostPlatform::Open(error);
  if (machine == nullptr) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 1;
  }
  InstallMachine(machine.get());
  ResetConsole();
  RunSetupProgram();
}
