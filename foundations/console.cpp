// The text console: the buffer, the window, the cursor, the write and scroll rules, the
// keyboard and its line editor. The machine sees the buffer only when the program waits.
#include "foundations/console.h"

#include <algorithm>
#include <vector>

#include "basics/cp437.h"
#include "basics/pc_keys.h"
#include "foundations/numbers.h"
#include "foundations/utf8_text.h"

namespace {

// Keeps the screen as character and attribute pairs in one state that all these functions share.
// Text goes through WriteChar, which fills a cell, moves the cursor and scrolls the window when a
// line feed comes at its bottom row. Waiting for a key presents the buffer first, so that earlier
// writes become visible. After EnterTeletype presenting is suspended and WriteChar also sends
// characters straight to the terminal, until a whole-screen clear or ReplaceScreenBuffer ends that
// mode. ResetConsole has to run first, as it fills in the blank cells and the monochrome flag.
ConsoleState console;

constexpr uint8_t kBlank = ' ';
constexpr size_t kLineEditorLimit = 126;

// Rows and columns count from 1 and are not checked here, so callers must stay on the screen.
// Column 3 of row 2 gives (80 + 2) * 2 = 164.
size_t CellOffset(int column, int row) {
  return (static_cast<size_t>(row - 1) * kScreenColumns + static_cast<size_t>(column - 1)) * 2;
}

void PutCell(int column, int row, uint8_t character, uint8_t attribute) {
  const size_t offset = CellOffset(column, row);
  console.buffer[offset] = character;
  console.buffer[offset + 1] = attribute;
}

// Rows are copied from the top down, so each source row is read before it is overwritten. A window
// one row high skips the copying and is just blanked.
void ScrollWindowUp() {
  const ConsoleWindow& w = console.window;
  const size_t rowBytes = static_cast<size_t>(w.right - w.left + 1) * 2;
  for (int row = w.top; row < w.bottom; ++row) {
    std::copy_n(console.buffer.begin() + static_cast<long>(CellOffset(w.left, row + 1)), rowBytes,
                console.buffer.begin() + static_cast<long>(CellOffset(w.left, row)));
  }
  for (int column = w.left; column <= w.right; ++column) {
    PutCell(column, w.bottom, kBlank, console.activeAttribute);
  }
}

// The column stays as it is; going back to the left edge is the caller's part.
void LineFeed() {
  if (console.cursorY < console.window.bottom) {
    ++console.cursorY;
  } else {
    ScrollWindowUp();
  }
}

bool IsWholeScreen(const ConsoleWindow& w) {
  return w.left == 1 && w.top == 1 && w.right == kScreenColumns && w.bottom == kScreenRows;
}

// The whole buffer is about to be shown again. Only when a child program's output stands on
// the terminal must the terminal be drawn anew; otherwise the changed cells are enough, and
// the screen does not flash blank between two frames.
void EndTeletype() {
  if (!console.teletype) return;
  console.teletype = false;
  console.needFullRedraw = true;
}

// The line editor's Backspace: one cell back (to the end of the row above when the line has
// wrapped) and a blank there.
void EraseBackward() {
  if (console.cursorX > console.window.left) {
    --console.cursorX;
  } else if (console.cursorY > console.window.top) {
    --console.cursorY;
    console.cursorX = console.window.right;
  } else {
    return;
  }
  PutCell(console.cursorX, console.cursorY, kBlank, console.activeAttribute);
  // The first backspace steps onto the character, the blank wipes it but advances, and the second
  // backspace steps back again.
  if (console.teletype) {
    Machine().Teletype(8, console.activeAttribute);
    Machine().Teletype(kBlank, console.activeAttribute);
    Machine().Teletype(8, console.activeAttribute);
  }
}

}  // namespace

ConsoleState& Console() { return console; }

void ResetConsole() {
  console = ConsoleState{};
  // A fresh state holds zero bytes, which are neither blanks nor attribute 7.
  for (size_t i = 0; i < console.buffer.size(); i += 2) {
    console.buffer[i] = kBlank;
    console.buffer[i + 1] = 7;
  }
  console.monochrome = Machine().IsMonochrome();
}

uint8_t& ActiveAttribute() { return console.activeAttribute; }
bool IsMonochrome() { return console.monochrome; }

void SetWindow(int x1, int y1, int x2, int y2) {
  // A bad rectangle changes nothing: the old window and the cursor stay.
  if (x1 < 1 || x1 > x2 || x2 > kScreenColumns || y1 < 1 || y1 > y2 || y2 > kScreenRows) return;
  console.window = ConsoleWindow{x1, y1, x2, y2};
  console.cursorX = x1;
  console.cursorY = y1;
}

void MoveCursor(int column, int row) {
  const ConsoleWindow& w = console.window;
  if (column < 1 || row < 1 || column > w.right - w.left + 1 || row > w.bottom - w.top + 1) return;
  // In a window whose left edge is 10, column 3 becomes absolute column 12.
  console.cursorX = w.left + column - 1;
  console.cursorY = w.top + row - 1;
}

int CursorColumn() { return console.cursorX - console.window.left + 1; }
int CursorRow() { return console.cursorY - console.window.top + 1; }

void ClearWindow() {
  const ConsoleWindow& w = console.window;
  for (int row = w.top; row <= w.bottom; ++row) {
    for (int column = w.left; column <= w.right; ++column) {
      PutCell(column, row, kBlank, console.activeAttribute);
    }
  }
  console.cursorX = w.left;
  console.cursorY = w.top;
  // After clearing a smaller window, a child's output may still stand around it, so teletype mode
  // goes on.
  if (IsWholeScreen(w)) EndTeletype();
}

void ClearToLineEnd() {
  for (int column = console.cursorX; column <= console.window.right; ++column) {
    PutCell(column, console.cursorY, kBlank, console.activeAttribute);
  }
}

void WriteChar(uint8_t character) {
  if (console.teletype) Machine().Teletype(character, console.activeAttribute);
  if (character == '\r') {
    console.cursorX = console.window.left;
    return;
  }
  if (character == '\n') {
    LineFeed();
    return;
  }
  PutCell(console.cursorX, console.cursorY, character, console.activeAttribute);
  // The wrap happens at once, not at the next character: filling the bottom right cell of the
  // window already scrolls it.
  if (++console.cursorX > console.window.right) {
    console.cursorX = console.window.left;
    LineFeed();
  }
}

void WriteText(std::string_view text) {
  for (const char c : text) WriteChar(static_cast<uint8_t>(c));
}

// Pads on the left: 42 in width 5 gets three blanks. A number longer than the width is written
// whole.
void WriteNumber(long number, int width) {
  const std::string digits = std::to_string(number);
  for (int pad = width - static_cast<int>(digits.size()); pad > 0; --pad) WriteChar(kBlank);
  WriteText(digits);
}

void NewLine() {
  WriteChar('\r');
  WriteChar('\n');
}

void SetForeground(int colour) {
  // The mask keeps the background and drops the old blink bit, so a colour up to 15 also stops
  // blinking. From attribute 0x71, colour 20 gives 0x70 | 0x04 | 0x80 = 0xF4.
  const auto background = static_cast<uint8_t>(console.activeAttribute & 0x70);
  if (colour <= 15) {
    console.activeAttribute = static_cast<uint8_t>(background | (colour & 0x0F));
  } else {
    console.activeAttribute = static_cast<uint8_t>(background | (colour & 0x0F) | 0x80);
  }
}

uint8_t CellCharacter(int column, int row) { return console.buffer[CellOffset(column, row)]; }
uint8_t CellAttribute(int column, int row) { return console.buffer[CellOffset(column, row) + 1]; }

void PresentScreen() {
  if (console.teletype) return;  // the terminal shows what a child left; keep it
  Machine().Present(console.buffer.data(), console.cursorX, console.cursorY, console.needFullRedraw);
  console.needFullRedraw = false;
  if (void (*work)() = console.afterFirstFrame; work != nullptr) {
    console.afterFirstFrame = nullptr;
    work();
  }
}

void EnterTeletype() {
  console.teletype = true;
  console.needFullRedraw = true;
}

void ReplaceScreenBuffer(const std::array<uint8_t, kTextBufferBytes>& buffer) {
  // Only the cells are replaced; window, cursor and active attribute stay as they are.
  console.buffer = buffer;
  EndTeletype();
}

namespace {

long IdleLeftMs() { return std::max(0L, console.idleLimitMs - console.idleSpentMs); }

bool IdleLogoutOn() { return console.idleLimitMs > 0 && console.onIdle != nullptr; }

// One wait for a key of at most `ms`, its time counted as idle; the idle logout ends the
// program when the limit is reached without a key. Gives whether a key is waiting.
bool IdleWait(long ms) {
  const long wait = std::min(ms, IdleLeftMs());
  const long start = Machine().MonotonicMs();
  const bool key = Machine().WaitForKey(static_cast<int>(wait));
  console.idleSpentMs += Machine().MonotonicMs() - start;
  if (!key && console.idleSpentMs >= console.idleLimitMs) console.onIdle();
  return key;
}

}  // namespace

PcKey ReadWholeKey() {
  if (console.pendingScan) {  // the rest of a key whose 0 GetKey gave
    const uint8_t scan = *console.pendingScan;
    console.pendingScan.reset();
    return PcKey{0, scan};
  }
  PresentScreen();
  if (IdleLogoutOn()) {
    while (!Machine().KeyWaiting() && !IdleWait(IdleLeftMs())) {
    }
  }
  const PcKey key = Machine().ReadKey();
  console.idleSpentMs = 0;
  if (key.code == pc::kCtrlC && console.breakCheck) EndProgram(255, "^C\n");
  return key;
}

uint8_t GetKey() {
  if (console.pendingScan) {
    const uint8_t scan = *console.pendingScan;
    console.pendingScan.reset();
    return scan;
  }
  const PcKey key = ReadWholeKey();
  if (key.code == 0) console.pendingScan = key.scan;  // its scan code at the next call
  return key.code;
}

// A scan code still held here counts as waiting, since the next GetKey returns it without asking
// the machine.
bool KeyWaiting() { return console.pendingScan.has_value() || Machine().KeyWaiting(); }

bool WaitForKeyOrTimeout(int ms) {
  if (console.pendingScan) return true;
  PresentScreen();
  if (IdleLogoutOn()) return IdleWait(std::max(ms, 0));
  return Machine().WaitForKey(ms);
}

std::string ReadLine(size_t max) { return ReadTypedLine(max, false).text; }

TypedLine ReadTypedLine(size_t max, bool keepsUnicode) {
  std::vector<PcKey> typed;  // one key a character
  for (;;) {
    const PcKey key = ReadWholeKey();
    if (key.code == 0) {  // an extended key is not text
      continue;
    } else if (key.code == pc::kEnter) {
      NewLine();
      break;
    } else if (key.code == pc::kBackspace) {
      if (!typed.empty()) {
        typed.pop_back();
        EraseBackward();
      }
    } else if (key.code == pc::kEsc) {
      while (!typed.empty()) {
        typed.pop_back();
        EraseBackward();
      }
    } else if (key.unicode != 0 && !keepsUnicode) {
      // Refused aloud, with the screen toolkit's beep (which stands above the console): the
      // field could not keep it.
      ToneOn(500);
      ToneOff();
    } else if (key.code >= ' ' && typed.size() < kLineEditorLimit) {
      typed.push_back(key);
      WriteChar(key.code);
    }
  }
  if (typed.size() > max) typed.resize(max);
  TypedLine line;
  for (const PcKey& key : typed) {
    line.text.push_back(static_cast<char>(key.code));
    if (key.unicode != 0) {
      AppendUtf8(line.utf8, key.unicode);
      line.beyondCp437 = true;
    } else {
      line.utf8 += Cp437ToUtf8(std::string_view(line.text).substr(line.text.size() - 1));
    }
  }
  return line;
}

std::optional<long> ReadNumber() {
  for (;;) {
    const std::string line = ReadLine(kLineEditorLimit);
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;  // an empty line is read over
    const size_t end = line.find(' ', start);
    // Only the first word is parsed: for "  42 x" start is 2 and end is 4, which leaves "42". When
    // no blank follows, npos as the length takes the rest of the line.
    return ParseDosNumber(std::string_view(line).substr(start, end == std::string::npos ? end : end - start));
  }
}

void Pause(int ms) {
  PresentScreen();
  if (!IdleLogoutOn()) return Machine().Sleep(ms);
  // The idle screen pauses between its steps while it waits for a key: that counts as idle,
  // and the logout comes when it is due, not at the end of the step.
  const long step = std::min<long>(ms, IdleLeftMs());
  Machine().Sleep(static_cast<int>(step));
  console.idleSpentMs += step;
  if (console.idleSpentMs >= console.idleLimitMs) console.onIdle();
}

void SetIdleLimit(long limitMs, void (*onIdle)()) {
  console.idleLimitMs = limitMs;
  console.idleSpentMs = 0;
  console.onIdle = onIdle;
}

void AfterFirstFrame(void (*work)()) { console.afterFirstFrame = work; }

void ToneOn(int /*hertz*/) { Machine().Bell(); }
void ToneOff() {}

void SetBreakCheck(bool on) { console.breakCheck = on; }
