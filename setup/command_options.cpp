// --help and --version of the setup program. The help is in both languages, as the
// program's own help notice is.
#include "setup/command_options.h"

#ifndef VELDORIN_VERSION
#define VELDORIN_VERSION "0"
#endif

namespace {

constexpr std::string_view kHelp =
    "Usage: {} E | F | ? | --help | --version\n"
    "\n"
    "Sets the colours, the two titles and the printer control string of the VELDORIN menu\n"
    "and tests the printer; writes VELDORIN.VLD in the current directory when left with Esc.\n"
    "  E, e       in English\n"
    "  F, f       in French\n"
    "  ?          the help notice on the screen (also with no parameter)\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Règle les couleurs, les deux titres et la chaîne d'instructions de l'imprimante du menu\n"
    "VELDORIN et teste l'imprimante ; écrit VELDORIN.VLD dans le répertoire courant en\n"
    "sortant par Échap. E : en anglais, F : en français. See setupvld(1).\n";

}  // namespace

SetupAction ParseSetupCommand(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return SetupAction::RunSetup;
  if (arguments.front() == "--help") return SetupAction::ShowHelp;
  if (arguments.front() == "--version") return SetupAction::ShowVersion;
  return SetupAction::RunSetup;
}

std::string SetupHelpText(std::string_view program) {
  std::string text(kHelp);
  text.replace(text.find("{}"), 2, program);
  return text;
}

std::string SetupVersionText(std::string_view program) {
  return std::string(program) + " " VELDORIN_VERSION "\n";
}
