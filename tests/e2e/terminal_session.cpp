// The pseudo-terminal session: forkpty, a non-blocking read loop into libvterm, libvterm's
// answers and keyboard sequences written back to the program, and the reaping of the child.
#include "tests/e2e/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "basics/cp437.h"

// Runs a program on the far side of a pseudo-terminal and turns what it writes into a libvterm
// screen that tests can query. Program output comes in through ReadOnce, which appends it to
// received_ and feeds the emulator; the emulator's callbacks then update the title, modes and bell
// count. Answers and key sequences that libvterm produces leave through OnOutput and
// WriteToProgram. There is no reader thread, so the screen catches up only while a wait, a pump or
// a blocked write is reading. The end of the child is collected once by Reap and kept in exit_.
extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The default test comes first because libvterm marks a default colour with a flag on top of an
// indexed or RGB value, which would otherwise be reported. Fields that do not belong to the kind
// keep their initial values, so the defaulted comparison of Colour works.
Colour ColourOf(const VTermColor& c, bool isForeground) {
  Colour result;
  if (isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) {
    result.kind = ColourKind::Default;
  } else if (VTERM_COLOR_IS_INDEXED(&c)) {
    result.kind = ColourKind::Indexed;
    result.index = c.indexed.idx;
  } else {
    result.kind = ColourKind::Rgb;
    result.red = c.rgb.red;
    result.green = c.rgb.green;
    result.blue = c.rgb.blue;
  }
  return result;
}

int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* session = static_cast<TerminalSession*>(user);
  switch (prop) {
    // A null string becomes empty text, because a string_view must not be built from a null
    // pointer.
    case VTERM_PROP_TITLE: session->OnTitle(value->string ? value->string : ""); break;
    case VTERM_PROP_ICONNAME: session->OnIconName(value->string ? value->string : ""); break;
    case VTERM_PROP_REVERSE: session->OnReverseScreen(value->boolean != 0); break;
    case VTERM_PROP_MOUSE: session->OnMouseMode(value->number); break;
    case VTERM_PROP_ALTSCREEN: session->OnAlternateScreen(value->boolean != 0); break;
    case VTERM_PROP_CURSORVISIBLE: session->OnCursorVisible(value->boolean != 0); break;
    default: break;
  }
  return 1;
}

int Bell(void* user) {
  static_cast<TerminalSession*>(user)->OnBell();
  return 1;
}

// libvterm calls this both while it interprets input, to answer a query, and from its keyboard and
// mouse functions, so Press and Click reach the program this way too.
void Output(const char* bytes, size_t length, void* user) {
  static_cast<TerminalSession*>(user)->OnOutput(bytes, length);
}

// The slots are positional: the fourth is the property change and the fifth the bell. The table is
// static because libvterm keeps the pointer, not a copy.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, SetTermProp, Bell, nullptr, nullptr, nullptr,
};

// The environment of the child, built before the fork so that the child only calls execve.
std::vector<std::string> ChildEnvironment(const SessionOptions& options) {
  // A map lets a later assignment replace an inherited variable instead of leaving two entries
  // with the same name.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    variables[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
  }
  // terminfo's programs take these over the terminal's real size.
  variables.erase("COLUMNS");
  variables.erase("LINES");
  variables["TERM"] = options.term;
  if (!options.locale.empty()) variables["LC_ALL"] = options.locale;
  // Removal runs before the additions, so a name in both lists ends up set. Both come after TERM
  // and LC_ALL and can therefore override them.
  for (const std::string& name : options.unsetEnvironment) variables.erase(name);
  for (const auto& [name, value] : options.setEnvironment) variables[name] = value;
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
  return result;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Colour& colour) {
  switch (colour.kind) {
    case ColourKind::Default: return out << "default";
    case ColourKind::Indexed: return out << "index " << colour.index;
    // The casts print numbers; a uint8_t would be written to the stream as a character.
    case ColourKind::Rgb:
      return out << "rgb " << int(colour.red) << "," << int(colour.green) << "," << int(colour.blue);
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const Position& position) {
  return out << "row " << position.row << " column " << position.column;
}

int CellsOf(std::string_view utf8) {
  int cells = 0;
  // Counts the bytes that do not have the continuation form 10xxxxxx. For "é" (C3 A9), C3 & C0 is
  // C0 and counts, A9 & C0 is 80 and does not, which gives 1.
  for (unsigned char c : utf8) cells += (c & 0xC0) != 0x80;
  return cells;
}

std::string Repeat(std::string_view text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// The emulator is set up before anything can fail, so the screen queries and the destructor work
// even for a session that did not start. The callbacks hold `this`, which is why the session must
// not be copied or moved.
TerminalSession::TerminalSession(const SessionOptions& options) : rows_(options.rows), columns_(options.columns) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // Gives the emulator a second buffer, so that the main screen's content returns when the program
  // leaves the alternate screen.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  if (options.argv.empty()) {
    startError_ = "no program given";
    return;
  }
  // argv and envp hold bare pointers into options.argv and this vector, so neither may change
  // before execve. The casts only satisfy execve's signature, which does not modify the strings.
  std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> argv;
  for (const std::string& word : options.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  std::string directory = options.workingDirectory.string();
  const std::optional<PrivateSystem> privateSystem = options.privateSystem;

  // The size goes to forkpty, so the terminal already has it when the program first asks.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    startError_ = std::string("forkpty: ") + std::strerror(errno);
    return;
  }
  if (pid == 0) {
    // The signal mask and ignored signals survive execve. Without this reset the program would
    // inherit whatever the test runner blocks or ignores.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE, SIGHUP, SIGTERM, SIGCHLD}) {
      signal(sig, SIG_DFL);
    }
    // This comes before chdir, so the working directory is looked up after the private system has
    // been entered. Standard error is the pseudo-terminal here, so the message shows on the
    // emulated screen.
    if (privateSystem && !EnterPrivateSystem(*privateSystem)) {
      const char message[] = "e2e: cannot enter the private system\r\n";
      ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
      (void)ignored;
      // _exit skips the exit handlers and stdio buffers copied from the test process. The codes
      // 125, 126 and 127 tell the three failed steps apart.
      _exit(125);
    }
    if (!directory.empty() && chdir(directory.c_str()) != 0) {
      const char message[] = "e2e: cannot enter the working directory\r\n";
      ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
      (void)ignored;
      _exit(126);
    }
    // execve returns only on failure and does not search PATH.
    execve(argv[0], argv.data(), envp.data());
    const char message[] = "e2e: cannot start the program\r\n";
    ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    _exit(127);
  }
  pid_ = pid;
  master_ = master;
  // Non-blocking mode lets WriteToProgram see a full terminal as EAGAIN and read meanwhile.
  // Close-on-exec keeps programs started later from holding this terminal open.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

TerminalSession::~TerminalSession() {
  // Once exit_ is set the pid has been reaped and the system may give it to another process, so it
  // must not be signalled. The blocking Reap leaves no zombie.
  if (pid_ > 0 && !exit_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void TerminalSession::OnOutput(const char* bytes, size_t length) { WriteToProgram(std::string_view(bytes, length)); }

// Handles partial writes by dropping the sent prefix and trying again. If the terminal stays full
// past kDefaultTimeout, the remaining bytes are not sent and no error is reported.
void TerminalSession::WriteToProgram(std::string_view bytes) {
  if (master_ < 0) return;
  const auto deadline = Clock::now() + kDefaultTimeout;
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EINTR) && Clock::now() < deadline) {
      // The program is not reading: take its output meanwhile so that neither side blocks.
      ReadOnce(10);
      continue;
    }
    return;  // the program is gone
  }
}

void TerminalSession::Send(std::string_view bytes) { WriteToProgram(bytes); }

void TerminalSession::PressFunction(int number) {
  static constexpr std::string_view kFunctionKeys[] = {
      keys::kF1, keys::kF2, keys::kF3, keys::kF4,  keys::kF5,  keys::kF6,
      keys::kF7, keys::kF8, keys::kF9, keys::kF10, keys::kF11, keys::kF12,
  };
  // The bytes are fixed and do not depend on the modes the program set, unlike those of Press. A
  // number outside 1 to 12 sends nothing.
  if (number >= 1 && number <= 12) Send(kFunctionKeys[number - 1]);
}

// The table is indexed by the enum value, so its order must match Key: Key::Up is 4 and picks
// VTERM_KEY_UP. The Modifier values equal libvterm's, which makes the cast valid.
void TerminalSession::Press(Key key, unsigned modifiers) {
  static constexpr VTermKey kKeys[] = {
      VTERM_KEY_ENTER, VTERM_KEY_TAB,  VTERM_KEY_BACKSPACE, VTERM_KEY_ESCAPE,   VTERM_KEY_UP,
      VTERM_KEY_DOWN,  VTERM_KEY_LEFT, VTERM_KEY_RIGHT,     VTERM_KEY_INS,      VTERM_KEY_DEL,
      VTERM_KEY_HOME,  VTERM_KEY_END,  VTERM_KEY_PAGEUP,    VTERM_KEY_PAGEDOWN,
  };
  vterm_keyboard_key(vterm_, kKeys[static_cast<int>(key)], static_cast<VTermModifier>(modifiers));
}

void TerminalSession::Click(int row, int column) {
  // libvterm counts from 0 and sends nothing unless the program switched mouse reports on.
  vterm_mouse_move(vterm_, row - 1, column - 1, VTERM_MOD_NONE);
  vterm_mouse_button(vterm_, 1, true, VTERM_MOD_NONE);
  vterm_mouse_button(vterm_, 1, false, VTERM_MOD_NONE);
}

void TerminalSession::PressCtrl(char letter) {
  // Keeps the low five bits: 'c' (0x63) and 'C' (0x43) both become 0x03.
  char code = static_cast<char>(letter & 0x1F);
  Send(std::string_view(&code, 1));
}

void TerminalSession::PressAlt(char character) {
  // Both bytes go out in one Send, so that the program can take them as Alt and not as a lone Esc.
  const char bytes[] = {'\x1b', character};
  Send(std::string_view(bytes, 2));
}

bool TerminalSession::ReadOnce(int timeoutMs) {
  if (master_ < 0 || endOfOutput_) {
    // Sleeping for the timeout keeps the loops built on this method from spinning once there is
    // nothing left to read.
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return false;
  }
  pollfd descriptor{master_, POLLIN, 0};
  int ready = poll(&descriptor, 1, timeoutMs);
  if (ready <= 0) return false;
  char buffer[65536];
  // Takes at most one buffer per call; anything beyond 64 KiB stays for the next one.
  ssize_t count = read(master_, buffer, sizeof buffer);
  if (count > 0) {
    received_.append(buffer, static_cast<size_t>(count));
    vterm_input_write(vterm_, buffer, static_cast<size_t>(count));
    vterm_screen_flush_damage(screen_);
    return true;
  }
  // EAGAIN and EINTR only mean that nothing came this time, so they do not mark the end.
  if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
    // Linux answers EIO once every holder of the terminal's other side has closed it.
    endOfOutput_ = true;
  }
  return false;
}

// The condition is tested before the clock, so it is evaluated once even with a zero timeout and
// once more after the last read.
bool TerminalSession::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    if (condition()) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // Slices of at most 50 ms get the condition tested again even when no output comes, for
    // conditions that depend on something else.
    ReadOnce(static_cast<int>(std::min<long>(left.count(), 50)));
  }
}

bool TerminalSession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitFor([&] { return Find(text).has_value(); }, timeout);
}

bool TerminalSession::WaitForTextAt(int row, int column, std::string_view text, std::chrono::milliseconds timeout) {
  return WaitFor(
      [&] {
        // Compare cell by cell: a column counts characters, not UTF-8 bytes.
        return Text(row, column, CellsOf(text)) == text;
      },
      timeout);
}

// The quiet period starts at the call and again after each successful read. A timeout shorter than
// `quiet` therefore returns false even if the program is silent.
bool TerminalSession::WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  auto lastByte = Clock::now();
  while (Clock::now() < deadline) {
    if (ReadOnce(10)) {
      lastByte = Clock::now();
    } else if (Clock::now() - lastByte >= quiet) {
      return true;
    }
  }
  return false;
}

void TerminalSession::Pump(std::chrono::milliseconds duration) {
  const auto deadline = Clock::now() + duration;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    // ReadOnce returns early when bytes come, so the loop works out the remaining time again on
    // each turn.
    ReadOnce(static_cast<int>(left.count()));
  }
}

// waitpid delivers the status only once, so the result is cached in exit_ for later calls. Without
// blocking, waitpid returns 0 while the child runs, which differs from pid_ and gives false.
bool TerminalSession::Reap(bool block) {
  if (exit_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t result;
  do {
    result = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result != pid_) return false;
  ExitStatus ended;
  ended.exited = WIFEXITED(status);
  ended.code = ended.exited ? WEXITSTATUS(status) : 0;
  ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  exit_ = ended;
  return true;
}

void TerminalSession::Scribble(std::string_view bytes) {
  // Goes straight to the emulator: received_ does not record these bytes and the program does not
  // see them.
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

bool TerminalSession::LineSettingsCooked() const {
  termios settings{};
  // On Linux tcgetattr on the master side reports the settings that the program changes on its own
  // side.
  if (master_ < 0 || tcgetattr(master_, &settings) != 0) return false;
  return (settings.c_lflag & ICANON) != 0 && (settings.c_lflag & ECHO) != 0;
}

void TerminalSession::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The emulator is resized before the program hears of it, so that a redraw prompted by SIGWINCH
  // lands on a grid of the new size.
  vterm_set_size(vterm_, rows, columns);
  vterm_screen_flush_damage(screen_);
  if (master_ < 0) return;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
}

bool TerminalSession::Running() { return pid_ > 0 && !Reap(false); }

std::optional<ExitStatus> TerminalSession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    // Reading comes before the exit check, so a program blocked on a full terminal can finish
    // writing and end.
    ReadOnce(20);
    if (Reap(false)) {
      // A child of the program may still hold the terminal: take what is there and stop
      // when it falls quiet.
      const auto drainEnd = std::min(deadline, Clock::now() + std::chrono::seconds(2));
      auto lastByte = Clock::now();
      // Stops at the end of output, after 200 ms of silence, or at drainEnd, which is 2 s away at
      // most and never past the caller's deadline.
      while (!endOfOutput_ && Clock::now() < drainEnd && Clock::now() - lastByte < std::chrono::milliseconds(200)) {
        if (ReadOnce(20)) lastByte = Clock::now();
      }
      return exit_;
    }
  }
  return std::nullopt;
}

Cell TerminalSession::CellAt(int row, int column) const {
  Cell result;
  result.text = " ";
  // A position off the screen yields a blank cell with default colours, so Text keeps one blank
  // for each cell past the edge.
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return result;
  VTermScreenCell cell{};
  VTermPos position{row - 1, column - 1};
  vterm_screen_get_cell(screen_, position, &cell);
  // A zero first character is an empty cell and keeps the blank. Otherwise the base character and
  // any combining ones are joined into one text.
  if (cell.chars[0] != 0 && cell.chars[0] != 0xFFFFFFFFu) {
    result.text.clear();
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(result.text, cell.chars[i]);
    }
  } else if (cell.chars[0] == 0xFFFFFFFFu) {
    result.text.clear();  // right half of a wide character
  }
  result.foreground = ColourOf(cell.fg, true);
  result.background = ColourOf(cell.bg, false);
  result.bold = cell.attrs.bold;
  result.underline = cell.attrs.underline != 0;
  result.italic = cell.attrs.italic;
  result.blink = cell.attrs.blink;
  result.reverse = cell.attrs.reverse;
  return result;
}

std::string TerminalSession::Text(int row, int column, int length) const {
  std::string result;
  for (int c = column; c < column + length; ++c) result += CellAt(row, c).text;
  return result;
}

std::string TerminalSession::RowText(int row) const { return Text(row, 1, columns_); }

int TerminalSession::FindInRow(int row, std::string_view text) const {
  // Find by bytes, then count the cells before the match.
  std::string line;
  // Maps each byte of the line to its column. In "résum═" the last character starts at byte 6,
  // because é takes two bytes, and columnOfByte[6] is 6.
  std::vector<int> columnOfByte;
  for (int c = 1; c <= columns_; ++c) {
    std::string cell = CellAt(row, c).text;
    for (size_t i = 0; i < cell.size(); ++i) columnOfByte.push_back(c);
    line += cell;
  }
  size_t at = line.find(text);
  if (at == std::string::npos) return 0;
  return columnOfByte[at];
}

std::optional<Position> TerminalSession::Find(std::string_view text) const {
  // Rows are searched one by one from the top, so text that wraps onto the next row is not found.
  for (int row = 1; row <= rows_; ++row) {
    if (int column = FindInRow(row, text); column != 0) return Position{row, column};
  }
  return std::nullopt;
}

std::string TerminalSession::ScreenText() const {
  std::string result;
  for (int row = 1; row <= rows_; ++row) {
    std::string line = RowText(row);
    // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    result += line;
    result += '\n';
  }
  return result;
}

Position TerminalSession::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return Position{position.row + 1, position.col + 1};
}

}  // namespace e2e
