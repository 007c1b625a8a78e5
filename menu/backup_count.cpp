// The backup count: a depth-first walk of the current drive in the order the file system
// gives its entries. A directory entry of exactly attribute 16 is entered; an entry of 32 or
// more (the archive bit) is counted; "." and ".." are passed over by name. A directory that
// cannot be entered is passed over like one that cannot be read.
#include "menu/backup_count.h"

#include <string>

#include "foundations/console.h"
#include "foundations/dos_attributes.h"
#include "foundations/pc_keys.h"
#include "menu/edition.h"
#include "menu/menu_state.h"

BackupWalk backupWalk;

namespace {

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

SearchRecord& Level(int depth) { return backupWalk.searchLevels[static_cast<size_t>(depth) - 1]; }

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

void ShowProgress() {
  const int column = CursorColumn(), row = CursorRow();
  MoveCursor(1, kProgressRow);
  WriteText(EN_FR("Files seen so far: ", "Fichiers vus jusqu'ici : "));
  WriteNumber(backupWalk.entriesSeen, 0);
  ClearToLineEnd();
  MoveCursor(column, row);
  PresentScreen();
}

// Between two steps of the walk: a key typed meanwhile (Esc ends the walk; any other is kept
// for the result, as the keyboard would keep it), and, once the walk has taken longer than a
// second, its progress. Looking at the keyboard is also where a request to end the program is
// taken.
void AttendToTheUser() {
  if (KeyWaiting() && !backupWalk.typedAhead) {
    const uint8_t key = GetKey();
    if (key == pc::kEsc) {
      backupWalk.cancelled = true;
      return;
    }
    backupWalk.typedAhead = key;
  }
  const long elapsed = MillisecondsSince(backupWalk.startedMs);
  const long sinceShown = MillisecondsSince(backupWalk.shownMs);
  if (elapsed >= kQuietMs && (backupWalk.shownMs < 0 || sinceShown >= kProgressEveryMs)) {
    backupWalk.shownMs = MillisecondsOfDay();
    ShowProgress();
  }
}

// The entries of the directory at `searchDepth`, from the search step already made.
void WalkEntries(int result) {
  const int depth = backupWalk.searchDepth;
  while (result != kNoMoreFiles && !backupWalk.cancelled) {
    if (!IsDotEntry(Level(depth).name)) {
      if (++backupWalk.entriesSeen % kEntriesBetweenLooks == 0) AttendToTheUser();
      if (Level(depth).attribute == kEnteredAttribute) {
        ++backupWalk.searchDepth;
        WalkSubdirectory();
      }
      if (Level(depth).attribute >= kCountedFrom) ++backupWalk.backupCount;
    }
    result = SearchNext(Level(depth));
  }
}

}  // namespace

void WalkSubdirectory() {
  const int depth = backupWalk.searchDepth;
  if (backupWalk.searchLevels.size() < static_cast<size_t>(depth)) backupWalk.searchLevels.resize(depth);
  AttendToTheUser();
  if (!backupWalk.cancelled)
    WalkEntries(SearchEnteredDirectory(Level(depth - 1), kEveryName, kSearchMask, Level(depth), kDetail));
  Level(depth) = SearchRecord{};  // its directory is closed as the walk leaves it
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
  PresentScreen();

  backupWalk.startedMs = MillisecondsOfDay();
  ChangeDirectory("\\");
  backupWalk.searchDepth = 1;
  backupWalk.searchLevels.resize(1);
  WalkEntries(SearchFirst(kEveryName, kSearchMask, Level(1), kDetail));
  backupWalk.searchLevels.clear();
  ChangeDirectory(savedDirectory);
  if (backupWalk.cancelled) {
    menu.lastKey = pc::kEsc;
    return;
  }

  NewLine();
  NewLine();
  ClearToLineEnd();  // the progress line, where the walk showed one
  WriteText(EN_FR("There are ", "Il y a "));
  WriteNumber(backupWalk.backupCount, 0);
  WriteText(EN_FR(" files to backup.", " fichiers à archiver."_cp));
  NewLine();
  WriteText(EN_FR("Press any key...", "Pressez une clé..."_cp));
  if (backupWalk.typedAhead) {
    PresentScreen();
    menu.lastKey = *backupWalk.typedAhead;
    return;
  }
  menu.lastKey = GetKey();
}
