// Menus and setup programs on one directory share ARRAY.VLD and VELDORIN.VLD: the main screen
// shows what another program saved there as soon as it waits again.
#pragma once

// When ARRAY.VLD or VELDORIN.VLD is no longer the version this menu shows, reads them again
// and draws the main screen anew, as after the setup program. Also keeps the current
// directory watched, so that the main loop's wait ends when one of them changes.
void ShowFilesChangedElsewhere();
