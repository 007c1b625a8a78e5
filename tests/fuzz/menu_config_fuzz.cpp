// The menu program's reader of VELDORIN.VLD, in the rules of each edition. It ends in a
// configuration within the menu's bounds (colours in 8 bits, titles of at most 80
// characters on one line each, a printer string of at most 255) or in the report of a bad
// number at the file and line.
#include "foundations/config.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const MenuConfigRules kEditions[] = {MenuConfigRules{}, MenuConfigRules{'F', 'F', "MENU PRINCIPAL"},
                                              MenuConfigRules{'E', 'E', "MAIN MENU"}};
  const MenuConfigRules& rules = kEditions[data[0] % 3];
  FakeMachine machine;
  fuzz::StartInput(machine);
  fuzz::WriteFile("VELDORIN.VLD", std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  MenuConfig config;
  bool missing = true;
  const RunOutcome outcome = RunToItsEnd([&] { missing = LoadConfig(config, rules); });
  fuzz::RequireValueOrNumberReport(outcome, "VELDORIN.VLD");
  if (!outcome.returned) return 0;
  // A file whose text is empty (nothing, or nothing before a Ctrl-Z, after a byte-order mark) is
  // no configuration and reads as a missing one; any other is read.
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  text = text.substr(0, text.find('\x1A'));
  fuzz::Require(missing == text.empty(), missing ? "a file that is there was read as missing"
                                                 : "a file with no text was read as a configuration");
  fuzz::Require(config.mainColor >= 0 && config.mainColor <= 255, "main colour out of 8 bits");
  fuzz::Require(config.helpColor >= 0 && config.helpColor <= 255, "help colour out of 8 bits");
  fuzz::Require(config.title1.size() <= 80 && config.title2.size() <= 80, "a title longer than 80");
  fuzz::Require(config.printerString.size() <= 255, "a printer string longer than 255");
  fuzz::Require(
      !fuzz::HasLineEnd(config.title1) && !fuzz::HasLineEnd(config.title2) && !fuzz::HasLineEnd(config.printerString),
      "a text holds a line end");
  if (rules.forcedLanguage != 0) fuzz::Require(config.language == rules.forcedLanguage, "edition language lost");
  return 0;
}
