// The entry of the menu program: the Linux machine, the drives and the command line, then the
// menu itself. Wiring only.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/host/drives.h"
#include "foundations/host/host_platform.h"
#include "foundations/platform.h"
#include "menu/main_loop.h"
#include "menu/menu_state.h"

int main(int argc, char** argv) {
  host::StartDrivesFromEnvironment();
  RemoveLeftoverTemporaryFiles();
  SetCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  std::string error;
  const std::unique_ptr<HostPlatform> machine = HostPlatform::Open(error);
  if (machine == nullptr) {
    std::fprintf(stderr, "veldorin: %s\n", error.c_str());
    return 1;
  }
  InstallMachine(machine.get());
  ResetConsole();
  ResetMenuState();
  RunMenuProgram();
}
