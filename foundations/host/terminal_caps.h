// The terminal type's description as terminfo gives it (ncurses' libtinfo, never curses'
// screen functions): strings with their padding taken out, numbers and flags.
#pragma once

#include <string>
#include <string_view>

// Reads the description of `type` for the terminal on `descriptor`; false and a one-line
// reason when terminfo does not know the type.
bool LoadTerminalType(const char* type, int descriptor, std::string& error);

// A string capability ("cup", "sgr0"), "" when the type has none. Padding markers ($<5>,
// $<2*/>) are removed: they are delays for real serial lines and would otherwise reach the
// screen as text when written without tputs' timing.
std::string CapString(const char* name);
// The same after tparm with the given parameters.
std::string CapParam(const char* name, int first, int second = 0);
// A numeric capability, -1 when absent.
int CapNumber(const char* name);
bool CapFlag(const char* name);

// `text` without terminfo's padding markers.
std::string WithoutPadding(std::string_view text);
