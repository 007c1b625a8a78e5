// The menu's own directory after a child program: a child may have removed it (a shell that
// ran "rm -rf" on it, a script tidying up), and a menu that cannot go back must not end.
#pragma once

#include <string>

// Makes `menuDirectory` (a whole DOS directory, "C:\TMP\SUB") current again; when it cannot
// be entered any more, makes its nearest existing parent current instead and writes one line
// saying so at the cursor. Gives true when the menu moved.
bool ReturnToMenuDirectory(const std::string& menuDirectory);

// The configuration, the main screen and the entries read and drawn anew from the current
// directory, as after the setup program.
void ReloadMenuFiles();
