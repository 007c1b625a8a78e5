// What the end-to-end tests of the programs share: the paths of the built programs, a start in
// a scratch directory of its own with C: at its default, and the colour numbers of the PC.
#pragma once

#include <glob.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/terminal_session.h"
#include "tests/support/temp_dir.h"

namespace e2e {

inline constexpr const char* kVeldorin = VLD_E2E_VELDORIN;
inline constexpr const char* kVeldorinFr = VLD_E2E_VELDORIN_FR;
inline constexpr const char* kVeldorinEn = VLD_E2E_VELDORIN_EN;
inline constexpr const char* kSetupvld = VLD_E2E_SETUPVLD;

// The terminal's palette index of a PC colour: the PC counts blue as 1 and red as 4, the
// terminal the other way round, so bits 0 and 2 trade places.
constexpr int AnsiOfCga(int cga) { return (cga & ~5) | ((cga & 1) << 2) | ((cga & 4) >> 2); }

inline Colour IndexedCga(int cga) { return Colour{ColourKind::Indexed, AnsiOfCga(cga)}; }

// What a 256-colour terminal (the tests' xterm-256color) is sent for each PC colour, in CGA
// order: the fixed entries of its table nearest the PC's colours, never its own 0 to 15.
inline constexpr int kPcColourEntries[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
inline Colour PcColour(int cga) { return Colour{ColourKind::Indexed, kPcColourEntries[cga & 15]}; }

// VELDORIN.VLD with the given lines, each ended by CR LF.
inline std::string ConfigFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The file as the setup program writes it with its defaults, in English.
inline std::string DefaultConfigFile() { return ConfigFile({"E", "113", "27", "MAIN MENU", "", "0,"}); }

// Debian's libfaketime, wherever the architecture puts it; empty when it is not installed.
inline std::string FaketimeLibrary() {
  for (const char* pattern : {"/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
                              "/usr/local/lib/faketime/libfaketime.so.1"}) {
    glob_t found{};
    std::string path;
    if (glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0) path = found.gl_pathv[0];
    globfree(&found);
    if (!path.empty()) return path;
  }
  return "";
}

// The programs' clock stands still at Monday 2 March 2026, 10:05 (UTC), so that no screen a
// test compares depends on the wall clock's minute. Waits and timeouts keep the real
// monotonic clock, and file times stay the real ones.
inline bool ClockHeld() { return !FaketimeLibrary().empty(); }
inline std::tm HeldClock() {
  std::tm held{};
  held.tm_year = 2026 - 1900;
  held.tm_mon = 2;
  held.tm_mday = 2;
  held.tm_wday = 1;
  held.tm_hour = 10;
  held.tm_min = 5;
  return held;
}

inline void HoldTheClock(SessionOptions& options) {
  const std::string library = FaketimeLibrary();
  if (library.empty()) return;
  options.setEnvironment["LD_PRELOAD"] = library;
  options.setEnvironment["FAKETIME"] = "2026-03-02 10:05:00";
  options.setEnvironment["TZ"] = "UTC0";
  options.setEnvironment["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
  options.setEnvironment["NO_FAKE_STAT"] = "1";
  // A sanitizer build would otherwise refuse a library loaded before it; the options the
  // test run set stay.
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  const std::string given =
      sanitizerOptions != nullptr && *sanitizerOptions != '\0' ? std::string(sanitizerOptions) + ":" : "";
  options.setEnvironment["ASAN_OPTIONS"] = given + "verify_asan_link_order=0";
}

// Options for a program started in `directory`: the working directory is the scratch
// directory, C: is the host's root, nothing reaches a real printer, colours are on (the PC's,
// through the 256-colour table), no settings file of the user's is read, and the clock is held still.
inline SessionOptions ProgramOptions(const TempDir& directory, const std::string& program,
                                     std::vector<std::string> arguments = {}) {
  SessionOptions options;
  options.argv.push_back(program);
  for (std::string& word : arguments) options.argv.push_back(std::move(word));
  options.workingDirectory = directory.Path();
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    options.unsetEnvironment.push_back(std::string("VELDORIN_DRIVE_") + drive);
  }
  options.unsetEnvironment.push_back("NO_COLOR");
  // No settings file of the user running the tests: the menu's own directory is the scratch one.
  options.setEnvironment["XDG_CONFIG_HOME"] = directory.PathOf(".config");
  options.unsetEnvironment.push_back("COLORTERM");  // palette colours unless a test asks for direct ones
  options.setEnvironment["VELDORIN_LPT1"] = directory.PathOf("printer.out");
  HoldTheClock(options);
  return options;
}

// One entry of ARRAY.VLD, its texts as the file holds them (code page 437 bytes).
struct ArrayEntry {
  char letter;
  std::string definition;
  char drive;
  std::string directory;
  std::string program;
};

// ARRAY.VLD as the menu writes it: five CR LF lines for each letter from A to Z, the given
// entries in their slots and every other slot blank (" ", a blank drive, " ", " ").
inline std::string ArrayFile(const std::vector<ArrayEntry>& entries) {
  std::string text;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    ArrayEntry slot{letter, " ", ' ', " ", " "};
    for (const ArrayEntry& entry : entries) {
      if (entry.letter == letter) slot = entry;
    }
    text += std::string(1, slot.letter) + "\r\n" + slot.definition + "\r\n" + std::string(1, slot.drive) + "\r\n" +
            slot.directory + "\r\n" + slot.program + "\r\n";
  }
  return text;
}

// What the menu program's main screen shows, leaving out the clock (it may have moved on
// between two looks): every row's text, and every cell's colours as palette indices.
struct ScreenLook {
  std::string text;
  std::string colours;
  bool operator==(const ScreenLook&) const = default;
};

inline ScreenLook LookBesidesClock(const TerminalSession& session) {
  ScreenLook look;
  for (int row = 1; row <= session.Rows(); ++row) {
    for (int column = 1; column <= session.Columns(); ++column) {
      // Columns 61 to 74 of the prompt row hold the English or the French clock.
      const bool clock = row == 21 && column >= 61 && column <= 74;
      const Cell cell = session.CellAt(row, column);
      look.text += clock ? "#" : cell.text;
      look.colours +=
          clock ? "#" : std::to_string(cell.foreground.index) + "/" + std::to_string(cell.background.index) + " ";
    }
    look.text += "\n";
    look.colours += "\n";
  }
  return look;
}

// Until the main screen's prompt row and key row stand and the output has settled.
inline bool WaitForMainScreen(TerminalSession& session, const std::string& prompt = "   Your choice <A - Z> : ") {
  return session.WaitForTextAt(21, 3, prompt) && session.WaitForTextAt(23, 3, "   F1-") && session.WaitForQuiet();
}

}  // namespace e2e
