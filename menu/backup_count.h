// Utility 4: the number of files of the current drive that await backup, that is, that carry
// the DOS archive attribute, found by walking the drive's whole tree from its root.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundations/dos.h"

// The state of one walk. Level 1 is the root; each level keeps its own search open while the
// levels below it are walked, and the search of a level opens its directory from the level
// above, so that a step down or back up costs the same however deep the walk is.
struct BackupWalk {
  long backupCount = 0;  // the true count, however many
  std::vector<SearchRecord> searchLevels;  // the level in use and those above it
  int searchDepth = 1;
  long entriesSeen = 0;  // every entry examined, for the progress line
  // Watching the user while the walk runs: the time it started and last showed its progress
  // (milliseconds of the day), and what was typed meanwhile.
  long startedMs = 0;
  long shownMs = -1;
  bool cancelled = false;             // Esc was typed: the walk stops and shows nothing
  std::optional<uint8_t> typedAhead;  // another key: it answers the result at once
};

extern BackupWalk backupWalk;

// Walks the current drive, shows the count in the utilities window and reads one key into
// `lastKey`. The current directory is the same afterwards. A walk that takes more than a
// second shows how many files (entries) it has seen, a few times a second; Esc during the walk ends
// it as Esc after it would.
void CountBackupFiles();
// Walks the directory that the search of level `searchDepth - 1` has just handed out, at
// level `searchDepth`, and all below it.
void WalkSubdirectory();
