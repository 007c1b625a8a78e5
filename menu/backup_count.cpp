// The backup count: a depth-first walk of the current drive in the order the file system
// gives its entries. A directory entry of exactly attribute 16 is entered; an entry of 32 or
// more (the archive bit) is counted; "." and ".." are passed over by name. A directory that
// cannot be entered is passed over like one that cannot be read.
#include "menu/backup_count.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basics/dos_attributes.h"
#include "basics/pc_keys.h"
#include "foundations/console.h"
#include "foundations/dos.h"
#include "menu/edition.h"
#include "menu/menu_state.h"

namespace {

// The state of one walk. Level 1 is the root; each level keeps its own search open while the
// levels below it are walked, and the search of a level opens its directory from the level
// above, so that a step down or back up costs the same however deep the walk is.
struct BackupWalk {
  long backupCount = 0;                    // the true count, however many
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

constexpr uint8_t kSearchMask = kAttributeDirectory;
constexpr uint8_t kEnteredAttribute = kAttributeDirectory;
constexpr uint8_t kCountedFrom = kAttributeArchive;
constexpr std::string_view kEveryName = "*.*";
// The entry rules never look at a file's read-only bit (1 and 0 are passed over alike, 33 and
// 32 counted alike): the search need not ask for it.
constexpr SearchDetail kDetail = SearchDetail::FilesWithoutReadOnly;

// How often the walk looks at the keyboard and the clock (besides each directory it enters),
// and when and how often it shows its progress.
constexpr long kEntriesBetweenLooks = 256;
constexpr long kQuietMs = 1000;
constexpr long kProgressEveryMs = 250;
// The row of the utilities window where the result will stand.
constexpr int kProgressRow = 5;

SearchRecord& Level(BackupWalk& walk, int depth) { return walk.searchLevels[static_cast<size_t>(depth) - 1]; }

void ShowProgress(const BackupWalk& walk) {
  const int column = CursorColumn(), row = CursorRow();
  MoveCursor(1, kProgressRow);
  WriteText(EN_FR("Files seen so far: ", "Fichiers vus jusqu'ici : "));
  WriteNumber(walk.entriesSeen, 0);
  ClearToLineEnd();
  MoveCursor(column, row);
  PresentScreen();
}

// Between two steps of the walk: a key typed meanwhile (Esc ends the walk; any other is kept
// for the result, as the keyboard would keep it), and, once the walk has taken longer than a
// second, its progress. Looking at the keyboard is also where a request to end the program is
// taken.
void AttendToTheUser(BackupWalk& walk) {
  if (KeyWaiting() && !walk.typedAhead) {
    const uint8_t key = ReadWholeKey().code;
    if (key == pc::kEsc) {
      walk.cancelled = true;
      return;
    }
    walk.typedAhead = key;
  }
  const long elapsed = MillisecondsSince(walk.startedMs);
  const long sinceShown = MillisecondsSince(walk.shownMs);
  if (elapsed >= kQuietMs && (walk.shownMs < 0 || sinceShown >= kProgressEveryMs)) {
    walk.shownMs = MillisecondsOfDay();
    ShowProgress(walk);
  }
}

// The entries of the directory at `searchDepth`, from the search step already made.
void WalkSubdirectory(BackupWalk& walk);

void WalkEntries(BackupWalk& walk, int result) {
  const int depth = walk.searchDepth;
  while (result != kNoMoreFiles && !walk.cancelled) {
    if (!IsDotEntry(Level(walk, depth).name)) {
      if (++walk.entriesSeen % kEntriesBetweenLooks == 0) AttendToTheUser(walk);
      if (Level(walk, depth).attribute == kEnteredAttribute) {
        ++walk.searchDepth;
        WalkSubdirectory(walk);
      }
      if (Level(walk, depth).attribute >= kCountedFrom) ++walk.backupCount;
    }
    result = SearchNext(Level(walk, depth));
  }
}

// Walks the directory that the search of level `searchDepth - 1` has just handed out, at
// level `searchDepth`, and all below it.
void WalkSubdirectory(BackupWalk& walk) {
  const int depth = walk.searchDepth;
  if (walk.searchLevels.size() < static_cast<size_t>(depth)) walk.searchLevels.resize(depth);
  AttendToTheUser(walk);
  if (!walk.cancelled)
    WalkEntries(walk,
                SearchEnteredDirectory(Level(walk, depth - 1), kEveryName, kSearchMask, Level(walk, depth), kDetail));
  Level(walk, depth) = SearchRecord{};  // its directory is closed as the walk leaves it
  --walk.searchDepth;
}

bool walking = false;

// Marks the walk in progress for as long as it runs, however it is left.
struct WalkingNow {
  WalkingNow() { walking = true; }
  ~WalkingNow() { walking = false; }
  WalkingNow(const WalkingNow&) = delete;
  WalkingNow& operator=(const WalkingNow&) = delete;
};

}  // namespace

bool BackupWalkInProgress() { return walking; }

long CountBackupFiles(uint8_t& lastKey) {
  BackupWalk walk;
  const std::string savedDirectory = CurrentDirectory(0, kWholeDirectory);

  ClearWindow();
  NewLine();
  WriteText(EN_FR("Checking entire drive for files to backup.",
                  kEdition == 'F' ? "Je cherche les dossiers à archiver. Veuillez attendre"_cp
                                  : "Je cherche les dossiers à archiver. Veuillez"_cp));
  NewLine();
  WriteText(EN_FR("Please wait a few seconds...",
                  kEdition == 'F' ? "quelques secondes..." : "attendre quelques secondes..."));
  PresentScreen();

  walk.startedMs = MillisecondsOfDay();
  ChangeDirectory("\\");
  walk.searchDepth = 1;
  walk.searchLevels.resize(1);
  {
    const WalkingNow walkingNow;
    WalkEntries(walk, SearchFirst(kEveryName, kSearchMask, Level(walk, 1), kDetail));
  }
  walk.searchLevels.clear();
  ChangeDirectory(savedDirectory);
  if (walk.cancelled) {
    lastKey = pc::kEsc;
    return walk.backupCount;
  }

  NewLine();
  NewLine();
  ClearToLineEnd();  // the progress line, where the walk showed one
  WriteText(EN_FR("There are ", "Il y a "));
  WriteNumber(walk.backupCount, 0);
  WriteText(EN_FR(" files to backup.", " fichiers à archiver."_cp));
  NewLine();
  WriteText(EN_FR("Press any key...", "Pressez une clé..."_cp));
  if (walk.typedAhead) {
    PresentScreen();
    lastKey = *walk.typedAhead;
    return walk.backupCount;
  }
  lastKey = ReadWholeKey().code;
  return walk.backupCount;
}
