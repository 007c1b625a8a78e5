// The menu program's command line before anything else starts: which words answer at once,
// -l and --login as every shell takes them, -c and what it hands to /bin/sh, --check with
// --user, and a usage error that names what is wrong or missing.
#include "menu/command_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// One row of the table. The loop compares every field, including those a row leaves at their
// defaults, so a row also shows that its words set nothing else.
struct CommandCase {
  Words words;
  MenuAction action;
  bool login;
  std::string directory;
  Words shellWords;
  std::string checkUser;
};

// The defaults let a row name only what its words change. The values are passed on by position, so
// the parameters must keep the order of the fields in CommandCase, and a new field goes at the end
// of both.
CommandCase Case(Words words, MenuAction action, bool login = false, std::string directory = "", Words shellWords = {},
                 std::string checkUser = "") {
  return {std::move(words), action, login, std::move(directory), std::move(shellWords), std::move(checkUser)};
}

// What follows -c belongs to the shell and is not read as an option: in `-l -c "id -u" zero one`
// the command is the first shell word and the other two stay separate words behind it. In `--login
// -c -l` the last word is therefore the command itself, although -l is an option in front of -c.
TEST(MenuCommandWords, EachWordIsTakenAsAShellTakesIt) {
  const std::vector<CommandCase> cases = {
      Case({}, MenuAction::RunMenu),
      Case({"-h"}, MenuAction::ShowHelp),
      Case({"--help"}, MenuAction::ShowHelp),
      Case({"--version"}, MenuAction::ShowVersion),
      Case({"-l"}, MenuAction::RunMenu, true),
      Case({"--login"}, MenuAction::RunMenu, true),
      Case({"-l", "/srv/menu"}, MenuAction::RunMenu, true, "/srv/menu"),
      Case({"/srv/menu"}, MenuAction::RunMenu, false, "/srv/menu"),
      Case({"-c", "id"}, MenuAction::RunCommand, false, "", {"id"}),
      Case({"-l", "-c", "id -u", "zero", "one"}, MenuAction::RunCommand, true, "", {"id -u", "zero", "one"}),
      Case({"--login", "-c", "-l"}, MenuAction::RunCommand, true, "", {"-l"}),
      Case({"--check"}, MenuAction::CheckFiles),
      Case({"--check", "/srv/menu"}, MenuAction::CheckFiles, false, "/srv/menu"),
      Case({"--check", "--user", "desk"}, MenuAction::CheckFiles, false, "", {}, "desk"),
      Case({"--check", "--user", "desk", "/srv/menu"}, MenuAction::CheckFiles, false, "/srv/menu", {}, "desk"),
      Case({"--versions"}, MenuAction::ListVersions),
      Case({"--versions", "/srv/menu"}, MenuAction::ListVersions, false, "/srv/menu"),
      Case({"-l", "--versions"}, MenuAction::ListVersions, true),
      Case({"--restore", "20270102T100000000Z-desk-7"}, MenuAction::RestoreVersion),
      Case({"--restore", "20270102T100000000Z-desk-7", "/srv/menu"}, MenuAction::RestoreVersion, false, "/srv/menu"),
  };
  for (const CommandCase& c : cases) {
    const MenuCommand command = ParseMenuCommand(c.words);
    // The words are quoted one by one, so that a failure tells the single word 'id -u' from two
    // words and an empty word can be seen.
    std::string described;
    for (const std::string& word : c.words) described += " '" + word + "'";
    EXPECT_EQ(command.action, c.action) << described;
    EXPECT_EQ(command.login, c.login) << described;
    EXPECT_EQ(command.directory, c.directory) << described;
    EXPECT_EQ(command.shellWords, c.shellWords) << described;
    EXPECT_EQ(command.checkUser, c.checkUser) << described;
  }
}

// An empty word counts as a missing value, and so does another option: `--restore --versions`
// lacks its id and does not take '--versions' for one. MissingValue::None marks a word that has no
// place where it stands, such as -l after the folder or --user without --check.
TEST(MenuCommandWords, AUsageErrorNamesTheWordAndWhatItLacks) {
  const struct {
    Words words;
    std::string offending;
    MissingValue missing;
    std::string text;
  } cases[] = {
      {{"-c"}, "-c", MissingValue::Command, "veldorin: '-c' needs a command\nTry 'veldorin --help'.\n"},
      {{"-l", "-c"}, "-c", MissingValue::Command, "veldorin: '-c' needs a command\n"},
      {{"--check", "--user"}, "--user", MissingValue::UserName, "veldorin: '--user' needs a user name\n"},
      {{"--check", "--user", ""}, "--user", MissingValue::UserName, "'--user' needs a user name"},
      {{"-x"}, "-x", MissingValue::None, "veldorin: unknown argument '-x'\nTry 'veldorin --help'.\n"},
      {{"--user", "desk"}, "--user", MissingValue::None, "unknown argument '--user'"},
      {{"-h", "more"}, "more", MissingValue::None, "unknown argument 'more'"},
      {{"/srv/menu", "-l"}, "-l", MissingValue::None, "unknown argument '-l'"},
      {{""}, "", MissingValue::None, "unknown argument ''"},
      {{"--restore"}, "--restore", MissingValue::VersionId, "veldorin: '--restore' needs a version id\n"},
      {{"--restore", ""}, "--restore", MissingValue::VersionId, "'--restore' needs a version id"},
      {{"--restore", "--versions"}, "--restore", MissingValue::VersionId, "'--restore' needs a version id"},
      {{"--versions", "/srv/menu", "more"}, "more", MissingValue::None, "unknown argument 'more'"},
      {{"--restore", "ID", "/srv/menu", "more"}, "more", MissingValue::None, "unknown argument 'more'"},
  };
  for (const auto& c : cases) {
    const MenuCommand command = ParseMenuCommand(c.words);
    EXPECT_EQ(command.action, MenuAction::UsageError) << c.offending;
    EXPECT_EQ(command.offending, c.offending);
    EXPECT_EQ(command.missing, c.missing) << c.offending;
    const std::string text = MenuUsageErrorText("veldorin", command);
    // A row may give the whole message or just a part of it, since the text is searched for
    // anywhere in the result.
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

// CommandCase has no field for the id, so the table above would not notice if it were lost. The
// folder behind it must not end up in the id.
TEST(MenuCommandWords, TheRestoreTakesTheIdOfTheVersion) {
  EXPECT_EQ(ParseMenuCommand({"--restore", "20270102T100000000Z-desk-7", "/srv/menu"}).versionId,
            "20270102T100000000Z-desk-7");
}

// Only the names are looked for, so the help can be reworded freely as long as each name is
// spelled as here, including the spacing of pairs such as "-h, --help".
TEST(MenuCommandWords, TheHelpNamesEveryOption) {
  const std::string help = MenuHelpText("veldorin");
  for (const char* option : {"-h, --help", "-l, --login", "--check", "--user NAME", "-c COMMAND", "--version",
                             "--versions", "--restore ID", "keep_versions"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option << "\n" << help;
  }
}

}  // namespace
