// The menu program's command line as a Linux user meets it: --help and --version answered on
// standard output before anything else starts, --check for the files in the current
// directory, and a usage error for anything else. Also the login-shell convention (a leading
// "-" in the program's name).
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class MenuAction { RunMenu, ShowHelp, ShowVersion, CheckFiles, UsageError };

struct MenuCommand {
  MenuAction action = MenuAction::RunMenu;
  std::string offending;  // the argument that made a usage error
};

inline constexpr int kUsageExitCode = 2;

// `arguments` are the words after the program's name.
MenuCommand ParseMenuCommand(const std::vector<std::string>& arguments);

// A login shell is started with "-" before its name.
bool StartedAsLoginShell(std::string_view argv0);

// The texts the program writes for them, each ending with a line end.
std::string MenuHelpText(std::string_view program);
std::string MenuVersionText(std::string_view program);
std::string MenuUsageErrorText(std::string_view program, std::string_view offending);
