// Counts an ideal repaint: runs of changed cells left to right, top to bottom, as a terminal
// writer with no knowledge of erase or scroll sequences would send them.
#include "bench/terminal/repaint_budget.h"

#include <string>

namespace bench {
namespace {

// Leaves the text out, because BudgetOf also uses it to decide whether a new glyph can go out
// under the attributes already set.
bool SameLook(const e2e::Cell& a, const e2e::Cell& b) {
  return a.foreground == b.foreground && a.background == b.background && a.bold == b.bold &&
         a.underline == b.underline && a.italic == b.italic && a.blink == b.blink && a.reverse == b.reverse;
}

bool SameCell(const e2e::Cell& a, const e2e::Cell& b) { return a.text == b.text && SameLook(a, b); }

// The shortest code for each kind of colour. As foreground, index 3 gives "33", index 9 gives 90 +
// 9 - 8 = "91", and index 200 gives "38;5;200".
std::string ColourCode(const e2e::Colour& colour, bool foreground) {
  switch (colour.kind) {
    case e2e::ColourKind::Default: return foreground ? "39" : "49";
    case e2e::ColourKind::Indexed:
      if (colour.index < 8) return std::to_string((foreground ? 30 : 40) + colour.index);
      if (colour.index < 16) return std::to_string((foreground ? 90 : 100) + colour.index - 8);
      return std::string(foreground ? "38;5;" : "48;5;") + std::to_string(colour.index);
    case e2e::ColourKind::Rgb:
      return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(colour.red) + ";" +
             std::to_string(colour.green) + ";" + std::to_string(colour.blue);
  }
  return "";
}

// ESC [ 0 ; attributes ; colours m: a reset and then everything the cell needs.
size_t SgrLength(const e2e::Cell& cell) {
  std::string codes = "0";
  if (cell.bold) codes += ";1";
  if (cell.italic) codes += ";3";
  if (cell.underline) codes += ";4";
  if (cell.blink) codes += ";5";
  if (cell.reverse) codes += ";7";
  codes += ";" + ColourCode(cell.foreground, true);
  codes += ";" + ColourCode(cell.background, false);
  // The 3 stands for ESC, [ and m. A bold cell in default colours has the codes "0;1;39;49", 9
  // characters, so it costs 12 bytes.
  return 3 + codes.size();
}

// ESC [ row ; column H
size_t MoveLength(int row, int column) { return 4 + std::to_string(row).size() + std::to_string(column).size(); }

}  // namespace

Screen TakeScreen(const e2e::TerminalSession& session) {
  Screen screen;
  screen.rows = session.Rows();
  screen.columns = session.Columns();
  // The session counts cells from 1, while the vector filled here is indexed from 0.
  for (int row = 1; row <= screen.rows; ++row) {
    for (int column = 1; column <= screen.columns; ++column) {
      screen.cells.push_back(session.CellAt(row, column));
    }
  }
  return screen;
}

RepaintBudget BudgetOf(const Screen& before, const Screen& after) {
  RepaintBudget budget;
  // Kept across runs and rows, since a cursor move does not change attributes. It points into
  // after.cells, which stays unchanged during the call.
  const e2e::Cell* look = nullptr;  // what the last SGR set
  for (int row = 0; row < after.rows; ++row) {
    bool inRun = false;
    for (int column = 0; column < after.columns; ++column) {
      const size_t at = static_cast<size_t>(row * after.columns + column);
      const e2e::Cell& cell = after.cells[at];
      // A cell beyond the end of the earlier screen counts as changed. An unchanged cell ends the
      // run, so the next changed one pays for a move.
      if (at < before.cells.size() && SameCell(before.cells[at], cell)) {
        inRun = false;
        continue;
      }
      ++budget.changedCells;
      // Terminal positions count from 1: row 0, column 9 is sent as 1 and 10, which costs 4 + 1 +
      // 2 = 7 bytes.
      if (!inRun) budget.bytes += MoveLength(row + 1, column + 1);
      inRun = true;
      if (look == nullptr || !SameLook(*look, cell)) {
        ++budget.attributeChanges;
        budget.bytes += SgrLength(cell);
        look = &cell;
      }
      budget.bytes += cell.text.empty() ? 0 : cell.text.size();
    }
  }
  return budget;
}

}  // namespace bench
