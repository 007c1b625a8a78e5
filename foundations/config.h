// VELDORIN.VLD, the configuration file: six lines (language letter, main colour, help colour,
// two titles, printer control string), CR LF unless the file has LF throughout. The menu
// program and the setup program each have a reader of their own; only the setup program
// writes it.
#pragma once

#include <string>
#include <string_view>

#include "foundations/dos.h"

// VELDORIN.VLD as the setup program read it: the format it is written back in, and the texts
// with their bytes, so that a title the user did not change is written back as it was.
struct ConfigAsRead {
  TextFormat format;
  FileText title1, title2, printerString;
};

struct MenuConfig {
  char language = 'E';
  int mainColor = 113;  // the menu keeps the low 8 bits, the setup program a signed 16-bit value
  int helpColor = 27;
  std::string title1 = "MAIN MENU";
  std::string title2;
  std::string printerString = "0,";
  ConfigAsRead asRead{};
};

inline constexpr std::string_view kConfigFileName = "VELDORIN.VLD";

// How an edition of the menu program reads the language: the bilingual edition keeps the
// file's letter (`forcedLanguage` 0); a single-language edition replaces it by its own.
struct MenuConfigRules {
  char forcedLanguage = 0;
  char defaultLanguage = 'E';
  std::string_view defaultTitle1 = "MAIN MENU";
};

// The menu program's reader. Gives true when the file could not be opened (the defaults are
// then in `config`): the configuration is missing. `stamp`, when given, gets the stamp of
// the bytes read (see FileStamp; "" when none were), so that no second read is needed to
// tell later whether another program changed the file.
bool LoadConfig(MenuConfig& config, const MenuConfigRules& rules, std::string* stamp = nullptr);
// What the setup program's reader found besides the values: whether there was a file at all (an
// empty one counts as none), and which colour lines (2 and 3) held no number, so that their
// colours start from the default and the setup program can say so.
struct SetupConfigReading {
  bool missing = false;
  bool mainColorNotANumber = false;
  bool helpColorNotANumber = false;
};
// The setup program's reader: every field but `language`, line by line (line 2 the main colour,
// line 3 the help colour, lines 4 to 6 the texts), so that an empty or bad line shifts nothing
// and the one program meant to mend the file can always open it. A colour line that holds no
// number, or is not there, gives the default colour. On a monochrome screen the colours become
// 7 and 112 whatever the file holds.
SetupConfigReading LoadSetupConfig(MenuConfig& config, bool monochrome);
// The six lines of an opened file as the setup program reads them, and the language letter of
// line 1 besides (CR when that line is empty): for telling one state of the file from another.
MenuConfig ReadConfigLines(TextFile& file);
// The fields a save of the setup program takes from its run; the others keep what the file
// holds at the moment of the save, which another program may have changed meanwhile. The
// language line is always the letter of the run.
struct ConfigFields {
  bool mainColor = true;
  bool helpColor = true;
  bool title1 = true;
  bool title2 = true;
  bool printerString = true;
};
// The fields of `config` that differ from `asLoaded`. `coloursChosen` tells whether the colours
// were chosen in this run: on a monochrome screen they are changed only then, since what the
// reader put there (7 and 112) is no choice of the user's.
ConfigFields ChangedConfigFields(const MenuConfig& config, const MenuConfig& asLoaded, bool monochrome,
                                 bool coloursChosen);
// Writes the six lines, replacing the file through a temporary file and a rename: the fields
// in `changed` from `config`, every other field as the file holds it now (read as the setup
// program reads it; the defaults when there is none). A title or printer string that still holds
// what was read gets the bytes it was read with; the line ends, the lines after the sixth and
// the text after a Ctrl-Z are those of the file replaced.
void SaveConfig(const MenuConfig& config, const ConfigFields& changed = {}, std::string_view waitNotice = {});
