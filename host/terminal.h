// The host terminal as the PC's text screen: draws the 80×25 cells through terminfo (only what
// changed reaches the terminal, one write a frame), keeps the terminal's own screen (never the
// alternate one), hands the terminal to child programs and writes as a teletype after them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/terminal_charset.h"

// What the settings choose of the terminal's looks and keys.
struct TerminalChoices {
  bool terminalPalette = false;  // the terminal's own 16 colours, never the PC's
  bool metaDigits = false;       // U+00B0 to U+00B9 may be Alt with a digit
};

// Whether standard output is a terminal: where it is not, a notice meant for the screen is
// printed as text instead.
bool StandardOutputIsTerminal();

class Terminal {
 public:
  // Takes over the terminal on standard input and output; nullptr and a one-line reason
  // when there is none, or no type (TERM unset, empty or "dumb"). A type terminfo lacks is
  // drawn as its family's or as a plain ANSI terminal, with one line on standard error that
  // says so first ("program: the terminal type ... is drawn as ..."), and TERM is set to what
  // stands in, for the programs started from then on.
  static std::unique_ptr<Terminal> Open(std::string_view program, std::string& error, const TerminalChoices& choices);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // `cells`: 4000 bytes, character then attribute; cursor 1-based. While the terminal shows a
  // child program's output, only a full redraw takes the screen back.
  void Present(const uint8_t* cells, int cursorColumn, int cursorRow, bool fullRedraw);
  // A character after a child program, below its output: CR, LF and Backspace (8) move the
  // cursor, every other byte is its glyph in the attribute's colours. Sent at the next wait.
  void Teletype(uint8_t character, uint8_t attribute);
  bool IsMonochrome() const;
  // Whether the terminal is smaller than the screen needs (it shows the notice instead).
  bool TooSmall() const;
  // The language of the notice a terminal too small shows; drawn again when it stands.
  void SetNoticeLanguage(bool english);
  // Whether the terminal should report mouse clicks (where its type knows how): on only while
  // the program waits on a screen with places to click, so that selecting text elsewhere
  // works as usual. Never while a child program or the teletype has the terminal. Sent with
  // the next frame.
  void ReportClicks(bool on);
  // The screen cell (1-based) under a click at the terminal's row and column; false when the
  // click is outside the screen.
  bool ScreenCellOfClick(int terminalRow, int terminalColumn, int& row, int& column) const;
  // Sent with whatever goes out next.
  void Bell();
  // Sends what is waiting (the teletype's text, a bell, a change of mouse reports) in one write.
  void Flush();

  // The terminal was resized (SIGWINCH): the last frame is drawn again at the new size.
  void Resized();
  // The program was continued after a stop: terminal modes set again, screen repainted.
  void Continued();
  // Ctrl-L: the whole terminal drawn again, unless a child's output stands on it.
  // False when nothing was drawn (the teletype has the terminal).
  bool RedrawAll();

  // Before a child program: the whole terminal cleared in its own colours (sgr0, then clear),
  // what the program wrote on its cleared screen for the child (a line such as "Type EXIT to
  // return") drawn from the terminal's top left, the cursor at the text cursor from there, and
  // the terminal's modes as they were at start.
  void HandOver();
  // After it: keys typed meanwhile discarded, raw modes again, the modes a child may have
  // left on reset without moving the cursor, nothing repainted; writes go to the terminal
  // as a teletype until the next full redraw.
  void TakeBack();

  // The whole terminal cleared in its own colours, the cursor at the top left (before an end
  // that leaves the terminal as F10 does).
  void Clear();

  // The end of the program: what was drawn stays, the cursor at the text cursor, the modes
  // as they were at start. With `reportFollows` the cursor goes to column 1 of a line of its
  // own at the bottom, for the text written after.
  void Restore(bool reportFollows = false);

 private:
  struct State;
  explicit Terminal(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};
