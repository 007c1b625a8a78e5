// How a PC attribute byte looks on this terminal and the SGR that changes one look into
// another with the fewest sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/terminal_extras.h"

// Direct: the PC's exact colours as 24-bit SGR, the palette left alone. Fixed256: the entries
// 16-255 of a 256-colour table nearest the PC's colours; those are the same in every emulator,
// where entries 0-15 are each one's own (xterm's light grey is nearly white, and bright white
// on it can hardly be read). Sixteen: palette entries 0-15. Eight: a bright foreground is its
// base colour in bold, a bright background its base colour. Monochrome: the looks of a
// monochrome adapter.
enum class ColourMode : uint8_t { Direct, Fixed256, Sixteen, Eight, Monochrome };

// What the terminal can show, from its type and the environment (NO_COLOR, COLORTERM). With
// `terminalPalette` (the user themes the terminal's palette) the PC's colours are never sent:
// entries 0-15 only, also where the terminal has more.
ColourMode ChooseColourMode(const TerminalTraits& traits, bool terminalPalette);

// One cell's look. Colours are CGA numbers (1 blue, 4 red), -1 for the terminal's default.
struct CellStyle {
  int8_t foreground = -1;
  int8_t background = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool hidden = false;  // nothing to see: the glyph is drawn as a blank
  bool operator==(const CellStyle&) const = default;
};

CellStyle StyleOf(uint8_t attribute, ColourMode mode);

// The terminal's palette index of a CGA colour: the two count blue and red the other way round.
constexpr int AnsiColour(int cga) { return (cga & 0b1010) | ((cga & 1) << 2) | ((cga >> 2) & 1); }

// Whether the change from `from` to `to` starts with sgr0 (which may also end the alternate
// character set).
bool StyleTurnsOff(const std::optional<CellStyle>& from, const CellStyle& to);

// The bytes that turn the look `from` (nullopt: unknown, as after another program wrote)
// into `to`. An attribute that goes off takes sgr0 and everything that is on again; otherwise
// only what changed is sent. Neighbouring SGR sequences go out as one.
std::string StyleChange(const std::optional<CellStyle>& from, const CellStyle& to, ColourMode mode,
                        const TerminalTraits& traits);
