// Saving a file that several programs share (menus on one directory, on one host or many, and
// the setup program): the save lock, waited for only a short while; a rewrite of the file as it
// is at the moment of the save rather than as this program last read it; a last look at its
// bytes before the rename, and a read-back after it; and the bytes it replaced kept as an
// earlier version.
#include <string>

#include "foundations/dos.h"
#include "foundations/platform.h"
#include "foundations/run_time_error.h"
#include "foundations/screen_kit.h"
#include "hostfs/activity_log.h"
#include "hostfs/drives.h"
#include "hostfs/files.h"
#include "hostfs/kept_versions.h"
#include "hostfs/save_lock.h"
#include "hostfs/user_account.h"

namespace {

// The lock is tried every 50 ms for 2 s: long enough for an honest writer to finish, short
// enough that a reader holding it to spite the others costs a save no more than that.
constexpr int kLockPollMs = 50;
constexpr int kLockPolls = 40;
// How often a save that finds the file changed under it reads and rewrites it again before it
// gives up: only a program that rewrites the file without pause, and without the lock, gets
// that far, and its changes are never written over.
constexpr int kRewriteAttempts = 20;

int keptVersions = 0;
std::string lastKeptVersion;

// Keeps the bytes a save replaced as a version of the file at `hostPath`, unless the save wrote
// them again.
void KeepReplaced(std::string_view name, const std::string& hostPath, const std::string& replaced,
                  const std::string& written) {
  if (keptVersions <= 0 || replaced == written) return;
  const std::string id = host::NewVersionId();
  const size_t slash = hostPath.rfind('/');
  const std::string fileName = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  const int code = host::KeepVersion(host::DirectoryOf(hostPath), fileName, replaced, id,
                                     host::UserName(host::RealUser()), keptVersions);
  if (code == 0) {
    lastKeptVersion = id;
  } else {
    LogActivity("unkept", LogField("file", name) + LogField("error", std::to_string(code)));
  }
}

// Waits for the lock with `notice` on the bottom row of the screen, put back afterwards.
void WaitForSaveLock(host::SaveLock& lock, std::string_view notice) {
  if (lock.TryTake()) return;
  const UnderNotice covered = ShowBottomNotice(notice);
  for (int poll = 0; poll < kLockPolls && !lock.TryTake(); ++poll) Machine().WaitForOtherProgram(kLockPollMs);
  PutBackUnderNotice(covered);
}

// Whether the file holds what was put in place: read back through a fresh open, while the lock
// is still held, so that a writer that ignored the lock and renamed its own file over this one
// right after is seen.
bool ReadsBackAs(const std::string& hostPath, const std::string& written) {
  std::string bytes;
  return host::ReadWholeFile(hostPath, bytes) == 0 && bytes == written;
}

}  // namespace

std::string FileStamp(std::string_view name) {
  const host::ResolvedPath resolved = host::ResolveDosPath(name);
  return resolved.error == 0 ? host::FileStamp(resolved.hostPath) : std::string();
}

bool WatchCurrentDirectory() { return Machine().WatchDirectory(host::CurrentHostDirectory()); }

void KeepReplacedVersions(int count) { keptVersions = count; }

std::string LastKeptVersion() { return lastKeptVersion; }

std::string UpdateFile(std::string_view name, std::string_view waitNotice, const FileRewrite& rewrite) {
  const host::ResolvedPath resolved = host::ResolveDosPath(name);
  if (resolved.error != 0 && resolved.error != kFileNotFound) {
    TextFile unused;
    CreateForWriting(unused, name);  // reports the drive or directory that is not there
  }
  const std::string& hostPath = resolved.hostPath;
  const std::string directory = host::DirectoryOf(hostPath);
  host::SaveLock lock(directory);
  WaitForSaveLock(lock, waitNotice);
  lastKeptVersion.clear();
  for (int attempt = 0; attempt < kRewriteAttempts; ++attempt) {
    TextFile current;
    if (const int code = OpenForReading(current, name); code != 0 && code != kFileNotFound) {
      // Never a file made of this change alone in place of what could not be read.
      RunTimeError(kAccessDenied,
                   std::string(name) + " in " + directory + ", which cannot be read again to save the change");
    }
    TextFile output;
    const bool write = rewrite(current, output);
    const bool replacing = current.open;
    const std::string replaced = replacing && keptVersions > 0 ? BytesAsRead(current) : std::string();
    if (current.open) CloseFile(current);
    if (!write) return current.stamp;
    if (!output.open || !output.writing) RunTimeError(kFileNotOpen, std::string(name) + ", not open for writing");
    FinishWriting(output);
    output.open = false;
    const int code = host::ReplaceWholeFile(output.hostPath, output.bytes, &current.stamp);
    if (code == host::kFileChangedMeanwhile) continue;
    if (code == kAccessDenied) {
      // Say what stands in the file's place when that is what refused the save.
      const std::string notAFile = host::WhyNotAFile(hostPath);
      if (!notAFile.empty()) {
        RunTimeError(code, std::string(name) + " in " + directory + ", which is " + notAFile + ": not saved");
      }
    }
    if (code != 0) WriteFailed(output, code);
    if (replacing) KeepReplaced(name, current.hostPath, replaced, output.bytes);
    if (ReadsBackAs(output.hostPath, output.bytes)) return host::StampOfBytes(output.bytes);
    // Replaced right after the rename: this change goes into what is there now.
  }
  RunTimeError(kAccessDenied, std::string(name) + " in " + directory +
                                  ", which another program kept replacing: this change was not saved");
}
