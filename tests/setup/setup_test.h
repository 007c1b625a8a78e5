// The base of the setup program's tests: a fresh setup state, a temporary directory as the
// current drive and directory (where VELDORIN.VLD lies), and ways to run the whole program
// or one dialogue on the fake machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "setup/setup_program.h"
#include "setup/setup_state.h"
#include "tests/support/drive_test.h"

class SetupTest : public DriveTest {
 protected:
  SetupTest() { ResetSetupState(); }

  // The adapter is read when the console starts, so the console starts again.
  void UseMonochromeScreen() {
    machine.SetMonochrome(true);
    ResetConsole();
  }

  RunOutcome RunSetup(const std::vector<std::string>& arguments) {
    SetCommandLine(arguments);
    return Run([] { RunSetupProgram(); });
  }

  // Runs one dialogue in the given language, as the setup menu calls it.
  RunOutcome RunDialogue(char language, void (*dialogue)()) {
    setup.config.language = language;
    return Run(dialogue);
  }

  std::string ConfigFile() const { return dir.Read("VELDORIN.VLD"); }
};

// The six lines of VELDORIN.VLD as the setup program writes them.
inline std::string ConfigBytes(std::string_view language, std::string_view mainColor, std::string_view helpColor,
                               std::string_view title1, std::string_view title2, std::string_view printerString) {
  std::string bytes;
  for (const std::string_view line : {language, mainColor, helpColor, title1, title2, printerString}) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}
