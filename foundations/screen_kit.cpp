// The screen toolkit: beep, frames, titled windows, aligned text, snapshots, long dates and the
// bottom row's notices.
#include "foundations/screen_kit.h"

#include "basics/cp437.h"
#include "foundations/console.h"
#include "foundations/dos.h"

namespace {

// Draws frames, windows and notices by moving the console's cursor and writing characters, so
// coordinates count from the corner of the active window. OpenTitledWindow leaves a smaller window
// active inside its frame. SaveScreen and RestoreScreen copy the cells and the cursor but not the
// window, while ShowBottomNotice also keeps the window and attribute for PutBackUnderNotice to
// restore.
struct FrameGlyphs {
  uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};
constexpr FrameGlyphs kDoubleFrame{205, 186, 201, 187, 200, 188};
constexpr FrameGlyphs kSingleFrame{196, 179, 218, 191, 192, 217};

void PutGlyph(int column, int row, uint8_t glyph) {
  MoveCursor(column, row);
  WriteChar(glyph);
}

void DrawFrame(const FrameGlyphs& glyphs, int x1, int y1, int x2, int y2) {
  // Coordinates are bytes on the PC: a box drawn backwards wraps round to 255 lines.
  const int horizontal = (x2 - x1 - 1) & 0xFF;
  const int vertical = (y2 - y1 - 1) & 0xFF;
  // The runs leave the corners out: from column 5 to 10 the count is 4, which fills columns 6 to
  // 9. With x1 equal to x2 it is -1, masked to 255.
  for (int i = 1; i <= horizontal; ++i) {
    PutGlyph(x1 + i, y1, glyphs.horizontal);
    PutGlyph(x1 + i, y2, glyphs.horizontal);
  }
  for (int i = 1; i <= vertical; ++i) {
    PutGlyph(x1, y1 + i, glyphs.vertical);
    PutGlyph(x2, y1 + i, glyphs.vertical);
  }
  PutGlyph(x1, y1, glyphs.topLeft);
  PutGlyph(x2, y1, glyphs.topRight);
  PutGlyph(x1, y2, glyphs.bottomLeft);
  PutGlyph(x2, y2, glyphs.bottomRight);
}

// Sunday comes first, to match a day of week of 0, and each name carries the comma and blank that
// follow it in LongDate.
constexpr std::string_view kEnglishWeekdays[7] = {"Sunday, ",   "Monday, ", "Tuesday, ", "Wednesday, ",
                                                  "Thursday, ", "Friday, ", "Saturday, "};
constexpr std::string_view kFrenchWeekdays[7] = {"Dimanche, ", "Lundi, ",    "Mardi, ", "Mercredi, ",
                                                 "Jeudi, ",    "Vendredi, ", "Samedi, "};
constexpr std::string_view kEnglishMonths[12] = {"January, ",   "February, ", "March, ",    "April, ",
                                                 "May, ",       "June, ",     "July, ",     "August, ",
                                                 "September, ", "October, ",  "November, ", "December, "};
constexpr std::string_view kFrenchMonths[12] = {"janvier, "_cp,   "février, "_cp, "mars, "_cp,     "avril, "_cp,
                                                "mai, "_cp,       "juin, "_cp,    "juillet, "_cp,  "août, "_cp,
                                                "septembre, "_cp, "octobre, "_cp, "novembre, "_cp, "décembre, "_cp};

}  // namespace

// The speaker is the terminal's bell, which sounds on its own: nothing waits for the tone.
void Beep() {
  ToneOn(500);
  ToneOff();
}

void DrawDoubleFrame(int x1, int y1, int x2, int y2) { DrawFrame(kDoubleFrame, x1, y1, x2, y2); }
void DrawSingleFrame(int x1, int y1, int x2, int y2) { DrawFrame(kSingleFrame, x1, y1, x2, y2); }

void OpenTitledWindow(int x1, int y1, int x2, int y2, std::string_view title) {
  SetWindow(x1, y1, x2, y2);
  ClearWindow();
  // Relative to the window just set, and one column narrower than it: for x1 = 10 and x2 = 70 the
  // frame spans columns 1 to 60 of 61.
  DrawDoubleFrame(1, 1, x2 - x1, y2 - y1 + 1);
  // Leaves room for a blank on each side: in that frame a title of 10 starts its blank at column
  // 25 and fills 26 to 35.
  MoveCursor((x2 - x1 - static_cast<int>(title.size())) / 2, 1);
  WriteChar(' ');
  WriteText(title);
  WriteChar(' ');
  NewLine();
  // Absolute screen coordinates again, inside the frame, so that later text and clearing leave the
  // border alone.
  SetWindow(x1 + 2, y1 + 1, x2 - 2, y2 - 1);
  MoveCursor(1, 1);
}

// With width 80 and 10 characters, centred text starts at column 35, and right-aligned text at 68,
// ending at 77. Right-aligned text longer than width - 3 would start before column 1.
void WriteAligned(int row, int width, bool centred, std::string_view text) {
  const int length = static_cast<int>(text.size());
  MoveCursor(centred ? (width - length) / 2 : width - 2 - length, row);
  WriteText(text);
}

ScreenSnapshot SaveScreen() {
  ScreenSnapshot snapshot;
  snapshot.cursorColumn = static_cast<uint8_t>(CursorColumn());
  snapshot.cursorRow = static_cast<uint8_t>(CursorRow());
  snapshot.buffer = Console().buffer;
  return snapshot;
}

// The cursor lands where it was only if the window active at SaveScreen is active again, since its
// position is relative to that window.
void RestoreScreen(const ScreenSnapshot& snapshot) {
  ReplaceScreenBuffer(snapshot.buffer);
  MoveCursor(snapshot.cursorColumn, snapshot.cursorRow);
}

// Day 4 of month 3 in 2025, with day of week 2, gives "Tuesday, 4 March, 2025" in English.
std::string LongDate(bool english) {
  const DosDate today = TodayDate();
  std::string text(english ? kEnglishWeekdays[today.dayOfWeek % 7] : kFrenchWeekdays[today.dayOfWeek % 7]);
  text += std::to_string(today.day);
  text += ' ';
  text += english ? kEnglishMonths[(today.month - 1) % 12] : kFrenchMonths[(today.month - 1) % 12];
  text += std::to_string(today.year);
  return text;
}

UnderNotice ShowBottomNotice(std::string_view notice) {
  // Taken before SetWindow and ClearWindow, which would otherwise change the window, cursor and
  // cells to be kept.
  const UnderNotice covered{SaveScreen(), Console().window, ActiveAttribute()};
  SetWindow(1, kScreenRows, kScreenColumns, kScreenRows);
  ClearWindow();
  // One column short of the row's end, so that the cursor stays on the row.
  WriteText(notice.substr(0, kScreenColumns - 1));
  PresentScreen();
  return covered;
}

void PutBackUnderNotice(const UnderNotice& covered) {
  const ConsoleWindow& window = covered.window;
  // The window comes back before the cursor, whose saved position is relative to it. Nested
  // notices have to be put back in reverse order, as each holds the whole screen it covered.
  SetWindow(window.left, window.top, window.right, window.bottom);
  // The cells alone: over a child program's output the terminal stays as the child left it.
  Console().buffer = covered.screen.buffer;
  MoveCursor(covered.screen.cursorColumn, covered.screen.cursorRow);
  ActiveAttribute() = covered.attribute;
  PresentScreen();
}
