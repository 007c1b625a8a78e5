// Writing to the terminal without ever being held by it: a terminal that stops reading
// (stalled output) must not keep a request to end (SIGTERM, SIGHUP) from ending the program.
#pragma once

#include <string_view>

// Opens a descriptor of its own on the terminal behind `descriptor`, non-blocking, so that
// the descriptor children inherit stays as it was. Falls back to `descriptor` itself.
void OpenTerminalOutput(int descriptor);

// The descriptor the terminal's output goes to.
int TerminalOutputDescriptor();

// Writes all of `bytes`, waiting for the terminal to take them together with the signal
// wake-up pipe; gives up once the program has been asked to end and the terminal still does
// not read. False when not all was written.
bool WriteToTerminal(std::string_view bytes);
