// The program-wide state of the menu program: its configuration, its table of 26 entries and
// the few flags its main loop and dialogues share. One struct, so that a test starts clean.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundations/config.h"
#include "foundations/dos.h"

// The lines of an entry as they were read from ARRAY.VLD: a save writes each field that still
// holds what was read with the bytes it was read with.
struct MenuItemAsRead {
  FileText letter, definition, drive, directory, program;
};

struct MenuItem {
  uint8_t letter = ' ';
  std::string definition = " ";  // " " marks a blank slot
  uint8_t drive = ' ';
  std::string directory = " ";  // from the root, with a leading backslash; "" is the root
  std::string program = " ";
  MenuItemAsRead asRead{};
};

inline constexpr size_t kDefinitionMax = 30;
inline constexpr size_t kDirectoryMax = 40;
inline constexpr size_t kProgramMax = 25;

using ItemTable = std::array<MenuItem, 26>;

struct MenuState {
  MenuConfig config;
  ItemTable items;
  TextFormat itemFileFormat;  // the format ARRAY.VLD was last read in, and is written back in
  // The entries of ARRAY.VLD as this menu last read or wrote them: what its dialogues saw, by
  // which a save finds again the entries they changed in the file as it is then.
  ItemTable itemsAsRead;
  // The stamps of ARRAY.VLD and VELDORIN.VLD as the screen shows them (FileStamp: made of the
  // files' bytes), so that the main screen can show another program's change.
  std::string itemFileStamp;
  std::string configFileStamp;
  bool configMissing = false;
  bool quitRequested = false;
  uint8_t clockMinute = 0;  // kNoClockMinute: the clock is drawn at the next look
  uint8_t idleDeadline = 0;
  bool locked = false;         // a kiosk or login menu: nothing may change the entries or leave the menu
  int idleLogoutMinutes = 0;   // a kiosk's: the menu ends after so long without a key (0: never)
  bool showExitStatus = true;  // a line above the return prompt says how a program that failed ended
};

extern MenuState menu;

// A minute the clock never shows: the next ShowClock draws it, whatever the minute.
inline constexpr uint8_t kNoClockMinute = 255;

// A fresh state: blank slots, default configuration, flags as at start.
void ResetMenuState();

// The slot of a letter 'A' to 'Z'.
MenuItem& SlotOf(uint8_t letter);
bool IsBlankSlot(const MenuItem& item);
MenuItem BlankItem(uint8_t letter);
// The same entry: every field a file holds is equal.
bool SameEntry(const MenuItem& a, const MenuItem& b);
// The same four fields (definition, drive, directory, program), whatever the letter: how an
// entry is known again after another menu moved it.
bool SameFields(const MenuItem& a, const MenuItem& b);

// The window the main loop and every dialogue return to: absolute 2,2 to 79,24.
void ActivateMenuWindow();
