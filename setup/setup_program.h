// The setup program's start, its one parameter, the help notice, the setup menu and the
// saving of VELDORIN.VLD when the menu is left with Esc.
#pragma once

#include <span>
#include <string_view>

// The language a first parameter selects: 'E' for "E" and "e", 'F' for "F" and "f", and 0
// (the help notice) for "?", for none and for any other word.
char LanguageOfParameter(std::string_view firstParameter);

// Rows 1 to 18 of the help notice, in code page 437; empty rows stay blank.
std::span<const std::string_view> HelpNoticeRows();

// Both languages' notice of the parameters; the cursor ends at the start of row 19.
void HelpNotice();

// The notice drawn and presented, to stand on the terminal when the program ends.
void ShowHelpNotice();

// The menu of the four dialogues, pass after pass, until Esc.
void SetupMenu();

// Puts the monochrome look in place (on a monochrome screen) and writes VELDORIN.VLD.
void SaveSetup();

// The whole program: parameter, notice or menu and saving, and the end with exit code 0.
[[noreturn]] void RunSetupProgram();
