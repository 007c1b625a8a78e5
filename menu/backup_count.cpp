// The backup count: a depth-first walk of the current drive in the order the file system
// gives its entries. A directory entry of exactly attribute 16 is entered; an entry of 32 or
// more (the archive bit) is counted; "." and ".." are passed over by name. A directory that
// cannot be entered is passed over like one that cannot be read.
#include "menu/backup_count.h"

#include <string>

#include "foundations/console.h"
#include "menu/edition.h"
#include "menu/menu_state.h"

BackupWalk backupWalk;

namespace {

constexpr uint8_t kSearchMask = 16;
constexpr uint8_t kEnteredAttribute = 16;
constexpr uint8_t kCountedFrom = 32;
constexpr std::string_view kEveryName = "*.*";
// The entry rules never look at a file's read-only bit (1 and 0 are passed over alike, 33 and
// 32 counted alike): the search need not ask for it.
constexpr SearchDetail kDetail = SearchDetail::FilesWithoutReadOnly;

SearchRecord& Level(int depth) {
  const size_t index = static_cast<size_t>(depth) < kSearchLevels ? static_cast<size_t>(depth) - 1 : kSearchLevels - 1;
  return backupWalk.searchLevels[index];
}

bool Shared(int depth) { return static_cast<size_t>(depth) >= kSearchLevels; }

// The count of handed-out entries of a level that shares the tenth search state.
size_t& SharedPosition(int depth) {
  const size_t index = static_cast<size_t>(depth) - kSearchLevels;
  if (backupWalk.sharedPositions.size() <= index) backupWalk.sharedPositions.resize(index + 1, 0);
  return backupWalk.sharedPositions[index];
}

int First(int depth) {
  if (Shared(depth)) SharedPosition(depth) = 1;
  return SearchFirst(kEveryName, kSearchMask, Level(depth), kDetail);
}

int Next(int depth) {
  if (Shared(depth)) ++SharedPosition(depth);
  return SearchNext(Level(depth));
}

// Back in a directory whose search state a deeper level used: search it again and pass over
// what had already been handed out, so that the entry just walked is current again.
void ResumeSharedLevel(int depth) {
  if (!Shared(depth)) return;
  const size_t position = SharedPosition(depth);
  int result = SearchFirst(kEveryName, kSearchMask, Level(depth), kDetail);
  for (size_t handedOut = 1; handedOut < position && result == 0; ++handedOut) result = SearchNext(Level(depth));
  if (result != 0) Level(depth) = SearchRecord{};  // the directory changed meanwhile: its search ends
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// The entries of the directory at `searchDepth`, from the search step already made; after a
// subdirectory has been walked the walk comes back with `backTo`.
void WalkEntries(int result, std::string_view backTo) {
  const int depth = backupWalk.searchDepth;
  while (result != kNoMoreFiles) {
    if (!IsDotEntry(Level(depth).name)) {
      if (Level(depth).attribute == kEnteredAttribute && TryChangeDirectory(FullPath(Level(depth).name)) == 0) {
        ++backupWalk.searchDepth;
        WalkSubdirectory();
        ChangeDirectory(backTo);
        ResumeSharedLevel(depth);
      }
      if (Level(depth).attribute >= kCountedFrom) ++backupWalk.backupCount;
    }
    result = Next(depth);
  }
}

}  // namespace

void WalkSubdirectory() {
  WalkEntries(First(backupWalk.searchDepth), "..");
  --backupWalk.searchDepth;
}

void CountBackupFiles() {
  backupWalk = BackupWalk{};
  const std::string savedDirectory = CurrentDirectory(0, kWholeDirectory);

  ClearWindow();
  NewLine();
  WriteText(EN_FR("Checking entire drive for files to backup.",
                  kEdition == 'F' ? "Je cherche les dossiers à archiver. Veuillez attendre"_cp
                                  : "Je cherche les dossiers à archiver. Veuillez"_cp));
  NewLine();
  WriteText(EN_FR("Please wait a few seconds...",
                  kEdition == 'F' ? "quelques secondes..." : "attendre quelques secondes..."));
  PresentScreen();  // the walk shows nothing else until it ends

  ChangeDirectory("\\");
  backupWalk.searchDepth = 1;
  WalkEntries(First(1), "\\");
  ChangeDirectory(savedDirectory);

  NewLine();
  NewLine();
  WriteText(EN_FR("There are ", "Il y a "));
  WriteNumber(backupWalk.backupCount, 0);
  WriteText(EN_FR(" files to backup.", " fichiers à archiver."_cp));
  NewLine();
  WriteText(EN_FR("Press any key...", "Pressez une clé..."_cp));
  menu.lastKey = GetKey();
}
