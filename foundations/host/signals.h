// The signals the menu and setup programs care about on Linux: a terminal resize, being
// continued after a stop, and a request to end (SIGTERM, SIGHUP, SIGINT). The handlers only
// set flags and wake the wait loop through a pipe; the loop does the work outside them.
#pragma once

#include <termios.h>

#include <string_view>

// Installs the handlers (before the terminal is taken over),
// ignores SIGPIPE (a printer command that quits is a write fault, not the end) and SIGTSTP
// (no job control, as on DOS). Gives false when the wake-up pipe cannot be made.
bool InstallSignalHandlers();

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
// Kept in static storage, so that a signal handler can use it without allocating.
void SetTerminalRestore(int descriptor, const termios* modes, std::string_view resetBytes);
