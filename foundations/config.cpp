// VELDORIN.VLD: the menu program's reader, the setup program's reader and the setup
// program's writer. The two readers differ on purpose: the menu keeps the low 8 bits of the
// colours and 80 characters of each title, the setup program 16-bit colours and whole titles.
#include "foundations/config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundations/dos.h"
#include "foundations/numbers.h"

namespace {

// Moves settings between the configuration file and a MenuConfig, in a fixed line order that both
// readers and the writer share. The menu side lets its edition's rules override the language. The
// setup side keeps what was read from disk beside the texts; ChangedConfigFields tells which
// values differ from the loaded ones, and SaveConfig rereads the file and lays those over it.
// LoadSetupConfig leaves `language` alone, so the caller must set it before a save.
constexpr size_t kMenuTitleLength = 80;
constexpr size_t kSetupTextLength = 255;
constexpr size_t kPrinterStringLength = 255;

constexpr int kMonochromeMainColor = 7;
constexpr int kMonochromeHelpColor = 112;

constexpr int kDefaultMainColor = 113;
constexpr int kDefaultHelpColor = 27;

void SetCommonDefaults(MenuConfig& config) {
  config.mainColor = kDefaultMainColor;
  config.helpColor = kDefaultHelpColor;
  config.title1 = "MAIN MENU";
  config.title2.clear();
  config.printerString = "0,";
  config.asRead = ConfigAsRead{};
  config.asRead.format.encoding = PlainTextEncoding();  // what a new file is made in
}

// A colour line, or its default where the file has ended before it: a file cut short must not
// give black on black.
long ColourOrDefault(TextFile& file, int defaultColour) {
  const long colour = AtEnd(file) ? defaultColour : ReadNumber(file);
  SkipLine(file);
  return colour;
}

// An empty file is no configuration: it reads as a missing one.
bool OpenWithText(TextFile& file) {
  if (OpenForReading(file, kConfigFileName) != 0) return false;
  if (!AtEnd(file)) return true;
  CloseFile(file);
  return false;
}

// A colour line as the setup program reads it: the number of its first word (blanks before it
// passed over, the rest of the line skipped), kept to 16 bits; no value when the line holds
// no number. The line is taken whole either way, so that the next line is the next field.
std::optional<int> ReadSetupColour(TextFile& file) {
  const std::string line = ReadLine(file, kSetupTextLength);
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  const size_t end = line.find_first_of(" \t", start);
  const std::optional<long> number = ParseDosNumber(std::string_view(line).substr(start, end - start));
  if (!number) return std::nullopt;
  return static_cast<int16_t>(*number & 0xFFFF);
}

// The setup program's reading of an opened file from line 2 on: every field but the language,
// each text with the bytes it was read with.
SetupConfigReading ReadFieldsAfterLanguage(TextFile& file, MenuConfig& config) {
  SetupConfigReading reading;
  const bool mainColorThere = !AtEnd(file);
  const std::optional<int> mainColor = ReadSetupColour(file);
  const bool helpColorThere = !AtEnd(file);
  const std::optional<int> helpColor = ReadSetupColour(file);
  config.mainColor = mainColor.value_or(kDefaultMainColor);
  config.helpColor = helpColor.value_or(kDefaultHelpColor);
  reading.mainColorNotANumber = mainColorThere && !mainColor;
  reading.helpColorNotANumber = helpColorThere && !helpColor;
  config.asRead.format = file.format;
  config.asRead.title1 = ReadFileText(file, kSetupTextLength);
  config.asRead.title2 = ReadFileText(file, kSetupTextLength);
  config.asRead.printerString = ReadFileText(file, kPrinterStringLength);
  config.title1 = config.asRead.title1.text;
  config.title2 = config.asRead.title2.text;
  config.printerString = config.asRead.printerString.text;
  return reading;
}

SetupConfigReading ReadSetupFields(TextFile& file, MenuConfig& config) {
  SkipLine(file);
  return ReadFieldsAfterLanguage(file, config);
}

}  // namespace

MenuConfig ReadConfigLines(TextFile& file) {
  MenuConfig config;
  SetCommonDefaults(config);
  const std::string language = ReadLine(file, 1);
  config.language = language.empty() ? '\r' : language.front();
  ReadFieldsAfterLanguage(file, config);
  return config;
}

bool LoadConfig(MenuConfig& config, const MenuConfigRules& rules, std::string* stamp) {
  TextFile file;
  const bool opened = OpenWithText(file);
  if (stamp != nullptr) *stamp = file.stamp;  // also of an empty file, and of none
  if (!opened) {
    SetCommonDefaults(config);
    config.language = rules.forcedLanguage != 0 ? rules.forcedLanguage : rules.defaultLanguage;
    config.title1 = std::string(rules.defaultTitle1);
    return true;
  }
  config.language = static_cast<char>(ReadChar(file));
  if (rules.forcedLanguage != 0) config.language = rules.forcedLanguage;
  SkipLine(file);
  config.mainColor = static_cast<int>(ColourOrDefault(file, kDefaultMainColor) & 0xFF);
  config.helpColor = static_cast<int>(ColourOrDefault(file, kDefaultHelpColor) & 0xFF);
  config.title1 = ReadLine(file, kMenuTitleLength);
  config.title2 = ReadLine(file, kMenuTitleLength);
  config.printerString = ReadLine(file, kPrinterStringLength);
  CloseFile(file);
  return false;
}

SetupConfigReading LoadSetupConfig(MenuConfig& config, bool monochrome) {
  TextFile file;
  SetupConfigReading reading;
  if (!OpenWithText(file)) {
    SetCommonDefaults(config);
    reading.missing = true;
  } else {
    reading = ReadSetupFields(file, config);
    CloseFile(file);
  }
  if (monochrome) {
    config.mainColor = kMonochromeMainColor;
    config.helpColor = kMonochromeHelpColor;
  }
  return reading;
}

ConfigFields ChangedConfigFields(const MenuConfig& config, const MenuConfig& asLoaded, bool monochrome,
                                 bool coloursChosen) {
  return ConfigFields{
      .mainColor = monochrome ? coloursChosen : config.mainColor != asLoaded.mainColor,
      .helpColor = monochrome ? coloursChosen : config.helpColor != asLoaded.helpColor,
      // A title typed with characters beyond code page 437 may show as the one read ('?' for
      // each), but differs in its bytes.
      .title1 = config.title1 != asLoaded.title1 || config.asRead.title1.bytes != asLoaded.asRead.title1.bytes,
      .title2 = config.title2 != asLoaded.title2 || config.asRead.title2.bytes != asLoaded.asRead.title2.bytes,
      .printerString = config.printerString != asLoaded.printerString,
  };
}

void SaveConfig(const MenuConfig& config, const ConfigFields& changed, std::string_view waitNotice) {
  UpdateFile(kConfigFileName, waitNotice, [&](TextFile& current, TextFile& output) {
    MenuConfig saved;
    SetCommonDefaults(saved);
    if (current.open) ReadSetupFields(current, saved);
    saved.language = config.language;
    if (changed.mainColor) saved.mainColor = config.mainColor;
    if (changed.helpColor) saved.helpColor = config.helpColor;
    // A changed title takes its bytes with it: what was typed beyond code page 437 is in them.
    if (changed.title1) {
      saved.title1 = config.title1;
      saved.asRead.title1 = config.asRead.title1;
    }
    if (changed.title2) {
      saved.title2 = config.title2;
      saved.asRead.title2 = config.asRead.title2;
    }
    if (changed.printerString) saved.printerString = config.printerString;
    CreateForWriting(output, kConfigFileName, saved.asRead.format);
    WriteText(output, std::string_view(&saved.language, 1));
    NewLine(output);
    WriteNumber(output, saved.mainColor, 0);
    NewLine(output);
    WriteNumber(output, saved.helpColor, 0);
    NewLine(output);
    WriteFileText(output, saved.title1, saved.asRead.title1);
    NewLine(output);
    WriteFileText(output, saved.title2, saved.asRead.title2);
    NewLine(output);
    WriteFileText(output, saved.printerString, saved.asRead.printerString);
    NewLine(output);
    WriteUnreadText(output, current);
    return true;
  });
}
