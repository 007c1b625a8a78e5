// The run-time error report: "Runtime error N at LOCATION." on the terminal after the screen
// has been given back, and N as the exit code. The location says in plain words what failed.
#pragma once

#include <string>
#include <string_view>

[[noreturn]] void RunTimeError(int number, std::string_view location);

// The report's text, as it stands on the terminal.
std::string RunTimeErrorText(int number, std::string_view location);
