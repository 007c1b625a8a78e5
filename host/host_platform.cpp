// The Linux machine: one wait loop for keys, pauses and signals (poll on the terminal and
// on the signal pipe, so an idle program uses no CPU and a resize repaints at once), and
// the devices, each in its own file.
#include "host/host_platform.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "basics/pc_keys.h"
#include "host/child.h"
#include "host/clock.h"
#include "host/signals.h"
#include "host/terminal_charset.h"
#include "host/terminal_output.h"
#include "hostfs/activity_log.h"
#include "hostfs/files.h"
#include "hostfs/save_lock.h"

namespace {

constexpr uint8_t kCtrlL = 12;

// The requests to end by name, for the log.
std::string SignalName(int signalNumber) {
  switch (signalNumber) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return std::to_string(signalNumber);
  }
}

// GNU screen and tmux (TERM screen*, tmux*) join a lone Esc to the key that follows it.
bool MultiplexerTerminal() {
  const char* type = getenv("TERM");
  return type != nullptr && (std::strncmp(type, "screen", 6) == 0 || std::strncmp(type, "tmux", 4) == 0);
}

const char* SearchPath() {
  const char* path = getenv("PATH");
  return path != nullptr ? path : "";
}

}  // namespace

std::unique_ptr<HostPlatform> HostPlatform::Open(std::string_view program, std::string& error,
                                                 const TerminalChoices& choices) {
  if (!InstallSignalHandlers()) {
    error = "cannot set up the signal handlers";
    return nullptr;
  }
  std::unique_ptr<Terminal> terminal = Terminal::Open(program, error, choices);
  if (terminal == nullptr) return nullptr;
  const KeyQuirks quirks{MultiplexerTerminal(), choices.metaDigits};
  return std::unique_ptr<HostPlatform>(new HostPlatform(std::move(terminal), quirks));
}

HostPlatform::HostPlatform(std::unique_ptr<Terminal> terminal, const KeyQuirks& quirks)
    : terminal_(std::move(terminal)), decoder_(SingleByteKeysOf(LocaleCharset()), quirks) {}

HostPlatform::~HostPlatform() {
  terminal_->Restore();
  if (printer_) printer_->Close();
}

// LPT1 is chosen when a program first asks for it, not at start: most runs never print, and
// the choice may search the PATH for a print command.
PrinterPort& HostPlatform::Printer() {
  if (!printer_) printer_.emplace(ChoosePrinterTarget(getenv("VELDORIN_LPT1"), SearchPath()));
  return *printer_;
}

void HostPlatform::Present(const uint8_t* cells, int cursorColumn, int cursorRow, bool fullRedraw) {
  terminal_->Present(cells, cursorColumn, cursorRow, fullRedraw);
}

void HostPlatform::Teletype(uint8_t character, uint8_t attribute) { terminal_->Teletype(character, attribute); }

bool HostPlatform::IsMonochrome() { return terminal_->IsMonochrome(); }

void HostPlatform::SetNoticeLanguage(bool english) { terminal_->SetNoticeLanguage(english); }

void HostPlatform::HandleSignals() {
  if (const int signalNumber = TerminationSignal(); signalNumber != 0) {
    LogSessionEnd(signalNumber == SIGHUP ? "hangup" : "signal", LogField("signal", SignalName(signalNumber)));
    terminal_->Clear();  // an end by a signal leaves the terminal as F10 does: cleared
    EndProgram(128 + signalNumber, "");
  }
  if (TakeContinueRequest()) terminal_->Continued();
  if (TakeResizeRequest()) terminal_->Resized();
}

void HostPlatform::Pump(int timeoutMs, bool readKeyboard) {
  // What is waiting (a bell, a change of mouse reports) goes out before a wait; a look for a
  // key keeps it for the next frame, so that a frame is one write.
  if (timeoutMs != 0) terminal_->Flush();
  int wait = timeoutMs;
  if (readKeyboard) {
    if (const std::optional<long> deadline = decoder_.Deadline()) {
      const int left = static_cast<int>(std::max(0L, *deadline - MonotonicMs()));
      wait = wait < 0 ? left : std::min(wait, left);
    }
  }
  std::array<pollfd, 3> watched{};
  watched[0] = {SignalWakeDescriptor(), POLLIN, 0};
  watched[1] = {STDIN_FILENO, POLLIN, 0};
  watched[2] = {watch_.Descriptor(), POLLIN, 0};  // ignored by poll while it is -1
  const int ready = poll(watched.data(), readKeyboard ? 3 : 1, wait);
  if (ready > 0 && watched[0].revents != 0) DrainSignalWake();
  if (readKeyboard && ready > 0 && watched[2].revents != 0) watch_.TakeEvents();
  HandleSignals();
  if (readKeyboard && ready > 0 && (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    char bytes[256];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
      decoder_.Feed(std::string_view(bytes, static_cast<size_t>(count)), MonotonicMs());
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      LogSessionEnd("hangup", LogField("terminal", "gone"));
      EndProgram(128 + SIGHUP, "");  // the terminal is gone: nobody is left to type a key
    }
  }
  if (readKeyboard) {
    decoder_.Expire(MonotonicMs());
    TakeDecodedInput();
  }
}

void HostPlatform::TakeDecodedInput() {
  while (decoder_.HasEvent()) {
    const InputEvent event = decoder_.TakeEvent();
    if (event.kind == InputKind::Key) {
      // Ctrl-L repaints the terminal; under a child's output it is a key like any other.
      if (event.key.code == kCtrlL && event.key.scan == 0 && terminal_->RedrawAll()) continue;
      // Keys typed on a screen nobody can see would act unseen: only F10 does (the notice
      // says so), and the others are dropped, not kept for later.
      if (terminal_->TooSmall() && !(event.key.code == 0 && event.key.scan == pc::kF10)) continue;
      keys_.push_back(event.key);
      continue;
    }
    int row = 0;
    int column = 0;
    if (!IsLeftClick(event.mouse) || !terminal_->ScreenCellOfClick(event.mouse.row, event.mouse.column, row, column)) {
      continue;
    }
    for (const ClickTarget& target : clickTargets_) {
      if (row == target.row && column >= target.firstColumn && column <= target.lastColumn) {
        keys_.push_back(target.key);
        break;
      }
    }
  }
}

bool HostPlatform::KeyReady() const { return !keys_.empty(); }

// Also with keys already waiting, a request to end is taken here: long work that looks at
// the keyboard between its steps (the backup count) ends within a step of SIGTERM.
bool HostPlatform::KeyWaiting() {
  Pump(0, !KeyReady());
  return KeyReady();
}

PcKey HostPlatform::ReadKey() {
  while (!KeyReady()) Pump(-1, true);
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

bool HostPlatform::WaitForKey(int ms) {
  const long deadline = MonotonicMs() + std::max(ms, 0);
  while (!KeyReady() && !watch_.TakeChange()) {
    const long left = deadline - MonotonicMs();
    if (left <= 0) {
      Pump(0, true);
      break;
    }
    Pump(static_cast<int>(left), true);
  }
  return KeyReady();
}

bool HostPlatform::WatchDirectory(const std::string& hostDirectory) { return watch_.Watch(hostDirectory); }

void HostPlatform::SetClickTargets(const std::vector<ClickTarget>& targets) {
  if (targets == clickTargets_) return;
  clickTargets_ = targets;
  terminal_->ReportClicks(!targets.empty());
}

DateTime HostPlatform::Now() { return LocalDateTime(); }

long HostPlatform::MonotonicMs() { return ::MonotonicMs(); }

void HostPlatform::Sleep(int ms) {
  const long deadline = MonotonicMs() + std::max(ms, 0);
  for (long left = ms; left > 0; left = deadline - MonotonicMs()) Pump(static_cast<int>(left), false);
}

void HostPlatform::Bell() { terminal_->Bell(); }

uint8_t HostPlatform::PrinterStatus() { return Printer().Status(); }

PrinterResult HostPlatform::PrinterWrite(uint8_t byte) { return Printer().Write(byte); }

int HostPlatform::RunChild(const ChildRequest& request) {
  // From the moment the terminal sends signals again until it is taken back, not only while
  // waiting: a Ctrl-C typed just before the child starts or just after it ends is not the
  // menu's to act on.
  const KeyboardSignalsIgnored ignored;
  terminal_->HandOver();
  int startError = 0;
  const pid_t process = StartProcess(request.argv, request.workingDirectory, ChildStreams{}, &startError);
  int endingSignal = 0;
  const int status = process < 0 ? -startError : WaitForProcess(process, &endingSignal);
  const char* abbreviation = endingSignal != 0 ? sigabbrev_np(endingSignal) : nullptr;
  childEndingSignal_ = endingSignal == 0         ? std::string()
                       : abbreviation != nullptr ? "SIG" + std::string(abbreviation)
                                                 : "signal " + std::to_string(endingSignal);
  terminal_->TakeBack();
  HandleSignals();  // a request to end that came while the child ran
  return status;
}

std::string HostPlatform::ProgramDirectory() { return ExecutableDirectory(); }

std::string HostPlatform::Environment(const std::string& name) { return EnvironmentVariable(name); }

void HostPlatform::EndProgram(int exitCode, const std::string& finalText) {
  host::RemovePendingSaveLock();  // an end in the middle of a save (a run-time error) leaves no lock
  terminal_->Restore(!finalText.empty());
  if (printer_) printer_->Close();
  WriteToTerminal(TextForTerminal(finalText));
  std::exit(exitCode);
}
