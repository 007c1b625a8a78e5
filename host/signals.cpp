// Signal handlers. A request to end (SIGTERM, SIGHUP, SIGINT), a resize and a continue only
// store a flag and write one byte to a non-blocking pipe; the wait loop that polls the pipe
// does the work. A request to end also starts a short deadline: work that does not come back
// to a wait in time (a blocked lock, a device that takes nothing) is ended from the deadline's
// handler, with the terminal given back. Every other signal that would end the process, and
// std::terminate, give the terminal back at once and then take their usual course. Everything
// a handler does here is async-signal-safe.
#include "host/signals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <exception>

#include "hostfs/files.h"
#include "hostfs/save_lock.h"

namespace {

volatile sig_atomic_t resizeRequested = 0;
volatile sig_atomic_t continueRequested = 0;
volatile sig_atomic_t terminationSignal = 0;
int wakeRead = -1;
int wakeWrite = -1;

// The terminal's restore, for the abnormal ends; read by handlers, so plain storage only.
constexpr size_t kRestoreBytesMax = 512;
volatile sig_atomic_t restoreSet = 0;
volatile sig_atomic_t restoreWithdrawn = 0;  // the terminal is a child's, or was given back
volatile sig_atomic_t restoreDone = 0;
int restoreDescriptor = -1;
termios restoreModes{};
char restoreBytes[kRestoreBytesMax];
size_t restoreLength = 0;

// How long a request to end waits for the program to reach a wait and end there, before the
// deadline ends it: well inside the second that a user or a service manager allows.
constexpr long kTerminationGraceMs = 600;
timer_t deadlineTimer{};
bool haveDeadlineTimer = false;
int deadlineSignal = 0;

// Signals whose default action ends the process, besides the requests to end above. SIGPIPE
// is not among them: it is ignored (a printer command that quits is a write fault).
constexpr std::array kEndingSignals = {
    SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
    SIGABRT,   SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGSYS,  SIGTRAP,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
std::array<struct sigaction, NSIG> previousActions{};
std::terminate_handler previousTerminate = nullptr;

// A stack for the handlers, so that a stack overflow still gives the terminal back.
alignas(16) char handlerStack[64 * 1024];

void Wake() {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);  // full pipe: awake anyway
  errno = savedErrno;
}

// The line settings at once, then the reset bytes as far as the terminal takes them without
// waiting: a terminal that stopped reading must not keep the process from ending. Once only.
void RestoreTerminalNow() {
  if (restoreSet == 0 || restoreDone != 0) return;
  restoreDone = 1;
  const int savedErrno = errno;
  tcsetattr(restoreDescriptor, TCSANOW, &restoreModes);
  const int flags = fcntl(restoreDescriptor, F_GETFL);
  if (flags >= 0) fcntl(restoreDescriptor, F_SETFL, flags | O_NONBLOCK);
  size_t done = 0;
  while (done < restoreLength) {
    const ssize_t written = write(restoreDescriptor, restoreBytes + done, restoreLength - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  // The descriptor may share its flags with the shell that gets the terminal next.
  if (flags >= 0) fcntl(restoreDescriptor, F_SETFL, flags);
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
  if (terminationSignal == 0) {
    terminationSignal = signalNumber;
    if (haveDeadlineTimer) {
      itimerspec deadline{};
      deadline.it_value.tv_sec = kTerminationGraceMs / 1000;
      deadline.it_value.tv_nsec = (kTerminationGraceMs % 1000) * 1000000L;
      timer_settime(deadlineTimer, 0, &deadline, nullptr);
    }
  }
  Wake();
}

// The program did not end by itself after a request to end: it ends here, as the wait loop
// would have ended it, leaving no half-written file. Not while a child program has the
// terminal: the request was passed on to it, and the program ends when it does.
void OnDeadline(int signalNumber) {
  if (restoreWithdrawn != 0) return;
  RestoreTerminalNow();
  host::RemovePendingTemporary();
  host::RemovePendingSaveLock();
  _exit(128 + (terminationSignal != 0 ? terminationSignal : signalNumber));
}

bool IsFault(int signalNumber, const siginfo_t* info) {
  const bool faultSignal =
      signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE || signalNumber == SIGILL;
  return faultSignal && info != nullptr && info->si_code > 0;  // raised by the kernel, not sent
}

// The terminal back, then the signal's own action: the default (or a sanitizer's report) ends
// the process with the signal's status. A fault of the program itself comes back at once
// when the handler returns; any other signal is raised again.
void OnEndingSignal(int signalNumber, siginfo_t* info, void*) {
  RestoreTerminalNow();
  host::RemovePendingTemporary();
  host::RemovePendingSaveLock();
  sigaction(signalNumber, &previousActions[static_cast<size_t>(signalNumber)], nullptr);
  if (IsFault(signalNumber, info)) return;
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signalNumber);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);  // its own action let the process live
}

// An uncaught exception: the terminal back before the usual report and abort, so that the
// report stands on a terminal that works.
[[noreturn]] void OnTerminate() {
  RestoreTerminalNow();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

// Each handler is set once, and the action it replaces comes back from the same call: no
// signal is asked about first. A signal that whoever started the program ignored (nohup, a
// background job) gets its SIG_IGN back at once; the installation runs with every signal
// blocked, so none can arrive in between.
void Catch(int signalNumber, void (*handler)(int), int flags, bool keepIgnored) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = flags;
  struct sigaction previous {};
  sigaction(signalNumber, &action, &previous);
  if (keepIgnored && previous.sa_handler == SIG_IGN) sigaction(signalNumber, &previous, nullptr);
}

void CatchEnding(int signalNumber) {
  struct sigaction action {};
  action.sa_sigaction = OnEndingSignal;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  struct sigaction& previous = previousActions[static_cast<size_t>(signalNumber)];
  sigaction(signalNumber, &action, &previous);
  if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN)
    sigaction(signalNumber, &previous, nullptr);
}

void Ignore(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

void UseHandlerStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;  // one is set
  stack_t own{};
  own.ss_sp = handlerStack;
  own.ss_size = sizeof handlerStack;
  sigaltstack(&own, nullptr);
}

void MakeDeadlineTimer() {
  deadlineSignal = SIGRTMIN;
  Catch(deadlineSignal, OnDeadline, 0, false);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = deadlineSignal;
  haveDeadlineTimer = timer_create(CLOCK_MONOTONIC, &event, &deadlineTimer) == 0;
}

}  // namespace

bool InstallSignalHandlers() {
  static bool installed = false;
  if (wakeRead < 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
  if (installed) return true;
  installed = true;
  // Until the terminal offers its own restore, an abnormal end puts back the line settings
  // that the program found.
  termios found{};
  if (restoreSet == 0 && isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &found) == 0) {
    SetTerminalRestore(STDIN_FILENO, &found, "");
  }
  UseHandlerStack();
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  MakeDeadlineTimer();
  Catch(SIGWINCH, OnResize, SA_RESTART, false);
  Catch(SIGCONT, OnContinue, SA_RESTART, false);
  // No SA_RESTART: a wait for a child program is interrupted, so the request is seen.
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) Catch(signalNumber, OnTermination, 0, true);
  // Every other signal whose default ends the process, the real-time ones among them: one
  // that nothing here sends still ends the program with the terminal given back.
  for (const int signalNumber : kEndingSignals) CatchEnding(signalNumber);
  for (int signalNumber = deadlineSignal + 1; signalNumber <= SIGRTMAX; ++signalNumber) CatchEnding(signalNumber);
  IgnoreBrokenPipes();
  Ignore(SIGTSTP);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  previousTerminate = std::set_terminate(OnTerminate);
  return true;
}

void IgnoreBrokenPipes() { Ignore(SIGPIPE); }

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
  restoreWithdrawn = modes == nullptr ? 1 : 0;
  if (modes == nullptr) return;
  restoreDescriptor = descriptor;
  restoreModes = *modes;
  restoreLength = std::min(resetBytes.size(), kRestoreBytesMax);
  std::copy_n(resetBytes.data(), restoreLength, restoreBytes);
  restoreDone = 0;
  restoreSet = 1;
}
