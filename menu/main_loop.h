// The menu program from start to end: start-up, the main loop and the exit.
#pragma once

// Runs the menu program on the installed machine and ends the process (exit code 0 after F10).
[[noreturn]] void RunMenuProgram();
// Reads the configuration as this edition reads it; sets `configMissing` when there is none.
void LoadMenuConfig();
// Reads the second code of an extended key and opens its dialogue (F1 to F5) or quits (F10);
// Alt+1 to Alt+0 stand for F1 to F10.
void HandleFunctionKey();
