// The base of the menu program's behaviour tests: the fake machine, a fresh temporary
// directory as drive C: and current directory, and a clean menu state.
#pragma once

#include <string>
#include <vector>

#include "hostfs/drives.h"
#include "menu/main_loop.h"
#include "menu/menu_state.h"
#include "tests/support/machine_test.h"
#include "tests/support/screen_dump.h"
#include "tests/support/temp_dir.h"

// One defined entry of an ARRAY.VLD fixture.
struct Entry {
  char letter;
  std::string definition, drive, directory, program;
};

// ARRAY.VLD with the given entries and every other slot blank, as SaveItems writes it.
inline std::string ArrayFile(const std::vector<Entry>& entries) {
  std::string bytes;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    Entry slot{letter, " ", " ", " ", " "};
    for (const Entry& entry : entries) {
      if (entry.letter == letter) slot = entry;
    }
    bytes += std::string(1, letter) + "\r\n" + slot.definition + "\r\n" + slot.drive + "\r\n" + slot.directory +
             "\r\n" + slot.program + "\r\n";
  }
  return bytes;
}

// Makes `other` the machine the menu runs on, from a clean console and menu state.
inline void UseMachine(FakeMachine& other) {
  InstallMachine(&other);
  ResetConsole();
  ResetMenuState();
}

class MenuTest : public MachineTest {
 protected:
  MenuTest() {
    host::ResetDrives();
    host::MapDrive('C', directory.Path());
    host::StartAtHostDirectory(directory.Path());
    ResetMenuState();
  }

  // A VELDORIN.VLD as the setup program writes it.
  void WriteConfig(char language = 'E', int mainColor = 113, int helpColor = 27,
                   const std::string& title1 = "MAIN MENU", const std::string& title2 = "",
                   const std::string& printerString = "0,") {
    directory.Write(home + "VELDORIN.VLD", std::string(1, language) + "\r\n" + std::to_string(mainColor) + "\r\n" +
                                               std::to_string(helpColor) + "\r\n" + title1 + "\r\n" + title2 + "\r\n" +
                                               printerString + "\r\n");
  }

  // Runs the whole menu program until it ends or the key script runs out.
  RunOutcome RunMenu() {
    return Run([] { RunMenuProgram(); });
  }

  // The main screen as the menu shows it with this configuration and no key pressed, drawn on
  // a machine of its own; the test's machine and a clean console are back afterwards.
  std::string QuietMainScreen() {
    FakeMachine quiet;
    UseMachine(quiet);
    quiet.After(1000);
    RunMenu();
    const std::string screen = ScreenText();
    UseMachine(machine);
    return screen;
  }

  TempDir directory;
  std::string home;  // the menu's current directory inside `directory` ("" or "sub/")
};
