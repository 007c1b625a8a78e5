// The setup program's answers to --help and --version, given before anything else starts.
// Every other word is the program's own parameter (E, e, F, f, ? or none).
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class SetupAction { RunSetup, ShowHelp, ShowVersion };

// `arguments` are the words after the program's name; only the first one counts.
SetupAction ParseSetupCommand(const std::vector<std::string>& arguments);

std::string SetupHelpText(std::string_view program);
std::string SetupVersionText(std::string_view program);
