// The entry of the menu program: the command line first (--help and --version touch nothing,
// --check reads the files without a terminal), then the Linux machine, the drives and the
// menu itself. Wiring only.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundations/host/drives.h"
#include "foundations/host/host_platform.h"
#include "foundations/host/program_start.h"
#include "menu/check_files.h"
#include "menu/command_options.h"
#include "menu/main_loop.h"
#include "menu/menu_state.h"

namespace {

// A login shell starts in the home directory, as every login shell does.
void EnterHomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home != nullptr && *home != '\0' && chdir(home) != 0) {
    Answer(stderr, std::string("veldorin: cannot change to the home directory ") + home + "\n", 1);
  }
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
    case MenuAction::CheckFiles: {
      host::StartDrivesFromEnvironment();
      std::string report;
      const int code = CheckMenuFiles(report);
      return Answer(stdout, report, code);
    }
    case MenuAction::RunMenu: break;
  }

  if (StartedAsLoginShell(argv0)) EnterHomeDirectory();
  const std::unique_ptr<HostPlatform> machine = StartHostMachine(program, arguments);
  if (machine == nullptr) return 1;
  ResetMenuState();
  RunMenuProgram();
}
