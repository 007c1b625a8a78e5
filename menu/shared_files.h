// Menus and setup programs on one directory share ARRAY.VLD and VELDORIN.VLD, from one host or
// many: the main screen shows what another program saved there as soon as it waits again.
#pragma once

// When ARRAY.VLD or VELDORIN.VLD no longer holds what this menu shows (their bytes are
// compared), reads them again and draws the main screen anew, as after the setup program. Also
// keeps the current directory watched, so that the main loop's wait ends when one of them
// changes. False where a watch cannot see every change (a network or FUSE file system, or no
// watch to be had): the main loop must then come back to look at least every kFileLookMs.
bool ShowFilesChangedElsewhere();
