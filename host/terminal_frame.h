// One frame for the terminal: the cells that differ from what it shows, each reached by the
// shortest cursor move, with the fewest changes of look, as one string to write at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "foundations/platform.h"
#include "host/terminal_charset.h"
#include "host/terminal_colours.h"
#include "host/terminal_extras.h"
#include "host/terminal_view.h"

// What the terminal is known to show and be set to.
struct ShownScreen {
  std::array<uint8_t, kVisibleBytes> cells{};
  bool cellsKnown = false;         // false: every cell of the view is drawn
  std::optional<CellStyle> style;  // the terminal's current look; nullopt when unknown
  int alternateCharset = -1;       // 1 on, 0 off, -1 unknown
  int row = -1;                    // the terminal's cursor (0-based), -1 when unknown (as after a wrap)
  int column = -1;
};

// How this terminal draws; fixed once it is known.
struct FrameStyle {
  ColourMode mode = ColourMode::Monochrome;
  TerminalTraits traits;
  GlyphTable glyphs;
  bool usesAlternateCharset = false;  // some glyph goes out through smacs/rmacs
  bool lastCellScrolls = false;       // auto margins without the xterm's delayed wrap
  bool erasesInColour = false;        // ech erases in the current background (bce)
};

// The bytes that bring the terminal from `shown` to `cells` in `view`, the cursor left at the
// screen's (1-based) cursor; `shown` becomes what the terminal then shows.
std::string FrameBytes(ShownScreen& shown, const TerminalView& view, const uint8_t* cells, int cursorColumn,
                       int cursorRow, const FrameStyle& style);

// The change of look for a cell, with the alternate charset switched off when sgr0 may have
// switched it off too.
std::string StyleFor(ShownScreen& shown, const CellStyle& wanted, const FrameStyle& style);
// The bytes of one glyph with the alternate charset switched as it needs.
std::string GlyphFor(ShownScreen& shown, const GlyphBytes& glyph, const FrameStyle& style);
