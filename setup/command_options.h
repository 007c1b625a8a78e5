// The setup program's command line as a Linux user meets it: -h, --help and --version answered
// before anything else starts, E, e, F and f for the setup itself, "?" or nothing for the help
// notice, and any other first word a usage error that shows the notice too. Only the first
// word counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class SetupAction { RunSetup, ShowNotice, UsageError, ShowHelp, ShowVersion };

struct SetupCommand {
  SetupAction action = SetupAction::ShowNotice;
  std::string offending;  // the word that made a usage error
};

inline constexpr int kSetupUsageExitCode = 2;

// `arguments` are the words after the program's name.
SetupCommand ParseSetupCommand(const std::vector<std::string>& arguments);

// The texts the program writes for them, each ending with a line end, in UTF-8.
std::string SetupHelpText(std::string_view program);
std::string SetupVersionText(std::string_view program);
std::string SetupUsageErrorText(std::string_view program, std::string_view offending);
// The help notice as lines of text, for an output that is not a terminal.
std::string HelpNoticeText();
