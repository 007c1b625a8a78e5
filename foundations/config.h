// VELDORIN.VLD, the configuration file: six CR LF lines (language letter, main colour, help
// colour, two titles, printer control string). The menu program and the setup program each
// have a reader of their own; only the setup program writes it.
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
// then in `config`): the configuration is missing.
bool LoadConfig(MenuConfig& config, const MenuConfigRules& rules);
// The setup program's reader: every field but `language`; on a monochrome screen the colours
// become 7 and 112 whatever the file holds.
void LoadSetupConfig(MenuConfig& config, bool monochrome);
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
// The fields of `config` that differ from `asLoaded`; on a monochrome screen the colours too,
// which every save there writes whatever the user did.
ConfigFields ChangedConfigFields(const MenuConfig& config, const MenuConfig& asLoaded, bool monochrome);
// Writes the six lines, replacing the file through a temporary file and a rename: the fields
// in `changed` from `config`, every other field as the file holds it now (read as the setup
// program reads it; the defaults when there is none). A title or printer string that still holds
// what was read gets the bytes it was read with.
void SaveConfig(const MenuConfig& config, const ConfigFields& changed = {}, std::string_view waitNotice = {});
