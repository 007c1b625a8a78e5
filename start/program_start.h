// What both programs do first on Linux: their name for messages, the answers they print
// before any terminal is touched, and the start of the machine they run on.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_platform.h"

// The program's name as messages give it: argv[0] without its directory and without the "-"
// that marks a login shell; `fallback` when nothing is left.
std::string ProgramName(std::string_view argv0, std::string_view fallback);

// Prints `text` (UTF-8 program text) on `stream` in the locale's charset and gives `exitCode`,
// or 1 when the text could not be written.
int Answer(std::FILE* stream, const std::string& text, int exitCode);

// The exit code of a program started in a directory that no mapped drive holds.
inline constexpr int kNoDriveExitCode = 2;

// The drives from the environment, with the working directory as the current drive and
// directory. When no mapped drive holds it, says so on standard error, naming the directory
// and the setting that would map it, and gives false: the program must not read or write
// another directory instead. A login shell must not lock its user out: it says the same and
// goes on with C: mapped to / for the session.
bool StartDrivesAtWorkingDirectory(const std::string& program, bool loginShell);

// The command line kept, the terminal taken over and installed as the machine, the console reset. Gives nullptr
// after printing "program: reason" on standard error when the terminal cannot be used.
std::unique_ptr<HostPlatform> StartHostMachine(const std::string& program, const std::vector<std::string>& arguments,
                                               const TerminalChoices& choices = {});
