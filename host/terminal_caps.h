// The terminal type's description as terminfo gives it (ncurses' libtinfo, never curses'
// screen functions): strings with their padding taken out, numbers and flags. A type the
// host's terminfo lacks (a new terminal's, sent over ssh) stands in for by the entry of its
// family, or else by a description of our own of an ANSI terminal.
#pragma once

#include <string>
#include <string_view>

// The entry whose description a type of the family stands in for: xterm-kitty, alacritty and
// foot (with their variants) for xterm-256color, rxvt-* for rxvt, screen.* and tmux-* for
// screen; "" for a type of no family we know.
std::string FamilyTerminalType(std::string_view type);

// The description in use after LoadTerminalType: the type terminfo gave, or the built-in one.
struct LoadedTerminalType {
  std::string type;      // the type in use, what the programs started get as TERM
  bool builtIn = false;  // the built-in ANSI description: cursor addressing, 8 colours, line drawing
  std::string note;      // "" when `type` itself was found; else what stands in for it
};
// Reads the description of `type` for the terminal on `descriptor`, where terminfo lacks it
// that of its family, else the built-in one.
LoadedTerminalType LoadTerminalType(const char* type, int descriptor);
// The built-in description's name, as the programs started get it in TERM.
inline constexpr const char* kBuiltInTerminalType = "ansi";

// From now on terminfo is read from the system's directories only: never from the user's
// $HOME/.terminfo (for a locked menu, whose environment holds no TERMINFO or TERMINFO_DIRS).
void ReadTerminfoFromSystemOnly();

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
