// The screen toolkit both programs share: a short beep, double and single frames, a framed
// window with a centred title, aligned text, a snapshot of the whole screen and the long date.
// Every routine writes in the active attribute and keeps no state between calls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundations/platform.h"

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
