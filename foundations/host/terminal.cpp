// The curses side of the terminal: code page 437 cells as Unicode glyphs in CGA colours (or
// in monochrome looks), the cursor, resizes, handing the terminal over to child programs and
// the teletype that writes after them. The only file that includes curses.
#include "foundations/host/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "foundations/cp437.h"
#include "foundations/host/files.h"
#include "foundations/platform.h"

namespace {

// How colours are shown: 16 foregrounds on 8 backgrounds; 8 of each with bold for the
// bright foregrounds; or the looks of a monochrome adapter.
enum class ColourMode : uint8_t { Sixteen, Eight, Monochrome };

constexpr const char* kTooSmallNotice = "Terminal too small: 80x25 needed";

// CGA numbers blue as 1 and red as 4; the terminal's ANSI colours the other way round.
constexpr short AnsiColour(int cga) {
  return static_cast<short>((cga & 0b1010) | ((cga & 1) << 2) | ((cga >> 2) & 1));
}

// Colour pairs. Sixteen: one per foreground and background. Eight: a terminal with 64 pairs
// has only 63 to give, so the 8 with foreground equal to background, whose glyph cannot be
// seen, are drawn as a blank in another pair and get none of their own.
constexpr short SixteenPair(int foreground, int background) {
  return static_cast<short>(background * 16 + foreground + 1);
}
constexpr short EightPair(int foreground, int background) {
  return static_cast<short>(background * 7 + (foreground < background ? foreground : foreground - 1) + 1);
}

// The PC's own colours in CGA order (brown, not dark yellow), drawn where the terminal says it
// shows direct colour: its 16 palette entries are set to them while curses runs, and curses
// gives the terminal its own palette back whenever it leaves (for a child and at the end).
struct Rgb {
  int red, green, blue;
};
constexpr std::array<Rgb, 16> kPcPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

bool TerminalShowsDirectColour() {
  const char* colourTerm = getenv("COLORTERM");
  return colourTerm != nullptr && (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0);
}

// Curses counts a colour's parts in thousandths and the terminal gets them back as bytes,
// rounded down: rounding up here makes 0x55 arrive as 0x55.
short Thousandths(int byte) { return static_cast<short>((byte * 1000 + 254) / 255); }

void UsePcPalette() {
  for (int cga = 0; cga < 16; ++cga) {
    const Rgb& colour = kPcPalette[static_cast<size_t>(cga)];
    init_color(AnsiColour(cga), Thousandths(colour.red), Thousandths(colour.green), Thousandths(colour.blue));
  }
}

// Mouse reports as xterm sends them, button presses and releases only, in the SGR form that
// has no limit of columns and cannot be mistaken for text.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";

bool Usable(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

std::string Capability(const char* name) {
  char* value = tigetstr(name);
  return Usable(value) ? value : "";
}

void WriteAll(std::string_view bytes) { host::WriteAll(STDOUT_FILENO, bytes); }

// One cell's look: glyph, curses attributes and colour pair.
struct CellLook {
  wchar_t glyph = L' ';
  attr_t attributes = A_NORMAL;
  short pair = 0;
};

}  // namespace

std::string TextForTerminal(std::string_view cp437) {
  std::string out;
  for (const char byte : cp437) {
    const auto code = static_cast<uint8_t>(byte);
    // Line ends stay; every other control byte (from a file or directory name in a run-time
    // error's location) is shown as its glyph, so none reaches the terminal as a command.
    const bool control = (code < 0x20 && byte != '\r' && byte != '\n') || code == 0x7F;
    if (code < 0x80 && !control) {
      out.push_back(byte);
    } else {
      AppendUtf8(out, kCp437Glyphs[code]);
    }
  }
  return out;
}

struct Terminal::State {
  termios original{};
  SCREEN* screen = nullptr;
  ColourMode mode = ColourMode::Monochrome;
  std::array<wchar_t, 256> glyphs{};
  std::array<uint8_t, kVisibleBytes> cells{};
  bool havePicture = false;
  int cursorColumn = 1;
  int cursorRow = 1;
  bool tooSmall = false;
  bool teletype = false;  // curses mode is off: the terminal shows a child program's output
  int teletypeAttribute = -1;
  bool restored = false;
  bool drawnWhole = false;  // curses' idea of the screen matches the terminal's
  bool mouseKnown = false;  // the terminal type reports mouse clicks (kmous)
  bool mouseWanted = false;  // the program asked for clicks
  bool mouseOn = false;      // the terminal was told to report them
  std::array<uint8_t, kVisibleBytes> drawn{};  // the cells curses was last given
  bool drawnCells = false;  // false: curses must be given every row

  CellLook Look(uint8_t character, uint8_t attribute) const;
  std::string TeletypeAttribute(uint8_t attribute) const;
  void CheckSize();
  void Draw(bool fullRedraw);
  void LeaveCursorAtTextCursor();
  void SwitchMouse(bool on);
};

void Terminal::State::SwitchMouse(bool on) {
  on = on && mouseKnown && !teletype && !restored;
  if (on == mouseOn) return;
  mouseOn = on;
  WriteAll(on ? kMouseOn : kMouseOff);
}

CellLook Terminal::State::Look(uint8_t character, uint8_t attribute) const {
  CellLook look;
  look.glyph = glyphs[character];
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  if ((attribute & 0x80) != 0) look.attributes |= A_BLINK;
  switch (mode) {
    case ColourMode::Sixteen:
      look.pair = SixteenPair(foreground, background);
      break;
    case ColourMode::Eight: {
      int base = foreground & 7;
      if (foreground >= 8) look.attributes |= A_BOLD;
      if (base == background) {
        if (foreground < 8) {
          look.glyph = L' ';  // the same colour on itself: nothing to see but the background
          base = (background + 1) % 8;
        } else {
          base = background == 7 ? 0 : 7;  // bright on its own dark colour: keep it readable
        }
      }
      look.pair = EightPair(base, background);
      break;
    }
    case ColourMode::Monochrome:
      if ((attribute & 0x77) == 0) look.glyph = L' ';  // black on black shows nothing
      if (background == 7) {
        look.attributes |= A_REVERSE;
      } else if ((foreground & 7) == 1) {
        look.attributes |= A_UNDERLINE;
      }
      if (foreground >= 8) look.attributes |= A_BOLD;
      break;
  }
  return look;
}

std::string Terminal::State::TeletypeAttribute(uint8_t attribute) const {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  std::string out = Capability("sgr0");
  if ((attribute & 0x80) != 0) out += Capability("blink");
  if (mode == ColourMode::Monochrome) {
    if (background == 7) {
      out += Capability("rev");
    } else if ((foreground & 7) == 1) {
      out += Capability("smul");
    }
    if (foreground >= 8) out += Capability("bold");
    return out;
  }
  const std::string setForeground = Capability("setaf");
  const std::string setBackground = Capability("setab");
  int shown = foreground;
  if (mode == ColourMode::Eight) {
    if (foreground >= 8) out += Capability("bold");
    shown = foreground & 7;
  }
  if (!setForeground.empty()) out += tiparm(setForeground.c_str(), AnsiColour(shown));
  if (!setBackground.empty()) out += tiparm(setBackground.c_str(), AnsiColour(background));
  return out;
}

void Terminal::State::CheckSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    if (size.ws_row != LINES || size.ws_col != COLS) resizeterm(size.ws_row, size.ws_col);
  }
  tooSmall = LINES < kScreenRows || COLS < kScreenColumns;
}

void Terminal::State::Draw(bool fullRedraw) {
  if (fullRedraw || !drawnWhole) {
    drawnWhole = true;
    drawnCells = false;
    erase();
    clearok(curscr, TRUE);
  }
  if (tooSmall) {
    drawnCells = false;
    erase();
    mvaddnstr(0, 0, kTooSmallNotice, COLS);
    refresh();
    return;
  }
  // Curses compares the rows it is given with what the terminal shows; a row whose cells are
  // those of the last frame need not be handed over at all.
  const bool fromScratch = !drawnCells;
  drawnCells = true;
  std::array<cchar_t, kScreenColumns + 1> row{};
  for (int y = 0; y < kScreenRows; ++y) {
    const size_t rowOffset = static_cast<size_t>(y * kScreenColumns * 2);
    const size_t rowBytes = static_cast<size_t>(kScreenColumns * 2);
    if (!fromScratch && std::memcmp(&cells[rowOffset], &drawn[rowOffset], rowBytes) == 0) continue;
    std::memcpy(&drawn[rowOffset], &cells[rowOffset], rowBytes);
    for (int x = 0; x < kScreenColumns; ++x) {
      const size_t offset = static_cast<size_t>((y * kScreenColumns + x) * 2);
      // Frames and blanks come in runs: a cell like the one before it is that cell again.
      if (x > 0 && cells[offset] == cells[offset - 2] && cells[offset + 1] == cells[offset - 1]) {
        row[static_cast<size_t>(x)] = row[static_cast<size_t>(x - 1)];
        continue;
      }
      const CellLook look = Look(cells[offset], cells[offset + 1]);
      const wchar_t text[2] = {look.glyph, L'\0'};
      setcchar(&row[static_cast<size_t>(x)], text, look.attributes, look.pair, nullptr);
    }
    // The whole row at once, without moving the cursor: nothing wraps or scrolls, not even
    // at the bottom right cell.
    mvadd_wchnstr(y, 0, row.data(), kScreenColumns);
  }
  move(cursorRow - 1, cursorColumn - 1);
  refresh();
}

void Terminal::State::LeaveCursorAtTextCursor() {
  const std::string address = Capability("cup");
  if (!address.empty()) WriteAll(tiparm(address.c_str(), cursorRow - 1, cursorColumn - 1));
}

std::unique_ptr<Terminal> Terminal::Open(std::string& error) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  const char* type = getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error = "the terminal type is not set (TERM)";
    return nullptr;
  }
  // Glyphs go out as UTF-8; a locale without it would turn them into question marks.
  setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");

  auto state = std::make_unique<State>();
  tcgetattr(STDIN_FILENO, &state->original);
  state->screen = newterm(type, stdout, stdin);
  if (state->screen == nullptr) {
    error = std::string("unknown terminal type '") + type + "' (TERM)";
    return nullptr;
  }
  if (Capability("cup").empty()) {
    endwin();
    delscreen(state->screen);
    error = std::string("terminal type '") + type + "' cannot place the cursor";
    return nullptr;
  }

  // No alternate screen: as on DOS, the menu, a child's output and what a program leaves at
  // its end share the one screen. Curses has already queued the switch to it: that queue is
  // sent now and the switch back follows it, and both capabilities are emptied in place so
  // curses never sends them again (at the end, around child programs). Curses then believes
  // in a blank screen that is not there, so the first frame is drawn whole.
  char* enterAlternate = tigetstr("smcup");
  char* leaveAlternate = tigetstr("rmcup");
  const std::string undo = Usable(leaveAlternate) ? leaveAlternate : "";
  if (Usable(enterAlternate)) enterAlternate[0] = '\0';
  if (Usable(leaveAlternate)) leaveAlternate[0] = '\0';
  refresh();
  WriteAll(undo);
  // Until curses has once been left and resumed it sends every cursor move at once, one
  // write a row; afterwards a frame goes out in one piece. Leaving it here costs nothing:
  // the first frame is drawn whole in any case.
  endwin();

  // Raw mode without signals: Ctrl-C, Ctrl-Z and Ctrl-S reach the program as keys.
  nonl();
  noecho();
  termios raw = state->original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  def_prog_mode();
  typeahead(-1);  // the keyboard is read elsewhere: curses must not hold back output for it
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curs_set(1);

  const char* noColour = getenv("NO_COLOR");
  const bool coloursWanted = noColour == nullptr || *noColour == '\0';
  if (coloursWanted && has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
      state->mode = ColourMode::Sixteen;
      if (TerminalShowsDirectColour() && can_change_color()) UsePcPalette();
      for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
          init_pair(SixteenPair(foreground, background), AnsiColour(foreground), AnsiColour(background));
        }
      }
    } else if (COLORS >= 8 && COLOR_PAIRS > 56) {
      state->mode = ColourMode::Eight;
      for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 8; ++foreground) {
          if (foreground != background) {
            init_pair(EightPair(foreground, background), AnsiColour(foreground), AnsiColour(background));
          }
        }
      }
    }
  }

  // A glyph the terminal's locale counts as other than one column would shift the row.
  for (size_t byte = 0; byte < state->glyphs.size(); ++byte) {
    const auto glyph = static_cast<wchar_t>(kCp437Glyphs[byte]);
    state->glyphs[byte] = wcwidth(glyph) == 1 ? glyph : L'?';
  }
  state->mouseKnown = !Capability("kmous").empty();
  state->CheckSize();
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
    if (!fullRedraw) return;  // the child's output stays until the screen is taken back whole
    WriteAll(Capability("sgr0"));
    s.teletype = false;
    s.CheckSize();
  }
  s.Draw(fullRedraw);
  s.SwitchMouse(s.mouseWanted);
}

void Terminal::ReportClicks(bool on) {
  state_->mouseWanted = on;
  state_->SwitchMouse(on);
}

void Terminal::Teletype(uint8_t character, uint8_t attribute) {
  State& s = *state_;
  if (!s.teletype) {
    // Written without a child before (a program that could not be found): the teletype
    // starts at the text cursor of the last frame.
    s.SwitchMouse(false);
    endwin();
    s.LeaveCursorAtTextCursor();
    reset_prog_mode();
    s.teletype = true;
    s.teletypeAttribute = -1;
  }
  std::string out;
  if (character == '\r' || character == '\n' || character == '\b') {
    out.push_back(static_cast<char>(character));  // the line editor's Backspace goes back a cell
  } else {
    if (attribute != s.teletypeAttribute) {
      out = s.TeletypeAttribute(attribute);
      s.teletypeAttribute = attribute;
    }
    AppendUtf8(out, static_cast<char32_t>(s.glyphs[character]));
  }
  WriteAll(out);
}

bool Terminal::IsMonochrome() const { return state_->mode == ColourMode::Monochrome; }

void Terminal::Bell() {
  if (state_->teletype) {
    WriteAll("\a");
  } else {
    beep();
  }
}

void Terminal::Resized() {
  State& s = *state_;
  if (s.teletype) return;  // the size is read again when the screen is taken back
  s.CheckSize();
  if (s.havePicture || s.tooSmall) s.Draw(true);
}

void Terminal::Continued() {
  State& s = *state_;
  reset_prog_mode();
  if (!s.teletype) {
    s.CheckSize();
    s.Draw(true);
    if (s.mouseOn) WriteAll(kMouseOn);  // whoever had the terminal meanwhile may have reset it
  }
}

void Terminal::HandOver() {
  State& s = *state_;
  s.SwitchMouse(false);  // a child program gets the terminal as it was
  if (s.teletype) {
    WriteAll(Capability("sgr0"));
    reset_shell_mode();
    return;
  }
  endwin();  // leaves the cursor on the bottom row: put it back where the text cursor is
  s.LeaveCursorAtTextCursor();
}

void Terminal::TakeBack() {
  State& s = *state_;
  tcflush(STDIN_FILENO, TCIFLUSH);
  reset_prog_mode();
  s.teletype = true;
  s.teletypeAttribute = -1;
}

void Terminal::Restore() {
  State& s = *state_;
  if (s.restored) return;
  s.SwitchMouse(false);
  s.restored = true;
  if (s.teletype) {
    WriteAll(Capability("sgr0"));
  } else {
    endwin();
    s.LeaveCursorAtTextCursor();
  }
  tcsetattr(STDIN_FILENO, TCSADRAIN, &s.original);
}
