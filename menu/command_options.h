// The menu program's command line as a Linux user meets it: -h, --help and --version answered
// on standard output before anything else starts, a menu directory, --check for the files of
// the menu (root may ask for another user's view with --user), --versions and --restore ID for
// the earlier versions of its files, -c COMMAND as a login shell takes it from sshd and scp, -l
// and --login as every shell takes them, and a usage error for anything else. Also the
// login-shell convention (a leading "-" in the program's name).
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class MenuAction {
  RunMenu,
  ShowHelp,
  ShowVersion,
  CheckFiles,
  ListVersions,
  RestoreVersion,
  RunCommand,
  UsageError
};
// What an option of a usage error lacks: nothing (the word is unknown), or its value.
enum class MissingValue { None, Command, UserName, VersionId };

struct MenuCommand {
  MenuAction action = MenuAction::RunMenu;
  std::string offending;  // the argument that made a usage error
  MissingValue missing = MissingValue::None;
  std::string directory;  // the menu's directory, for RunMenu, CheckFiles and the versions ("" none given)
  std::vector<std::string> shellWords;  // for RunCommand: COMMAND and the words after it
  bool login = false;                   // -l or --login: started as a login shell
  std::string checkUser;                // for CheckFiles: the user whose view root asks for ("" the caller's)
  std::string versionId;                // for RestoreVersion: the version to put back
};

inline constexpr int kUsageExitCode = 2;

// `arguments` are the words after the program's name.
MenuCommand ParseMenuCommand(const std::vector<std::string>& arguments);

// A login shell is started with "-" before its name.
bool StartedAsLoginShell(std::string_view argv0);

// The texts the program writes for them, each ending with a line end.
std::string MenuHelpText(std::string_view program);
std::string MenuVersionText(std::string_view program);
std::string MenuUsageErrorText(std::string_view program, const MenuCommand& usageError);
// What a locked menu answers to -c, to a menu directory on its command line, and to --restore.
std::string MenuLockedCommandText(std::string_view program);
std::string MenuLockedDirectoryText(std::string_view program);
std::string MenuLockedRestoreText(std::string_view program);
// What --versions adds on standard error when there is none to list and the settings keep none.
std::string MenuNoVersionsKeptText(std::string_view program);
// What --check --user answers a user who is not root.
std::string MenuOtherUserNeedsRootText(std::string_view program);
std::string MenuNoSuchUserText(std::string_view program, std::string_view user);
