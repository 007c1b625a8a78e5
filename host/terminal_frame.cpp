#include "host/terminal_frame.h"

#include "host/terminal_caps.h"

namespace {

const std::string& Capability(const char* name) {
  // smacs and rmacs are asked for at every change of charset: read once.
  static const std::string smacs = CapString("smacs");
  static const std::string rmacs = CapString("rmacs");
  return std::string_view(name) == "smacs" ? smacs : rmacs;
}

void MoveTo(std::string& out, ShownScreen& shown, int row, int column) {
  if (shown.row == row && shown.column == column) return;
  std::string move = CapParam("cup", row, column);
  if (shown.row == row && shown.column >= 0 && shown.column < column) {
    const std::string forward = CapParam("cuf", column - shown.column);
    if (!forward.empty() && forward.size() < move.size()) move = forward;
  } else if (shown.row + 1 == row && shown.row >= 0 && column == 0) {
    move = "\r\n";  // the row below exists: nothing scrolls
  }
  out += move;
  shown.row = row;
  shown.column = column;
}

// Writing a few cells that stand as they are is shorter than a move over them, when they
// need no change of look or charset.
bool RewriteSkipped(std::string& out, ShownScreen& shown, const TerminalView& view, const uint8_t* cells, int row,
                    int terminalRow, int terminalColumn, const FrameStyle& style) {
  constexpr int kMostRewritten = 3;
  if (shown.row != terminalRow || shown.column < 0 || !shown.style) return false;
  const int skipped = terminalColumn - shown.column;
  if (skipped <= 0 || skipped > kMostRewritten) return false;
  std::string bytes;
  for (int column = shown.column; column < terminalColumn; ++column) {
    const size_t at = static_cast<size_t>(((row - 1) * kScreenColumns + column - view.left) * 2);
    const CellStyle look = StyleOf(cells[at + 1], style.mode);
    const GlyphBytes& glyph = style.glyphs[cells[at]];
    if (!(look == *shown.style) || look.hidden || glyph.bytes.size() != 1) return false;
    if (style.usesAlternateCharset && shown.alternateCharset != (glyph.alternate ? 1 : 0)) return false;
    bytes += glyph.bytes;
  }
  out += bytes;
  shown.column = terminalColumn;
  return true;
}

bool Blank(uint8_t character) { return character == ' ' || character == 0 || character == 0xFF; }

// How many cells from `column` on are blanks of the same attribute that the terminal does not
// show yet: a run long enough is erased (ech) instead of written.
int BlankRun(const ShownScreen& shown, const uint8_t* cells, int row, int column) {
  const size_t first = static_cast<size_t>(((row - 1) * kScreenColumns + column - 1) * 2);
  if (!Blank(cells[first])) return 0;
  int run = 0;
  for (int next = column; next <= kScreenColumns; ++next, ++run) {
    const size_t at = static_cast<size_t>(((row - 1) * kScreenColumns + next - 1) * 2);
    if (!Blank(cells[at]) || cells[at + 1] != cells[first + 1]) break;
    const bool shownAlready = shown.cells[at] == cells[at] && shown.cells[at + 1] == cells[at + 1];
    if (next > column && shown.cellsKnown && shownAlready) break;  // the first is being drawn
  }
  return run;
}

}  // namespace

std::string StyleFor(ShownScreen& shown, const CellStyle& wanted, const FrameStyle& style) {
  if (shown.style && *shown.style == wanted) return "";
  if (StyleTurnsOff(shown.style, wanted)) shown.alternateCharset = -1;
  std::string change = StyleChange(shown.style, wanted, style.mode, style.traits);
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
      const size_t at = static_cast<size_t>(((row - 1) * kScreenColumns + column - 1) * 2);
      if (shown.cellsKnown && shown.cells[at] == cells[at] && shown.cells[at + 1] == cells[at + 1]) continue;
      shown.cells[at] = cells[at];
      shown.cells[at + 1] = cells[at + 1];
      const int terminalColumn = view.left + column - 1;
      // Where the terminal wraps at once, its last cell cannot be written without scrolling.
      if (style.lastCellScrolls && terminalRow == view.rows - 1 && terminalColumn == view.columns - 1) continue;
      if (!RewriteSkipped(out, shown, view, cells, row, terminalRow, terminalColumn, style)) {
        MoveTo(out, shown, terminalRow, terminalColumn);
      }
      const CellStyle look = StyleOf(cells[at + 1], style.mode);
      out += StyleFor(shown, look, style);
      // Erased cells take the background of the look (bce) but show no underline or reverse.
      constexpr int kShortestErasedRun = 8;
      const int run = style.erasesInColour && !look.underline && !look.reverse && !look.blink
                          ? BlankRun(shown, cells, row, column)
                          : 0;
      if (run >= kShortestErasedRun) {
        out += CapParam("ech", run);  // the cursor stays where it is
        for (int erased = 1; erased < run; ++erased) {
          shown.cells[at + static_cast<size_t>(erased) * 2] = cells[at];
          shown.cells[at + static_cast<size_t>(erased) * 2 + 1] = cells[at + 1];
        }
        shown.column = terminalColumn;
        column += run - 1;
        continue;
      }
      out += GlyphFor(shown, look.hidden ? blank : style.glyphs[cells[at]], style);
      // At the right margin the cursor waits to wrap: its place is not to be counted on.
      shown.column = terminalColumn + 1 < view.columns ? terminalColumn + 1 : -1;
      if (shown.column < 0) shown.row = -1;
    }
  }
  shown.cellsKnown = true;
  if (style.usesAlternateCharset && shown.alternateCharset != 0) {
    out += Capability("rmacs");
    shown.alternateCharset = 0;
  }
  int cursorTerminalRow = TerminalRowOf(view, cursorRow);
  if (cursorTerminalRow < 0) cursorTerminalRow = TerminalRowOf(view, cursorRow == 1 ? 2 : cursorRow - 1);
  MoveTo(out, shown, cursorTerminalRow, view.left + cursorColumn - 1);
  return out;
}
