/*
 * Turns a screen of character and attribute cells into the bytes that bring the terminal up to
 * date, sending only what differs from the ShownScreen record. For a changed cell the cursor move,
 * the style change and the glyph are appended in that order, and the record is updated along the
 * way. The caller must therefore write the returned bytes in full and in order, or the record no
 * longer matches the terminal.
 */
#include "foundations/host/terminal_frame.h"

#include "foundations/host/terminal_caps.h"

namespace {

// The strings are fixed at the first call, so the terminal type must be loaded before it; a name
// other than these three gives an empty string.
const std::string& Capability(const char* name) {
  // smacs, rmacs and sgr0 are asked for at every change: read once.
  static const std::string smacs = CapString("smacs");
  static const std::string rmacs = CapString("rmacs");
  static const std::string sgr0 = CapString("sgr0");
  static const std::string none;
  const std::string_view wanted(name);
  return wanted == "smacs" ? smacs : wanted == "rmacs" ? rmacs : wanted == "sgr0" ? sgr0 : none;
}

void MoveTo(std::string& out, ShownScreen& shown, int row, int column) {
  if (shown.row == row && shown.column == column) return;
  out += CapParam("cup", row, column);
  shown.row = row;
  shown.column = column;
}

}  // namespace

std::string StyleFor(ShownScreen& shown, const CellStyle& wanted, const FrameStyle& style) {
  if (shown.style && *shown.style == wanted) return "";
  std::string change = StyleChange(shown.style, wanted, style.mode, style.traits);
  const std::string& sgr0 = Capability("sgr0");
  // sgr0 can also end the alternate character set, so the set then counts as unknown: -1 matches
  // neither 0 nor 1, and GlyphFor sends the switch again.
  if (!sgr0.empty() && change.compare(0, sgr0.size(), sgr0) == 0) shown.alternateCharset = -1;
  shown.style = wanted;
  return change;
}

std::string GlyphFor(ShownScreen& shown, const GlyphBytes& glyph, const FrameStyle& style) {
  std::string out;
  if (style.usesAlternateCharset) {
    const int wanted = glyph.alternate ? 1 : 0;
    if (shown.alternateCharset != wanted) {
      out += Capability(glyph.alternate ? "smacs" : "rmacs");
      shown.alternateCharset = wanted;
    }
  }
  out += glyph.bytes;
  return out;
}

std::string FrameBytes(ShownScreen& shown, const TerminalView& view, const uint8_t* cells, int cursorColumn,
                       int cursorRow, const FrameStyle& style) {
  std::string out;
  if (view.tooSmall) return out;
  static const GlyphBytes blank{" ", false};
  for (int row = 1; row <= kScreenRows; ++row) {
    const int terminalRow = TerminalRowOf(view, row);
    if (terminalRow < 0) continue;
    for (int column = 1; column <= kScreenColumns; ++column) {
      // Two bytes a cell: row 2, column 3 gives (80 + 2) * 2 = 164.
      const size_t at = static_cast<size_t>(((row - 1) * kScreenColumns + column - 1) * 2);
      if (shown.cellsKnown && shown.cells[at] == cells[at] && shown.cells[at + 1] == cells[at + 1]) continue;
      shown.cells[at] = cells[at];
      shown.cells[at + 1] = cells[at + 1];
      const int terminalColumn = view.left + column - 1;
      // Where the terminal wraps at once, its last cell cannot be written without scrolling.
      if (style.lastCellScrolls && terminalRow == view.rows - 1 && terminalColumn == view.columns - 1) continue;
      MoveTo(out, shown, terminalRow, terminalColumn);
      const CellStyle look = StyleOf(cells[at + 1], style.mode);
      out += StyleFor(shown, look, style);
      out += GlyphFor(shown, look.hidden ? blank : style.glyphs[cells[at]], style);
      // At the right margin the cursor waits to wrap: its place is not to be counted on.
      shown.column = terminalColumn + 1 < view.columns ? terminalColumn + 1 : -1;
      if (shown.column < 0) shown.row = -1;
    }
  }
  shown.cellsKnown = true;
  // An unknown set (-1) is switched back too, so that text written after the frame is not drawn
  // from the alternate set.
  if (style.usesAlternateCharset && shown.alternateCharset != 0) {
    out += Capability("rmacs");
    shown.alternateCharset = 0;
  }
  int cursorTerminalRow = TerminalRowOf(view, cursorRow);
  // When the cursor's row is not shown, the row above stands in, or row 2 for row 1.
  if (cursorTerminalRow < 0) cursorTerminalRow = TerminalRowOf(view, cursorRow == 1 ? 2 : cursorRow - 1);
  MoveTo(out, shown, cursorTerminalRow, view.left + cursorColumn - 1);
  return out;
}
