// The screen toolkit both programs share: a short beep, double and single frames, a framed
// window with a centred title, aligned text, a snapshot of the whole screen, the long date and
// a notice on the bottom row.
// Every routine writes in the active attribute and keeps no state between calls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundations/console.h"
#include "foundations/platform.h"

// The screen as it stands: its cells and the cursor. SaveScreen takes one, RestoreScreen puts
// it back in the active window; a notice on the bottom row keeps one too.
struct ScreenSnapshot {
  std::array<uint8_t, kTextBufferBytes> buffer{};
  uint8_t cursorColumn = 1;  // relative to the window active when it was taken
  uint8_t cursorRow = 1;
};

void Beep();
void DrawDoubleFrame(int x1, int y1, int x2, int y2);
void DrawSingleFrame(int x1, int y1, int x2, int y2);
void OpenTitledWindow(int x1, int y1, int x2, int y2, std::string_view title);
void WriteAligned(int row, int width, bool centred, std::string_view text);
ScreenSnapshot SaveScreen();
void RestoreScreen(const ScreenSnapshot& snapshot);
std::string LongDate(bool english);

// A notice of one line on the bottom row of the screen, over whatever stands there, in the
// active attribute and presented at once. What it covered (the cells, the window, the cursor
// and the attribute) comes back with PutBackUnderNotice.
struct UnderNotice {
  ScreenSnapshot screen;  // the cursor relative to `window`
  ConsoleWindow window;
  uint8_t attribute = 7;
};
UnderNotice ShowBottomNotice(std::string_view notice);
void PutBackUnderNotice(const UnderNotice& covered);
