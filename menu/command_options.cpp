// The menu program's command-line words and the texts it answers them with. The texts are
// the edition's: the French edition answers in French, the others in English.
#include "menu/command_options.h"

#include "menu/edition.h"

#ifndef VELDORIN_VERSION
// Used when the build defines no version. Any replacement must also be a quoted literal, because
// MenuVersionText joins it to the literals beside it; a bare number would not compile there.
#define VELDORIN_VERSION "0"
#endif

namespace {

// Each edition holds only its own language's help and names only the help files it reads.
[[maybe_unused]] consteval std::string_view EnglishHelp() {
  // `{}` and `{files}` are marks that WithProgram fills in. Each may stand only once, since a
  // second one would be printed as it is.
  return "Usage: {} [-l] [DIR | -c COMMAND | --check [--user NAME] [DIR] |\n"
         "           --versions [DIR] | --restore ID [DIR] | --help]\n"
         "\n"
         "A full-screen menu of up to 26 programs, one for each letter from A to Z. Press a\n"
         "letter to run its program; F1 help, F2 add, F3 delete, F4 modify, F5 utilities,\n"
         "F10 quit. A mouse click on a letter or a function key does the same.\n"
         "\n"
         "  DIR          the menu of the directory DIR, as if started there\n"
         "  --check      check the settings, VELDORIN.VLD and ARRAY.VLD of the menu and\n"
         "               report what the menu would read wrongly or fail on (exit 0: all\n"
         "               is well, 1: not); --user NAME: what that user's menu would meet\n"
         "               (for root)\n"
         "  --versions   list the earlier versions of ARRAY.VLD and VELDORIN.VLD that\n"
         "               saves kept (keep_versions), newest first: the id, the file,\n"
         "               who replaced it and what changed\n"
         "  --restore ID put the version ID back whole, undoing the changes since\n"
         "               (not in a locked menu)\n"
         "  -c COMMAND   run COMMAND with /bin/sh and end with its status (ssh, scp)\n"
         "  -l, --login  start as a login shell, in the home directory\n"
         "  -h, --help   show this help and end\n"
         "  --version    show the version and end\n"
         "\n"
         "The menu keeps its files in its directory: VELDORIN.VLD (written by setupvld),\n"
         "ARRAY.VLD (the entries) and the help texts {files}.\n"
         "Settings: /etc/veldorin.conf, then ~/.config/veldorin/veldorin.conf, then the\n"
         "environment: VELDORIN_DRIVE_<letter>=<directory> maps a drive (C: is / by default),\n"
         "VELDORIN_LPT1 names the printer (a device, \"|command\" or a file), COMSPEC the command\n"
         "processor, NO_COLOR shows the screen in monochrome. See veldorin(1).\n";
}

// The only call is in an `if constexpr` branch that editions other than the French one discard, so
// `maybe_unused` keeps the compiler quiet there.
[[maybe_unused]] consteval std::string_view FrenchHelp() {
  // Holds the same two marks as the English text. Nothing ties the two texts together or to
  // ParseMenuCommand, so a changed option has to be changed in both by hand.
  return "Usage : {} [-l] [RÉP | -c COMMANDE | --check [--user NOM] [RÉP] |\n"
         "            --versions [RÉP] | --restore ID [RÉP] | --help]\n"
         "\n"
         "Un menu plein écran de 26 programmes au plus, un pour chaque lettre de A à Z. Une\n"
         "lettre lance son programme ; F1 aide, F2 ajouter, F3 effacer, F4 modifier,\n"
         "F5 utilitaires, F10 fin. Un clic de souris sur une lettre ou une touche de fonction\n"
         "fait de même.\n"
         "\n"
         "  RÉP          le menu du répertoire RÉP, comme s'il y était lancé\n"
         "  --check      vérifie les réglages, VELDORIN.VLD et ARRAY.VLD du menu et\n"
         "               signale ce que le menu lirait mal ou ne pourrait lire (code 0 :\n"
         "               tout va bien, 1 : non) ; --user NOM : ce que le menu de cet\n"
         "               utilisateur rencontrerait (pour root)\n"
         "  --versions   liste les versions antérieures de ARRAY.VLD et VELDORIN.VLD\n"
         "               gardées par les enregistrements (keep_versions), de la plus\n"
         "               récente à la plus ancienne : l'identifiant, le fichier, qui l'a\n"
         "               remplacée et ce qui a changé\n"
         "  --restore ID remet la version ID entière, ce qui défait les changements\n"
         "               suivants (pas dans un menu verrouillé)\n"
         "  -c COMMANDE  exécute COMMANDE par /bin/sh et termine avec son code (ssh, scp)\n"
         "  -l, --login  démarre comme shell de connexion, dans le répertoire personnel\n"
         "  -h, --help   affiche cette aide et termine\n"
         "  --version    affiche la version et termine\n"
         "\n"
         "Le menu garde ses fichiers dans son répertoire : VELDORIN.VLD (écrit par\n"
         "setupvld), ARRAY.VLD (les entrées) et les textes d'aide {files}.\n"
         "Réglages : /etc/veldorin.conf, puis ~/.config/veldorin/veldorin.conf, puis\n"
         "l'environnement : VELDORIN_DRIVE_<lettre>=<répertoire> associe un lecteur (C: est /\n"
         "par défaut), VELDORIN_LPT1 nomme l'imprimante (un périphérique, \"|commande\" ou un\n"
         "fichier), COMSPEC l'interpréteur de commandes, NO_COLOR affiche l'écran en monochrome.\n"
         "Voir veldorin(1).\n";
}

// In the edition's own language, as its help is.
constexpr std::string_view EditionName() {
  // Any edition letter other than 'F' or 'E' falls through to the bilingual name, which is given
  // in English.
  if constexpr (kEdition == 'F') return "édition française";
  if constexpr (kEdition == 'E') return "English edition";
  return "bilingual edition";
}

consteval std::string_view HelpFileNames() {
  if constexpr (kEdition == 'F') return "AIDE.VLD, ADDAIDE.VLD";
  if constexpr (kEdition == 'E') return "HELP.VLD, ADDHELP.VLD";
  return "HELP.VLD, AIDE.VLD, ADDHELP.VLD, ADDAIDE.VLD";
}

// Replaces the first `mark` only and does not search the inserted text again. A text without the
// mark stays as it was.
void ReplaceMark(std::string& text, std::string_view mark, std::string_view by) {
  const size_t place = text.find(mark);
  // Without this test, replace() would throw on npos. In "Usage: {} [-l]" the mark is found at 7
  // and its two characters give way to the program's name.
  if (place != std::string::npos) text.replace(place, mark.size(), by);
}

// Works on a copy, as the help texts are constants. Searching for `{}` first cannot damage
// `{files}`, whose brace is followed by a letter.
std::string WithProgram(std::string_view text, std::string_view program) {
  std::string out(text);
  ReplaceMark(out, "{}", program);
  ReplaceMark(out, "{files}", HelpFileNames());
  return out;
}

// Builds a fresh command, so whatever was parsed before the error, such as `login`, is dropped.
// With `missing` left out, the word itself is reported as unknown.
MenuCommand UsageErrorAt(const std::string& word, MissingValue missing = MissingValue::None) {
  MenuCommand command;
  command.action = MenuAction::UsageError;
  command.offending = word;
  command.missing = missing;
  return command;
}

// Matches whole words only: letters run together, as in `-lc`, are not split and end as an unknown
// argument.
bool IsLoginOption(const std::string& word) { return word == "-l" || word == "--login"; }

// A menu directory after an option, where the next word is one.
void TakeDirectory(const std::vector<std::string>& arguments, size_t& at, MenuCommand& command) {
  // Moves `at` on only when it takes the word. A word beginning with '-' stays unread for the
  // caller's last test, so `--check --foo` is reported as an error at `--foo`.
  if (at < arguments.size() && !arguments[at].starts_with('-')) command.directory = arguments[at++];
}

}  // namespace

// Reads the words from left to right, with `at` as the index of the first unread one. `arguments`
// must not include the program's own name, which would be read as its first word. Only the form is
// judged here: whether a directory, user or version exists, or the menu is locked, is left to the
// caller.
MenuCommand ParseMenuCommand(const std::vector<std::string>& arguments) {
  MenuCommand command;
  size_t at = 0;
  // As every shell takes them, before anything else.
  while (at < arguments.size() && IsLoginOption(arguments[at])) {
    // Repeating the option does no harm, but it counts only in front: in `--check -l` the `-l` is
    // an unknown argument.
    command.login = true;
    ++at;
  }
  // No words, or login options alone, leave the default action in place. The return also keeps the
  // next line from reading past the end.
  if (at == arguments.size()) return command;
  const std::string& word = arguments[at++];
  if (word == "--help" || word == "-h") {
    // No return here, so the test for surplus words still applies: `--help extra` is a usage error
    // at `extra`.
    command.action = MenuAction::ShowHelp;
  } else if (word == "--version") {
    command.action = MenuAction::ShowVersion;
  } else if (word == "-c") {
    // As a shell takes it: the command, then its own $0, $1 and on.
    if (at == arguments.size()) return UsageErrorAt(word, MissingValue::Command);
    command.action = MenuAction::RunCommand;
    // Everything after `-c` belongs to the command, hence the return before the surplus test: `-c
    // ls --help` hands on both `ls` and `--help`. For `-l -c ls`, `at` is 2 and the list holds
    // just `ls`.
    command.shellWords.assign(arguments.begin() + static_cast<long>(at), arguments.end());
    return command;
  } else if (word == "--check") {
    command.action = MenuAction::CheckFiles;
    // `--user` is recognised only directly after `--check`. In `--check DIR --user NAME` the
    // directory is taken first and `--user` is then unknown.
    if (at < arguments.size() && arguments[at] == "--user") {
      // The increment comes first and the end test guards the access after it. An empty name
      // counts as a missing one.
      if (++at == arguments.size() || arguments[at].empty()) return UsageErrorAt("--user", MissingValue::UserName);
      command.checkUser = arguments[at++];
    }
    TakeDirectory(arguments, at, command);
  } else if (word == "--versions") {
    command.action = MenuAction::ListVersions;
    TakeDirectory(arguments, at, command);
  } else if (word == "--restore") {
    // The end test must stay first, as the others read the word. Refusing a leading '-' makes
    // `--restore --help` a missing id instead of a version called `--help`.
    if (at == arguments.size() || arguments[at].empty() || arguments[at].starts_with('-')) {
      return UsageErrorAt(word, MissingValue::VersionId);
    }
    command.action = MenuAction::RestoreVersion;
    // The id is taken as typed; its form is not checked here.
    command.versionId = arguments[at++];
    TakeDirectory(arguments, at, command);
  } else if (!word.empty() && !word.starts_with('-')) {
    command.directory = word;
  } else {
    // Reached by unknown options and by an empty word, which is therefore not accepted as a
    // directory here.
    return UsageErrorAt(word);
  }
  // A word more is as unknown as any other.
  if (arguments.size() > at) return UsageErrorAt(arguments[at]);
  return command;
}

// Like the texts below, this is returned, not printed, and brings its own line end. The bilingual
// edition answers in English.
std::string MenuLockedCommandText(std::string_view program) {
  if constexpr (kEdition == 'F')
    return std::string(program) + " : ce menu est verrouillé, il n'exécute aucune commande\n";
  return std::string(program) + ": this menu is locked; it runs no commands\n";
}

std::string MenuLockedDirectoryText(std::string_view program) {
  if constexpr (kEdition == 'F') return std::string(program) + " : ce menu est verrouillé, son répertoire est fixé\n";
  return std::string(program) + ": this menu is locked; its directory is fixed\n";
}

// ParseMenuCommand knows nothing of the lock and returns RestoreVersion all the same, so the
// refusal has to come from the caller.
std::string MenuLockedRestoreText(std::string_view program) {
  if constexpr (kEdition == 'F') {
    return std::string(program) + " : ce menu est verrouillé, il ne remet aucune version antérieure\n";
  }
  return std::string(program) + ": this menu is locked; it puts back no earlier version\n";
}

std::string MenuNoVersionsKeptText(std::string_view program) {
  if constexpr (kEdition == 'F') {
    return std::string(program) + " : aucune version antérieure n'est gardée (keep_versions est à off)\n";
  }
  return std::string(program) + ": no earlier versions are kept (keep_versions is off)\n";
}

// By Unix convention a login shell is started with '-' before its name, as in `-veldorin`. This is
// separate from `command.login`, which reflects only the `-l` option. The empty test comes first
// because front() needs a character.
bool StartedAsLoginShell(std::string_view argv0) { return !argv0.empty() && argv0.front() == '-'; }

std::string MenuHelpText(std::string_view program) {
  if constexpr (kEdition == 'F') return WithProgram(FrenchHelp(), program);
  return WithProgram(EnglishHelp(), program);
}

// With the fallback version, the English edition gives "veldorin 0 (English edition)".
std::string MenuVersionText(std::string_view program) {
  return std::string(program) + " " VELDORIN_VERSION " (" + std::string(EditionName()) + ")\n";
}

// Reads only `offending` and `missing` and does not look at `action`, so the caller must have
// found UsageError first.
std::string MenuUsageErrorText(std::string_view program, const MenuCommand& usageError) {
  const std::string name(program);
  const std::string& word = usageError.offending;
  const MissingValue missing = usageError.missing;
  if constexpr (kEdition == 'F') {
    // The last branch stands for UserName without testing for it. A new MissingValue needs its own
    // test in this chain and in the English one, or it would be reported as a missing user name.
    const std::string problem = missing == MissingValue::None      ? "argument inconnu « " + word + " »"
                                : missing == MissingValue::Command ? "« " + word + " » demande une commande"
                                : missing == MissingValue::VersionId
                                    ? "« " + word + " » demande l'identifiant d'une version"
                                    : "« " + word + " » demande un nom d'utilisateur";
    return name + " : " + problem + "\nEssayez « " + name + " --help ».\n";
  }
  const std::string problem = missing == MissingValue::None        ? "unknown argument '" + word + "'"
                              : missing == MissingValue::Command   ? "'" + word + "' needs a command"
                              : missing == MissingValue::VersionId ? "'" + word + "' needs a version id"
                                                                   : "'" + word + "' needs a user name";
  // A bare `--restore` gives "veldorin: '--restore' needs a version id", then the line pointing to
  // the help.
  return name + ": " + problem + "\nTry '" + name + " --help'.\n";
}

// Parsing accepts `--user` from anyone; the test for root is the caller's.
std::string MenuOtherUserNeedsRootText(std::string_view program) {
  if constexpr (kEdition == 'F')
    return std::string(program) + " : seul root peut vérifier le menu d'un autre utilisateur\n";
  return std::string(program) + ": only root may check another user's menu\n";
}

// Parsing takes any word that is not empty as a user name without looking it up, so an unknown
// user shows only later.
std::string MenuNoSuchUserText(std::string_view program, std::string_view user) {
  if constexpr (kEdition == 'F') return std::string(program) + " : aucun utilisateur « " + std::string(user) + " »\n";
  return std::string(program) + ": no user '" + std::string(user) + "'\n";
}
