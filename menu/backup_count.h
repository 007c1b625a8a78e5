// Utility 4: the number of files of the current drive that await backup, that is, that carry
// the DOS archive attribute, found by walking the drive's whole tree from its root.
#pragma once

#include <cstdint>

// Walks the current drive, shows the count in the utilities window and reads one key into
// `lastKey`. The current directory is the same afterwards. A walk that takes more than a
// second shows how many files (entries) it has seen, a few times a second; Esc during the walk ends
// it as Esc after it would. Gives the count, as far as the walk went.
long CountBackupFiles(uint8_t& lastKey);

// Whether a walk is running: it looks at the keyboard between its steps.
bool BackupWalkInProgress();
