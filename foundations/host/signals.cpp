// Signal handlers that only store a flag and write one byte to a non-blocking pipe, both
// async-signal-safe; everything else happens in the wait loop that polls the pipe.
#include "foundations/host/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace {

volatile sig_atomic_t resizeRequested = 0;
volatile sig_atomic_t continueRequested = 0;
volatile sig_atomic_t terminationSignal = 0;
int wakeRead = -1;

// The terminal's restore, for the abnormal ends; read by handlers, so plain storage only.
constexpr size_t kRestoreBytesMax = 512;
volatile sig_atomic_t restoreSet = 0;
int restoreDescriptor = -1;
termios restoreModes{};
char restoreBytes[kRestoreBytesMax];
size_t restoreLength = 0;
int wakeWrite = -1;

void Wake() {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);  // full pipe: awake anyway
  errno = savedErrno;
}

void OnResize(int) {
  resizeRequested = 1;
  Wake();
}

void OnContinue(int) {
  continueRequested = 1;
  Wake();
}

void OnTermination(int signalNumber) {
  if (terminationSignal == 0) terminationSignal = signalNumber;
  Wake();
}

void Catch(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

void Ignore(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

bool InstallSignalHandlers() {
  if (wakeRead < 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
  Catch(SIGWINCH, OnResize, SA_RESTART);
  Catch(SIGCONT, OnContinue, SA_RESTART);
  // No SA_RESTART: a wait for a child program is interrupted, so the request is seen.
  Catch(SIGTERM, OnTermination, 0);
  Catch(SIGHUP, OnTermination, 0);
  Catch(SIGINT, OnTermination, 0);
  Ignore(SIGPIPE);
  Ignore(SIGTSTP);
  return true;
}

int SignalWakeDescriptor() { return wakeRead; }

void DrainSignalWake() {
  char bytes[64];
  while (read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

bool TakeResizeRequest() {
  if (resizeRequested == 0) return false;
  resizeRequested = 0;
  return true;
}

bool TakeContinueRequest() {
  if (continueRequested == 0) return false;
  continueRequested = 0;
  return true;
}

int TerminationSignal() { return terminationSignal; }

void SetTerminalRestore(int descriptor, const termios* modes, std::string_view resetBytes) {
  restoreSet = 0;
  if (modes == nullptr) return;
  restoreDescriptor = descriptor;
  restoreModes = *modes;
  restoreLength = std::min(resetBytes.size(), kRestoreBytesMax);
  std::copy_n(resetBytes.data(), restoreLength, restoreBytes);
  restoreSet = 1;
}
