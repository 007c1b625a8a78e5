// The signals the menu and setup programs care about on Linux: a terminal resize, being
// continued after a stop, and a request to end (SIGTERM, SIGHUP, SIGINT). The handlers only
// set flags and wake the wait loop through a pipe; the loop does the work outside them.
#pragma once

// Installs the handlers (before curses starts, so it keeps its hands off these signals),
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
