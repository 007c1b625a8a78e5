// The host terminal as the PC's text screen: draws the 80×25 cells through curses (only
// what changed reaches the terminal), keeps the terminal's own screen (never the alternate
// one), hands the terminal to child programs and writes as a teletype after them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Code page 437 text as UTF-8 for the terminal's own output (the report at the end of a
// program): bytes from 0x80 become their glyphs, the others stay as they are, so line ends
// still end lines.
std::string TextForTerminal(std::string_view cp437);

class Terminal {
 public:
  // Takes over the terminal on standard input and output; nullptr and a one-line reason
  // when there is none or its type is unknown.
  static std::unique_ptr<Terminal> Open(std::string& error);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // `cells`: 4000 bytes, character then attribute; cursor 1-based. While the terminal shows a
  // child program's output, only a full redraw takes the screen back.
  void Present(const uint8_t* cells, int cursorColumn, int cursorRow, bool fullRedraw);
  // A character after a child program, below its output: CR, LF and Backspace (8) move the
  // cursor, every other byte is its glyph in the attribute's colours.
  void Teletype(uint8_t character, uint8_t attribute);
  bool IsMonochrome() const;
  void Bell();

  // The terminal was resized (SIGWINCH): the last frame is drawn again at the new size.
  void Resized();
  // The program was continued after a stop: terminal modes set again, screen repainted.
  void Continued();

  // Before a child program: curses mode left, terminal cursor at the text cursor, the
  // terminal's modes as they were at start.
  void HandOver();
  // After it: keys typed meanwhile discarded, raw modes again, nothing repainted; writes go
  // to the terminal as a teletype until the next full redraw.
  void TakeBack();

  // The end of the program: what was drawn stays, the cursor at the text cursor, the modes
  // as they were at start.
  void Restore();

 private:
  struct State;
  explicit Terminal(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};
