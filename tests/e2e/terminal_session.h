// A program run in a pseudo-terminal whose output is read into a libvterm screen: what an
// end-to-end test sees (text, colours, attributes, cursor, title, alternate screen, exit code,
// raw bytes) and how it types (keys as an xterm sends them). Knows nothing of the programs
// under test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/private_system.h"

struct VTerm;
struct VTermScreen;

namespace e2e {

// Generous, so that a loaded CI machine does not fail a test; a wait returns false at the end
// of it instead of hanging.
inline constexpr std::chrono::milliseconds kDefaultTimeout{10000};

struct SessionOptions {
  std::vector<std::string> argv;                      // argv[0] is the path of the program
  std::filesystem::path workingDirectory;             // empty: the test's own
  std::map<std::string, std::string> setEnvironment;  // added to or replacing the test's own
  std::vector<std::string> unsetEnvironment;          // removed from it
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  // LC_ALL of the program: the emulated terminal speaks UTF-8. Empty leaves the locale alone.
  std::string locale = "C.UTF-8";
  // A system of the program's own, as another user (see private_system.h).
  std::optional<PrivateSystem> privateSystem;
};

enum class ColourKind { Default, Indexed, Rgb };

// A cell colour as the program set it: a palette index for SGR 30-37, 90-97, 40-47, 100-107
// and 38;5 / 48;5 (so 0-7 are ANSI order: 1 red, 4 blue), the terminal default for 39/49.
struct Colour {
  ColourKind kind = ColourKind::Default;
  int index = -1;                        // for Indexed
  uint8_t red = 0, green = 0, blue = 0;  // for Rgb
  bool operator==(const Colour&) const = default;
};

struct Cell {
  std::string text;  // UTF-8; " " for an empty cell
  Colour foreground;
  Colour background;
  bool bold = false;
  bool underline = false;
  bool italic = false;
  bool blink = false;
  bool reverse = false;
};

// 1-based, as the programs count rows and columns.
struct Position {
  int row = 0;
  int column = 0;
  bool operator==(const Position&) const = default;
};

struct ExitStatus {
  bool exited = false;  // ended by exit(); otherwise by a signal
  int code = 0;         // exit code when exited
  int signal = 0;       // the signal otherwise
};

// For failure messages.
std::ostream& operator<<(std::ostream& out, const Colour& colour);
std::ostream& operator<<(std::ostream& out, const Position& position);

enum class Key {
  Enter,
  Tab,
  Backspace,
  Escape,
  Up,
  Down,
  Left,
  Right,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
};

enum Modifier : unsigned { kNoModifier = 0, kShift = 1, kAlt = 2, kCtrl = 4 };

// Byte sequences of an xterm, for Send.
namespace keys {
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF2 = "\x1bOQ";
inline constexpr std::string_view kF3 = "\x1bOR";
inline constexpr std::string_view kF4 = "\x1bOS";
inline constexpr std::string_view kF5 = "\x1b[15~";
inline constexpr std::string_view kF6 = "\x1b[17~";
inline constexpr std::string_view kF7 = "\x1b[18~";
inline constexpr std::string_view kF8 = "\x1b[19~";
inline constexpr std::string_view kF9 = "\x1b[20~";
inline constexpr std::string_view kF10 = "\x1b[21~";
inline constexpr std::string_view kF11 = "\x1b[23~";
inline constexpr std::string_view kF12 = "\x1b[24~";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kCtrlC = "\x03";
}  // namespace keys

// The number of terminal cells a UTF-8 text takes (one per character: the programs show no
// wide characters).
int CellsOf(std::string_view utf8);

// `count` copies of a text.
std::string Repeat(std::string_view text, int count);

class TerminalSession {
 public:
  // Starts the program at once; Started() tells whether that worked.
  explicit TerminalSession(const SessionOptions& options);
  // Kills the program if it still runs.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool Started() const { return pid_ > 0; }
  const std::string& StartError() const { return startError_; }
  pid_t Pid() const { return pid_; }

  // Typing. Bytes go to the program as they stand (text in UTF-8, control codes, escape
  // sequences). An Esc followed by more bytes at once reads as Alt plus those bytes: wait
  // for the program to react before sending the next key.
  void Send(std::string_view bytes);
  // F1 to F12 as an xterm sends them.
  void PressFunction(int number);
  // A named key as the emulated terminal sends it in its current modes (cursor keys follow
  // the application cursor mode that the program set).
  void Press(Key key, unsigned modifiers = kNoModifier);
  // A click of the left button at row, column (1-based), pressed and released, reported in
  // the mouse mode and encoding the program set; nothing at all when it set none.
  void Click(int row, int column);
  // Ctrl+letter: the control code (Ctrl-C is byte 3).
  void PressCtrl(char letter);
  // Alt+character: Esc and the character.
  void PressAlt(char character);

  // Reading. Every wait reads and interprets output until the condition holds or the timeout
  // passes, and returns whether the condition holds.
  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kDefaultTimeout);
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = kDefaultTimeout);
  bool WaitForTextAt(int row, int column, std::string_view text, std::chrono::milliseconds timeout = kDefaultTimeout);
  // Until no byte has arrived for `quiet`.
  bool WaitForQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(300),
                    std::chrono::milliseconds timeout = kDefaultTimeout);
  // Reads output for that long, whatever comes.
  void Pump(std::chrono::milliseconds duration);
  // Reads the output that has arrived, without waiting; true when some came. For a caller that
  // watches many sessions at once.
  bool ReadAvailable() { return ReadOnce(0); }
  // Reads until the program has ended and its output is in; nullopt on timeout.
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout = kDefaultTimeout);
  // Bytes that reach the emulator as if another program had written them on the terminal
  // (a shell's notice while the program was stopped, say).
  void Scribble(std::string_view bytes);
  // Whether the terminal's line settings are back to a shell's: canonical input with echo.
  bool LineSettingsCooked() const;
  // Gives the terminal a new size: the emulator's and the pseudo-terminal's, so that the
  // program gets SIGWINCH.
  void Resize(int rows, int columns);
  // Whether the program still runs (reaps it when it has ended).
  bool Running();

  // The screen, 1-based.
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // The whole row, one character per cell, empty cells as blanks, in UTF-8.
  std::string RowText(int row) const;
  // `length` cells from row, column.
  std::string Text(int row, int column, int length) const;
  // Column where `text` starts in the row, 0 when it is not there.
  int FindInRow(int row, std::string_view text) const;
  std::optional<Position> Find(std::string_view text) const;
  // Every row with trailing blanks cut, joined by newlines: for failure messages.
  std::string ScreenText() const;
  Cell CellAt(int row, int column) const;
  Position Cursor() const;
  bool CursorVisible() const { return cursorVisible_; }
  const std::string& Title() const { return title_; }
  const std::string& IconName() const { return iconName_; }
  bool ReverseScreen() const { return reverseScreen_; }
  int MouseMode() const { return mouseMode_; }  // libvterm's VTERM_PROP_MOUSE_*: 0 is none
  bool AlternateScreen() const { return alternateScreen_; }
  int Bells() const { return bells_; }

  // Every byte the program wrote to the terminal, from the start.
  const std::string& Received() const { return received_; }
  size_t BytesReceived() const { return received_.size(); }

  // libvterm's callbacks.
  void OnOutput(const char* bytes, size_t length);
  void OnTitle(std::string_view title) { title_ = title; }
  void OnIconName(std::string_view name) { iconName_ = name; }
  void OnReverseScreen(bool reverse) { reverseScreen_ = reverse; }
  void OnMouseMode(int mode) { mouseMode_ = mode; }
  void OnAlternateScreen(bool active) { alternateScreen_ = active; }
  void OnCursorVisible(bool visible) { cursorVisible_ = visible; }
  void OnBell() { ++bells_; }

 private:
  // Waits up to `timeoutMs` for output and interprets what came; true when bytes came.
  bool ReadOnce(int timeoutMs);
  void WriteToProgram(std::string_view bytes);
  bool Reap(bool block);

  int rows_;
  int columns_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool endOfOutput_ = false;
  std::optional<ExitStatus> exit_;
  std::string startError_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string received_;
  std::string title_;
  std::string iconName_;
  bool reverseScreen_ = false;
  int mouseMode_ = 0;
  bool alternateScreen_ = false;
  bool cursorVisible_ = true;
  int bells_ = 0;
};

}  // namespace e2e
