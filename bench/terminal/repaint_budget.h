// The fewest bytes a program could send to turn one screen into another: each run of changed
// cells costs a cursor move, each change of colour or attribute along it an SGR sequence, and
// each cell its glyph in UTF-8. The benchmark holds the bytes a program really sent against it.
#pragma once

#include <cstddef>
#include <vector>

#include "tests/e2e/terminal_session.h"

namespace bench {

struct Screen {
  int rows = 0;
  int columns = 0;
  std::vector<e2e::Cell> cells;  // row by row
};

Screen TakeScreen(const e2e::TerminalSession& session);

struct RepaintBudget {
  size_t changedCells = 0;
  size_t attributeChanges = 0;  // SGR sequences the repaint needs
  size_t bytes = 0;             // glyphs, SGR sequences and cursor moves together
};

RepaintBudget BudgetOf(const Screen& before, const Screen& after);

}  // namespace bench
