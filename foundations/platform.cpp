// The machine in use, installed once by the program's entry (or by a test).
#include "foundations/platform.h"

#include <cstdio>
#include <cstdlib>

namespace {
Platform* installedMachine = nullptr;
}

Platform& Machine() {
  if (installedMachine == nullptr) {
    std::fputs("internal error: no machine installed\n", stderr);
    std::abort();
  }
  return *installedMachine;
}

void InstallMachine(Platform* machine) { installedMachine = machine; }

void EndProgram(int exitCode, const std::string& finalText) {
  Machine().EndProgram(exitCode, finalText);
  std::abort();  // a machine's EndProgram never returns
}
