// The menu program from start to end: start-up, the main loop and the exit.
#pragma once

// Runs the menu program on the installed machine and ends the process (exit code 0 after F10).
[[noreturn]] void RunMenuProgram();
