// The utilities menu (F5): printer strings, form feed, backup count, the setup program, the
// sort of the entries, a temporary DOS shell and, in the bilingual edition, the language switch.
#pragma once

// The window with its choices, until Esc is the last key read (at the prompt, in a pause of
// utilities 1 to 4 or at a locked menu's notice), or one of utilities 5 to 8 has run.
void UtilitiesMenu();

// Each of utilities 5 to 8 gives whether it drew the main screen anew.
// Utility 5: SETUPVLD.EXE with the language letter, then the configuration read again and
// the main screen and the entries drawn anew. A setup program that cannot be found or started
// is said so in the utilities window, until a key; the main screen then comes back as it was.
bool RunSetup();
// Utility 6: the entries in the byte order of their definitions, blank slots last; ARRAY.VLD
// rewritten and the main screen drawn anew.
bool SortItems();
// Utility 7: the command processor as an interactive shell; the drive and directory are put
// back afterwards, whatever the user changed in it. The main screen is drawn anew only when
// the menu's directory had gone and the menu moved to its parent.
bool DosShell();
// Utility 8, bilingual edition: English and French change places, in memory only.
bool SwitchLanguage();
