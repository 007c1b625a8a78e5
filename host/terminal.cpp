// The terminal's life: taking it over, presenting frames, the teletype after a child program,
// handing it over and taking it back, resizes, continues and the end. What a frame holds is
// made in terminal_frame; the bytes come from terminfo and the table of extras.
#include "host/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "foundations/platform.h"
#include "host/signals.h"
#include "host/terminal_caps.h"
#include "host/terminal_frame.h"
#include "host/terminal_output.h"
#include "hostfs/files.h"

namespace {

bool DirectColourWanted() {
  const char* colourTerm = std::getenv("COLORTERM");
  if (colourTerm != nullptr && (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0)) {
    return true;
  }
  return CapFlag("RGB") || CapFlag("Tc");
}

TerminalTraits ReadTraits() {
  TerminalTraits traits;
  traits.directColour = DirectColourWanted();
  traits.reportsMouse = !CapString("kmous").empty();
  traits.xtermAlternateScreen = CapString("smcup").find("\x1b[?") != std::string::npos;
  return traits;
}

// The Linux console ignores the alternate character set while it is in UTF-8 mode.
bool AlternateCharsetUsable(const char* type) { return std::strncmp(type, "linux", 5) != 0; }

termios RawModes(const termios& original) {
  // Raw mode without signals: Ctrl-C, Ctrl-Z and Ctrl-S reach the program as keys.
  termios raw = original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The PC's cleared screen: blanks in light grey on black (attribute 7), as a launch, the shell
// and the end leave it. On the terminal that is the terminal cleared in its own colours.
constexpr uint8_t kClearedAttribute = 7;

bool IsPlainCell(const uint8_t* cell) { return (cell[0] == ' ' || cell[0] == 0) && cell[1] == kClearedAttribute; }

bool IsClearedScreen(const std::array<uint8_t, kVisibleBytes>& cells) {
  for (size_t cell = 0; cell < cells.size(); cell += 2) {
    if (!IsPlainCell(&cells[cell])) return false;
  }
  return true;
}

}  // namespace

struct Terminal::State {
  termios original{};
  termios raw{};
  FrameStyle style;
  TerminalView view;
  ShownScreen shown;
  std::array<uint8_t, kVisibleBytes> cells{};
  int cursorColumn = 1;
  int cursorRow = 1;
  int keptDroppedRow = 0;
  bool havePicture = false;
  bool teletype = false;          // the terminal shows a child program's output and what follows it
  bool childSinceRedraw = false;  // a child may have left its alternate screen on
  bool restored = false;
  bool noticeShown = false;  // the notice of a terminal too small stands
  bool noticeEnglish = true;
  bool clearedShown = false;  // the terminal shows the last frame as cleared in its own colours
  bool mouseWanted = false;   // the program asked for clicks
  bool mouseOn = false;       // the terminal was told to report them
  std::string pending;        // bytes for the next write
  std::string abnormalEnd;    // what a fatal signal sends: the terminal as the end leaves it

  void CheckSize();
  void Draw(bool whole);
  void DrawOnClearedTerminal();
  void SwitchMouse(bool on);
  std::string ModesBack() const;
  void Flush();
  void OfferRestore() { SetTerminalRestore(TerminalOutputDescriptor(), &original, abnormalEnd); }
};

void Terminal::State::Flush() {
  if (pending.empty()) return;
  WriteToTerminal(pending);
  pending.clear();
}

void Terminal::State::SwitchMouse(bool on) {
  on = on && style.traits.reportsMouse && !teletype && !restored;
  if (on == mouseOn) return;
  mouseOn = on;
  pending += ExtraSequence(on ? Extra::MouseOn : Extra::MouseOff, style.traits);
}

// The modes a program may have left on, reset without moving the cursor: mouse reports,
// bracketed paste, the keypad's application mode, a scroll region (its reset homes the
// cursor, so it is saved around it), a hidden cursor, the look.
std::string Terminal::State::ModesBack() const {
  std::string out = ExtraSequence(Extra::ChildMouseOff, style.traits);
  out += ExtraSequence(Extra::BracketedPasteOff, style.traits);
  out += CapString("rmkx");
  const std::string save = CapString("sc");
  const std::string restore = CapString("rc");
  const std::string region = CapParam("csr", 0, view.rows > 0 ? view.rows - 1 : 0);
  if (!save.empty() && !restore.empty() && !region.empty()) out += save + region + restore;
  out += CapString("cnorm");
  out += CapString("sgr0");
  return out;
}

void Terminal::State::CheckSize() {
  winsize size{};
  int rows = view.rows;
  int columns = view.columns;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  } else if (rows == 0) {
    rows = CapNumber("lines") > 0 ? CapNumber("lines") : kScreenRows;
    columns = CapNumber("cols") > 0 ? CapNumber("cols") : kScreenColumns;
  }
  if (rows == view.rows && columns == view.columns) return;
  view = ViewForSize(rows, columns);
  shown.cellsKnown = false;
}

// The whole terminal cleared in its own colours (sgr0, then clear), and what the program wrote
// on its cleared screen drawn from the terminal's top left, the cursor there too: where the
// terminal is handed to a child or left at the end, it is the terminal's, not the PC picture's.
void Terminal::State::DrawOnClearedTerminal() {
  if (childSinceRedraw) pending += ExtraSequence(Extra::LeaveAlternateScreen, style.traits);
  childSinceRedraw = false;
  pending += CapString("sgr0");
  if (style.usesAlternateCharset) pending += CapString("rmacs");
  pending += CapString("clear");
  ShownScreen cleared;
  for (size_t cell = 0; cell < cleared.cells.size(); cell += 2) {
    cleared.cells[cell] = ' ';
    cleared.cells[cell + 1] = kClearedAttribute;
  }
  cleared.cellsKnown = true;
  cleared.style = CellStyle{};
  cleared.alternateCharset = 0;
  cleared.row = 0;
  cleared.column = 0;
  TerminalView fromTopLeft = ViewForSize(std::max(view.rows, kScreenRows), std::max(view.columns, kScreenColumns));
  fromTopLeft.top = 0;
  fromTopLeft.left = 0;
  fromTopLeft.droppedRow = 0;
  pending += FrameBytes(cleared, fromTopLeft, cells.data(), cursorColumn, cursorRow, style);
  shown = ShownScreen{};  // the next picture is drawn whole
  noticeShown = false;
  clearedShown = true;
  Flush();
}

void Terminal::State::Draw(bool whole) {
  if (IsClearedScreen(cells)) {
    if (whole || !clearedShown) DrawOnClearedTerminal();
    return;
  }
  clearedShown = false;
  if (view.tooSmall) {
    // The notice once a size: frames meanwhile change nothing on the terminal.
    if (whole || !noticeShown) {
      pending += CapString("sgr0") + CapString("clear") +
                 TextForTerminal(TooSmallNotice(view, noticeEnglish), TextSource::Utf8);
    }
    noticeShown = true;
    shown = ShownScreen{};
    Flush();
    return;
  }
  noticeShown = false;
  if (view.droppedRow != 0) {
    const int dropped = ChooseDroppedRow(cells.data(), keptDroppedRow, cursorRow);
    if (dropped != view.droppedRow) shown.cellsKnown = false;  // every row moves
    view.droppedRow = keptDroppedRow = dropped;
  }
  const bool drawnWhole = whole || !shown.cellsKnown;
  if (drawnWhole) {
    // The surround is cleared in the terminal's own colours: sgr0 before the clear.
    if (childSinceRedraw) pending += ExtraSequence(Extra::LeaveAlternateScreen, style.traits);
    childSinceRedraw = false;
    pending += CapString("sgr0");
    // enacs makes line drawing the alternate set where the terminal needs to be told.
    if (style.usesAlternateCharset) pending += CapString("enacs") + CapString("rmacs");
    pending += CapString("clear") + CapString("cnorm");
    shown = ShownScreen{};
    shown.style = CellStyle{};
    shown.alternateCharset = 0;
  }
  const std::string frame = FrameBytes(shown, view, cells.data(), cursorColumn, cursorRow, style);
  pending += frame;
  // A frame with nothing new keeps what waits (a change of mouse reports) for the next one
  // or the next wait: one write a frame.
  if (drawnWhole || !frame.empty()) Flush();
}

std::unique_ptr<Terminal> Terminal::Open(std::string_view program, std::string& error, const TerminalChoices& choices) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  const char* named = getenv("TERM");
  if (named == nullptr || *named == '\0') {
    error = "the terminal type is not set (TERM)";
    return nullptr;
  }
  // A terminal that says it cannot place the cursor is taken at its word: nothing stands in.
  if (std::strcmp(named, "dumb") == 0) {
    error = "terminal type 'dumb' cannot place the cursor";
    return nullptr;
  }
  const std::string& charset = LocaleCharset();
  const LoadedTerminalType loaded = LoadTerminalType(named, STDOUT_FILENO);
  if (!loaded.note.empty()) {
    const std::string line = std::string(program) + ": " + loaded.note + "\n";
    (void)host::WriteAll(STDERR_FILENO, TextForTerminal(line, TextSource::Utf8));
    setenv("TERM", loaded.type.c_str(), 1);
  }
  const char* type = loaded.type.c_str();
  if (CapString("cup").empty()) {
    error = std::string("terminal type '") + type + "' cannot place the cursor";
    return nullptr;
  }
  OpenTerminalOutput(STDOUT_FILENO);

  auto state = std::make_unique<State>();
  tcgetattr(STDIN_FILENO, &state->original);
  state->raw = RawModes(state->original);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state->raw);

  FrameStyle& style = state->style;
  style.traits = ReadTraits();
  style.mode = ChooseColourMode(style.traits, choices.terminalPalette);
  const bool acsUsable = AlternateCharsetUsable(type) && !CapString("smacs").empty() && !CapString("rmacs").empty();
  style.glyphs = MakeGlyphTable(charset, acsUsable ? CapString("acsc") : "");
  for (const GlyphBytes& glyph : style.glyphs) style.usesAlternateCharset |= glyph.alternate;
  style.lastCellScrolls = CapFlag("am") && !CapFlag("xenl");
  style.erasesInColour = CapFlag("bce") && !CapString("ech").empty();
  state->CheckSize();

  state->abnormalEnd = ExtraSequence(Extra::MouseOff, style.traits) + CapString("sgr0") +
                       (style.usesAlternateCharset ? CapString("rmacs") : "") + CapString("cnorm") + CapString("clear");
  state->OfferRestore();
  return std::unique_ptr<Terminal>(new Terminal(std::move(state)));
}

Terminal::Terminal(std::unique_ptr<State> state) : state_(std::move(state)) {}

Terminal::~Terminal() = default;

void Terminal::Present(const uint8_t* cells, int cursorColumn, int cursorRow, bool fullRedraw) {
  State& s = *state_;
  std::memcpy(s.cells.data(), cells, s.cells.size());
  s.cursorColumn = cursorColumn < 1 ? 1 : cursorColumn > kScreenColumns ? kScreenColumns : cursorColumn;
  s.cursorRow = cursorRow < 1 ? 1 : cursorRow > kScreenRows ? kScreenRows : cursorRow;
  s.havePicture = true;
  if (s.teletype) {
    if (!fullRedraw) {  // the child's output stays until the screen is taken back whole
      s.Flush();
      return;
    }
    s.teletype = false;
    s.CheckSize();
  }
  s.SwitchMouse(s.mouseWanted);
  s.Draw(fullRedraw);
}

void Terminal::ReportClicks(bool on) {
  state_->mouseWanted = on;
  state_->SwitchMouse(on);  // sent with the next frame or before the next wait
}

bool Terminal::ScreenCellOfClick(int terminalRow, int terminalColumn, int& row, int& column) const {
  return ScreenCellAt(state_->view, terminalRow, terminalColumn, row, column);
}

void Terminal::Teletype(uint8_t character, uint8_t attribute) {
  State& s = *state_;
  if (!s.teletype) {
    // Written without a child before (a program that could not be found): the teletype
    // starts at the text cursor of the last frame, where the terminal's cursor stands.
    s.SwitchMouse(false);
    s.teletype = true;
    s.clearedShown = false;
    s.shown.style.reset();
  }
  if (character == '\r' || character == '\n' || character == '\b') {
    s.pending.push_back(static_cast<char>(character));  // the line editor's Backspace goes back a cell
    return;
  }
  s.pending += StyleFor(s.shown, StyleOf(attribute, s.style.mode), s.style);
  s.pending += GlyphFor(s.shown, s.style.glyphs[character], s.style);
  if (s.style.usesAlternateCharset && s.shown.alternateCharset != 0) {
    s.pending += CapString("rmacs");
    s.shown.alternateCharset = 0;
  }
}

bool Terminal::IsMonochrome() const { return state_->style.mode == ColourMode::Monochrome; }

bool Terminal::TooSmall() const { return state_->view.tooSmall; }

void Terminal::SetNoticeLanguage(bool english) {
  State& s = *state_;
  if (s.noticeEnglish == english) return;
  s.noticeEnglish = english;
  if (s.noticeShown) s.Draw(true);
}

void Terminal::Bell() {
  const std::string bell = CapString("bel");
  state_->pending += bell.empty() ? "\a" : bell;
}

void Terminal::Flush() { state_->Flush(); }

void Terminal::Resized() {
  State& s = *state_;
  if (s.teletype) return;  // the size is read again when the screen is taken back
  s.CheckSize();
  if (s.havePicture || s.view.tooSmall) s.Draw(true);
}

void Terminal::Continued() {
  State& s = *state_;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &s.raw);
  if (s.teletype) return;
  s.CheckSize();
  if (s.mouseOn) s.pending += ExtraSequence(Extra::MouseOn, s.style.traits);  // whoever had it may have reset it
  s.Draw(true);
}

bool Terminal::RedrawAll() {
  State& s = *state_;
  if (s.teletype || s.restored) return false;
  s.CheckSize();
  s.Draw(true);
  return true;
}

void Terminal::HandOver() {
  State& s = *state_;
  s.SwitchMouse(false);  // a child program gets the terminal as it was
  // A program starts on the terminal's own cleared screen, from its top left, as in a shell,
  // not inside the PC picture (which on a larger terminal stands centred).
  // What a teletype wrote after a cleared screen stands on the terminal's own screen already.
  if (!s.clearedShown && !s.teletype) s.DrawOnClearedTerminal();
  s.Flush();
  SetTerminalRestore(TerminalOutputDescriptor(), nullptr, "");
  tcsetattr(STDIN_FILENO, TCSADRAIN, &s.original);
}

void Terminal::TakeBack() {
  State& s = *state_;
  tcflush(STDIN_FILENO, TCIFLUSH);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &s.raw);
  s.OfferRestore();
  s.CheckSize();
  s.pending += s.ModesBack();  // goes out with the return prompt
  s.teletype = true;
  s.clearedShown = false;
  s.childSinceRedraw = true;
  s.shown = ShownScreen{};
  s.shown.style = CellStyle{};
}

void Terminal::Clear() {
  State& s = *state_;
  if (s.restored) return;
  s.pending += CapString("sgr0");
  if (s.style.usesAlternateCharset) s.pending += CapString("rmacs");
  s.pending += CapString("clear");
  s.shown = ShownScreen{};
}

void Terminal::Restore(bool reportFollows) {
  State& s = *state_;
  if (s.restored) return;
  s.SwitchMouse(false);
  s.restored = true;
  if (s.childSinceRedraw) s.pending += ExtraSequence(Extra::LeaveAlternateScreen, s.style.traits);
  s.pending += CapString("sgr0");
  if (s.style.usesAlternateCharset) s.pending += CapString("rmacs");
  s.pending += CapString("cnorm");
  if (reportFollows && s.teletype) {
    s.pending += "\r\n";  // below what the teletype wrote
  } else if (reportFollows && s.view.rows > 0) {
    // The report starts at column 1 of a line of its own below the screen, never in a box.
    s.pending += CapParam("cup", s.view.rows - 1, 0);
    if (s.view.tooSmall || s.view.top + kScreenRows >= s.view.rows) s.pending += "\r\n";
  }
  s.Flush();
  SetTerminalRestore(TerminalOutputDescriptor(), nullptr, "");
  // A terminal that does not read would hold a drain for ever once the program is to end.
  tcsetattr(STDIN_FILENO, TerminationSignal() != 0 ? TCSANOW : TCSADRAIN, &s.original);
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }
