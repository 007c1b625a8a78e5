// The PC text console: an 8000-byte text buffer (80×25 visible), the active window, the
// cursor and the active attribute, the write, wrap and scroll rules, and the keyboard with its
// line editor. Every operation works on the buffer alone; the machine sees it only when the
// program waits (for a key, a pause or a child program).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundations/platform.h"

// Absolute window corners and cursor place, 1-based, on the 80×25 screen.
struct ConsoleWindow {
  int left = 1;
  int top = 1;
  int right = kScreenColumns;
  int bottom = kScreenRows;
};

struct ConsoleState {
  std::array<uint8_t, kTextBufferBytes> buffer{};  // character then attribute per cell
  ConsoleWindow window;
  int cursorX = 1;  // absolute column
  int cursorY = 1;  // absolute row
  uint8_t activeAttribute = 7;
  bool monochrome = false;
  bool breakCheck = true;
  std::optional<uint8_t> pendingScan;  // second half of an extended key already read
  // After a child program the terminal shows what the child left: writes go to it as a
  // teletype until the buffer is next presented whole.
  bool teletype = false;
  bool needFullRedraw = true;
  // The idle logout: what ends the program once the waits for a key have added up to the limit
  // without one (0: off), and how much of it has gone since the last key.
  long idleLimitMs = 0;
  long idleSpentMs = 0;
  void (*onIdle)() = nullptr;
  // Work that waits until the first frame has been shown.
  void (*afterFirstFrame)() = nullptr;
};

// The console of the running program. ResetConsole gives a blank screen in attribute 7, the
// whole screen as window, and reads the adapter (monochrome or colour) from the machine.
ConsoleState& Console();
void ResetConsole();

// Attribute byte helpers: foreground bits 0-3, background bits 4-6, blink bit 7.
uint8_t& ActiveAttribute();
bool IsMonochrome();

void SetWindow(int x1, int y1, int x2, int y2);
void MoveCursor(int column, int row);  // relative to the window; outside it: ignored
int CursorColumn();
int CursorRow();
void ClearWindow();
void ClearToLineEnd();
void WriteChar(uint8_t character);
void WriteText(std::string_view text);  // code page 437 bytes
void WriteNumber(long number, int width);
void NewLine();
void SetForeground(int colour);

// The character and attribute of an absolute cell (1-based), for tests and presenters.
uint8_t CellCharacter(int column, int row);
uint8_t CellAttribute(int column, int row);

// Keyboard. GetKey waits; an extended key gives 0 and then its scan code at the next call.
uint8_t GetKey();
// Waits for a key and takes it whole: an extended key comes as {0, scan} in one call, and its
// scan code never reaches the next reader. Every pause, prompt and field reads with it, so that
// a function or cursor key counts as none of the characters a reader waits for.
PcKey ReadWholeKey();
bool KeyWaiting();
// Waits until a key is waiting or `ms` milliseconds have passed, with the screen presented.
bool WaitForKeyOrTimeout(int ms);
// The line editor with echo: at most 126 characters typed, Backspace, Esc erases the line,
// Enter ends it (echoing CR LF), extended keys ignored. Gives the first `max` characters. A
// character that code page 437 lacks is refused with the bell: nothing the program holds could
// keep it.
std::string ReadLine(size_t max);
// A line typed for a field that can keep what code page 437 lacks (one saved in a UTF-8 file):
// the code page 437 text the program holds, '?' for each such character, as the screen shows
// it; and the same line in UTF-8 as it was typed.
struct TypedLine {
  std::string text;
  std::string utf8;
  bool beyondCp437 = false;  // a character of the line is one that code page 437 lacks
};
// The line editor of ReadLine; with `keepsUnicode`, a character that code page 437 lacks is
// taken, echoed as '?', and kept in `utf8`.
TypedLine ReadTypedLine(size_t max, bool keepsUnicode);
// A number read from a keyboard line: empty lines are read over (the cursor goes down a row);
// gives no value when the line holds something that is not a number.
std::optional<long> ReadNumber();

void Pause(int ms);

// The idle logout: from now on, `onIdle` (which must end the program) is called once the time
// spent waiting for a key since the last one reaches `limitMs`; 0 turns it off. Only the waits
// of GetKey, WaitForKeyOrTimeout and Pause (the idle screen's) count: never the time a child
// program runs or the program works, so nothing that runs is ever cut short.
void SetIdleLimit(long limitMs, void (*onIdle)());
// Runs `work` once, right after the next frame is shown: what need not delay the first screen.
void AfterFirstFrame(void (*work)());
// The speaker is the terminal's bell: ToneOn rings it once, whatever the pitch asked for (a
// terminal cannot be given one), and ToneOff has nothing left to stop.
void ToneOn(int hertz);
void ToneOff();
void SetBreakCheck(bool on);

// Draws the buffer on the machine now (the console does this itself before every wait).
void PresentScreen();
// A child program has written to the terminal: from now on writes also go to it as a
// teletype, until the buffer is next presented whole.
void EnterTeletype();
// Puts a whole buffer back (a screen snapshot); the terminal is then drawn anew.
void ReplaceScreenBuffer(const std::array<uint8_t, kTextBufferBytes>& buffer);
