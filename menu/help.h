// Help: text files shown in a window, and the F1 help window.
#pragma once

#include <string_view>

// Copies the lines of a text file (at most 80 characters each) into the active window from
// the cursor, or writes the missing-file message. Waits for nothing.
void ShowTextFile(std::string_view name);
// The F1 window with HELP.VLD (English) or AIDE.VLD (French).
void ShowHelp();
