// Utility 4: the number of files of the current drive that await backup, that is, that carry
// the DOS archive attribute, found by walking the drive's whole tree from its root.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundations/dos.h"

inline constexpr size_t kSearchLevels = 10;

// The state of one walk. Level 1 is the root. Each of the ten levels keeps its own search
// open while the levels below it are walked. Below the tenth level the tenth search state is
// shared: a directory there is searched again when the walk comes back to it, and passed
// over to the place it had reached, so no more than ten searches are ever held at once and
// the whole drive is still counted.
struct BackupWalk {
  long backupCount = 0;  // the true count, however many
  std::array<SearchRecord, kSearchLevels> searchLevels;
  int searchDepth = 1;
  // For each level from the tenth on: how many entries its search has handed out.
  std::vector<size_t> sharedPositions;
};

extern BackupWalk backupWalk;

// Walks the current drive, shows the count in the utilities window and reads one key into
// `lastKey`. The current directory is the same afterwards.
void CountBackupFiles();
// Walks the current directory, a subdirectory at level `searchDepth`, and all below it.
void WalkSubdirectory();
