// What the end-to-end tests of the programs share: the paths of the built programs, a start in
// a scratch directory of its own with C: at its default, and the colour numbers of the PC.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/scratch_directory.h"
#include "tests/e2e/terminal_session.h"

namespace e2e {

inline constexpr const char* kVeldorin = VLD_E2E_VELDORIN;
inline constexpr const char* kVeldorinFr = VLD_E2E_VELDORIN_FR;
inline constexpr const char* kVeldorinEn = VLD_E2E_VELDORIN_EN;
inline constexpr const char* kSetupvld = VLD_E2E_SETUPVLD;

// Whether the program is part of this build (its path is empty otherwise).
inline bool ProgramBuilt(const char* path) { return path[0] != '\0'; }

// The terminal's palette index of a PC colour: the PC counts blue as 1 and red as 4, the
// terminal the other way round, so bits 0 and 2 trade places.
constexpr int AnsiOfCga(int cga) {
  return (cga & ~5) | ((cga & 1) << 2) | ((cga & 4) >> 2);
}

inline Colour IndexedCga(int cga) { return Colour{ColourKind::Indexed, AnsiOfCga(cga)}; }

// VELDORIN.VLD with the given lines, each ended by CR LF.
inline std::string ConfigFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The file as the setup program writes it with its defaults, in English.
inline std::string DefaultConfigFile() {
  return ConfigFile({"E", "113", "27", "MAIN MENU", "", "0,"});
}

// Options for a program started in `directory`: the working directory is the scratch
// directory, C: is the host's root, nothing reaches a real printer, colours are on.
inline SessionOptions ProgramOptions(const ScratchDirectory& directory, const std::string& program,
                                     std::vector<std::string> arguments = {}) {
  SessionOptions options;
  options.argv.push_back(program);
  for (std::string& word : arguments) options.argv.push_back(std::move(word));
  options.workingDirectory = directory.Path();
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    options.unsetEnvironment.push_back(std::string("VELDORIN_DRIVE_") + drive);
  }
  options.unsetEnvironment.push_back("NO_COLOR");
  options.setEnvironment["VELDORIN_LPT1"] = (directory.Path() / "printer.out").string();
  return options;
}

}  // namespace e2e
