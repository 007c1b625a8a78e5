// The setup program's command line and its answers. The help is in both languages, as the
// program's own help notice is.
#include "setup/command_options.h"

#include "basics/cp437.h"
#include "setup/setup_program.h"

#ifndef VELDORIN_VERSION
// A build that defines its own value must give a string literal, because SetupVersionText joins it
// to its neighbours by literal concatenation.
#define VELDORIN_VERSION "0"
#endif

namespace {

// The "{}" is filled in by SetupHelpText with a plain text replacement, which handles the first
// occurrence only.
constexpr std::string_view kHelp =
    "Usage: {} E | F | ? | -h | --help | --version\n"
    "\n"
    "Sets the colours, the two titles and the printer control string of the VELDORIN menu\n"
    "and tests the printer; writes VELDORIN.VLD in the current directory when left with Esc.\n"
    "  E, e       in English\n"
    "  F, f       in French\n"
    "  ?          the help notice on the screen (also with no parameter); any other\n"
    "             word shows it too, as a usage error (exit 2)\n"
    "  -h, --help show this help and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Règle les couleurs, les deux titres et la chaîne d'instructions de l'imprimante du menu\n"
    "VELDORIN et teste l'imprimante ; écrit VELDORIN.VLD dans le répertoire courant en\n"
    "sortant par Échap. E : en anglais, F : en français. See setupvld(1).\n";

}  // namespace

SetupCommand ParseSetupCommand(const std::vector<std::string>& arguments) {
  const std::string word = arguments.empty() ? std::string() : arguments.front();
  if (word == "-h" || word == "--help") return {SetupAction::ShowHelp, ""};
  if (word == "--version") return {SetupAction::ShowVersion, ""};
  // LanguageOfParameter gives 0 for "?" and for an empty word as well as for unknown words, so the
  // next test has to separate the notice from the error. "EN" passes both and becomes a usage
  // error carrying that word.
  if (LanguageOfParameter(word) != 0) return {SetupAction::RunSetup, ""};
  if (word.empty() || word == "?") return {SetupAction::ShowNotice, ""};
  return {SetupAction::UsageError, word};
}

std::string SetupHelpText(std::string_view program) {
  std::string text(kHelp);
  text.replace(text.find("{}"), 2, program);
  return text;
}

std::string SetupVersionText(std::string_view program) { return std::string(program) + " " VELDORIN_VERSION "\n"; }

// The message is bilingual because a refused word leaves no language chosen.
std::string SetupUsageErrorText(std::string_view program, std::string_view offending) {
  const std::string name(program);
  return name + ": unknown parameter '" + std::string(offending) + "' / paramètre inconnu\n";
}

std::string HelpNoticeText() {
  std::string text;
  for (const std::string_view row : HelpNoticeRows()) {
    // The rows hold code page 437 bytes, converted one by one to UTF-8. The cast matters where
    // char is signed: é is byte 130 there and would otherwise arrive as a negative number.
    for (const char byte : row) AppendUtf8(text, Cp437ToUnicode(static_cast<uint8_t>(byte)));
    text += '\n';
  }
  return text;
}
