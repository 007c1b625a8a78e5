// The signals the menu and setup programs care about on Linux: a terminal resize, being
// continued after a stop, a request to end (SIGTERM, SIGHUP, SIGINT), and every other signal
// or abnormal end (std::terminate, abort) that would leave the terminal as the program had it.
#pragma once

#include <termios.h>

#include <string_view>

// Installs the handlers (before the terminal is taken over),
// ignores SIGPIPE (a printer command that quits is a write fault, not the end) and SIGTSTP
// (no job control, as on DOS). Gives false when the wake-up pipe cannot be made.
//  - A request to end is a flag for the wait loop, which ends the program with 128 + the
//    signal. Work that does not come back to a wait within 600 ms is ended then from the
//    handler of a deadline, with the same status, the terminal given back (as below) and the
//    temporary file of a save in progress removed; but not while the terminal is withdrawn
//    (a child program has it and got the request passed on: the program ends after it).
//  - Every other signal whose default ends the process (SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
//    SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGABRT, the faults, the real-time signals) and
//    std::terminate give the terminal back at once, then take their usual course, so the
//    process ends by that signal.
//  - A signal that whoever started the program ignored stays ignored.
bool InstallSignalHandlers();

// SIGPIPE ignored, so that a write to a pipe whose reader has gone fails with EPIPE instead of
// ending the program. The printer port asks for it too: a print command may start before, or
// without, the handlers.
void IgnoreBrokenPipes();

// Read end of the wake-up pipe: readable after any of the signals arrived.
int SignalWakeDescriptor();
// Empties the wake-up pipe.
void DrainSignalWake();

// Each true once per resize (or continue after a stop, which may have changed the size
// and the terminal modes).
bool TakeResizeRequest();
bool TakeContinueRequest();
// The signal that asked the program to end, or 0.
int TerminationSignal();

// What the terminal needs when the process ends abnormally (a fatal signal, std::terminate,
// abort): the descriptor, the line settings to put back and the bytes that give the terminal
// its modes back and clear it, as F10 leaves it. The terminal sets this when it takes over and
// again whenever any of it changes; `modes` nullptr withdraws it (the terminal was given back).
// Until the terminal sets it, the line settings found on standard input at installation are
// put back. Kept in static storage, so that a signal handler can use it without allocating.
// On an abnormal end the line settings go back at once and the bytes are written without
// waiting, as far as the terminal takes them.
void SetTerminalRestore(int descriptor, const termios* modes, std::string_view resetBytes);
