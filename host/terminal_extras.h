// The few sequences terminfo does not describe, in one table, each with the condition under
// which it is sent. Everything else the presenter sends is terminfo's own strings.
#pragma once

#include <string>
#include <string_view>

// What decides whether an extra sequence is sent, read once from the terminal type and the
// environment.
struct TerminalTraits {
  bool directColour = false;          // COLORTERM=truecolor/24bit or terminfo's RGB/Tc
  bool reportsMouse = false;          // terminfo's kmous: an xterm-like mouse
  bool xtermAlternateScreen = false;  // smcup switches screens by an xterm private mode
};

enum class Extra {
  DirectForeground,  // 24-bit SGR foreground, parameters red, green, blue
  DirectBackground,  // 24-bit SGR background
  MouseOn,           // presses and releases, in the SGR form
  MouseOff,
  ChildMouseOff,         // every mouse mode and encoding a child may have left on
  BracketedPasteOff,     // a child may have left it on
  LeaveAlternateScreen,  // back to the normal screen without restoring a saved cursor
};

// The sequence, "" when `traits` say it is not to be sent to this terminal.
std::string ExtraSequence(Extra which, const TerminalTraits& traits, int red = 0, int green = 0, int blue = 0);
