// Saving a file that several programs share (two menus on one directory, the menu and the
// setup program): the save lock, waited for only a short while, and a rewrite of the file as
// it is at the moment of the save rather than as this program last read it.
#include <string>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/hostfs/drives.h"
#include "foundations/hostfs/files.h"
#include "foundations/platform.h"
#include "foundations/run_time_error.h"

namespace {

// The lock is tried every 50 ms for 2 s: long enough for an honest writer to finish, short
// enough that a reader holding it to spite the others costs a save no more than that.
constexpr int kLockPollMs = 50;
constexpr int kLockPolls = 40;
// How often a save that finds the file changed under it reads and rewrites it again before it
// writes regardless: only a program that rewrites the file without pause gets that far.
constexpr int kRewriteAttempts = 20;

// Waits for the lock with `notice` on the bottom row of the screen, put back afterwards.
void WaitForSaveLock(host::SaveLock& lock, std::string_view notice) {
  if (lock.TryTake()) return;
  ConsoleState& console = Console();
  const ConsoleState kept = console;
  SetWindow(1, kScreenRows, kScreenColumns, kScreenRows);
  ClearWindow();
  WriteText(notice.substr(0, kScreenColumns - 1));
  PresentScreen();
  for (int poll = 0; poll < kLockPolls && !lock.TryTake(); ++poll) Machine().WaitForOtherProgram(kLockPollMs);
  console.buffer = kept.buffer;
  console.window = kept.window;
  console.cursorX = kept.cursorX;
  console.cursorY = kept.cursorY;
  console.activeAttribute = kept.activeAttribute;
  PresentScreen();
}

}  // namespace

std::string FileVersion(std::string_view name) {
  const host::ResolvedPath resolved = host::ResolveDosPath(name);
  return resolved.error == 0 ? host::FileStamp(resolved.hostPath) : std::string();
}

void WatchCurrentDirectory() { Machine().WatchDirectory(host::CurrentHostDirectory()); }

void UpdateFile(std::string_view name, std::string_view waitNotice, const FileRewrite& rewrite) {
  const host::ResolvedPath resolved = host::ResolveDosPath(name);
  if (resolved.error != 0 && resolved.error != kFileNotFound) {
    TextFile unused;
    CreateForWriting(unused, name);  // reports the drive or directory that is not there
  }
  const std::string& hostPath = resolved.hostPath;
  host::SaveLock lock(host::DirectoryOf(hostPath));
  WaitForSaveLock(lock, waitNotice);
  for (int attempt = 1;; ++attempt) {
    TextFile current;
    if (const int code = OpenForReading(current, name); code != 0 && code != kFileNotFound) {
      // Never a file made of this change alone in place of entries that could not be read.
      RunTimeError(kAccessDenied, std::string(name) + " in " + host::DirectoryOf(hostPath) +
                                      ", which cannot be read again to save the change");
    }
    TextFile output;
    rewrite(current, output);
    if (current.open) CloseFile(current);
    if (!output.open || !output.writing) RunTimeError(kFileNotOpen, std::string(name) + ", not open for writing");
    FinishWriting(output);
    output.open = false;
    const bool checked = attempt < kRewriteAttempts;
    const int code = host::ReplaceWholeFile(output.hostPath, output.bytes, checked ? &current.stamp : nullptr);
    if (code == host::kFileChangedMeanwhile) continue;
    if (code == kAccessDenied) {
      // Say what stands in the file's place when that is what refused the save.
      const std::string notAFile = host::WhyNotAFile(hostPath);
      if (!notAFile.empty()) {
        RunTimeError(code, std::string(name) + " in " + host::DirectoryOf(hostPath) + ", which is " + notAFile +
                               ": not saved");
      }
    }
    if (code != 0) WriteFailed(output, code);
    return;
  }
}
