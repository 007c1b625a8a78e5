// The save lock of a directory that programs on one host or many share: a lock file created
// exclusively in the directory, which NFS, SMB and SFTP servers create atomically, so that the
// file server decides who holds it; and, for older programs on the same host that know only
// that, an advisory flock on the directory itself. Anyone who may read the directory can hold
// the flock, and anyone who may write into it can leave a lock file behind, so the lock is
// only ever tried here: the caller decides how long to wait.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The lock file's name, hidden; a takeover first renames a stale one to this name followed by
// a dot and a nonce.
inline constexpr std::string_view kSaveLockFileName = ".vldlock";
bool IsSaveLockFileName(std::string_view name);

struct SaveLockRules {
  // Another host's lock that nobody changed for this long, by this program's monotonic clock
  // and across its saves, is held by a program that is gone.
  long foreignStaleMs = 10000;
  // That clock, in milliseconds; none: the system's monotonic clock.
  long (*clockMs)() = nullptr;
};

// What a lock file says of its holder.
struct SaveLockHolder {
  std::string nonce, bootId, pidNamespace, startTime, hostName;
  long pid = 0;
};
// The holder a lock file's text names; false when the text is not a whole lock file.
bool ParseSaveLockFile(std::string_view text, SaveLockHolder& holder);

class SaveLock {
 public:
  explicit SaveLock(const std::string& directory, SaveLockRules rules = {});
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  // Takes what is free of the two locks; true when both are held now (or cannot be had at
  // all in this directory, which leaves nothing to wait for). A lock file whose holder is
  // gone is taken over: renamed aside under a unique name, then created anew.
  bool TryTake();
  // Lets go: the lock file is removed only while it still holds this lock's nonce.
  void Release();

 private:
  enum class Created { Yes, Exists, Unavailable };
  Created CreateLockFile();

  std::string directory_;
  std::string lockPath_;
  SaveLockRules rules_;
  int directoryFd_ = -1;
  bool flockHeld_ = false;        // or the directory cannot be flocked
  bool fileHeld_ = false;         // this lock made the lock file
  bool fileUnavailable_ = false;  // no lock file can be made here (a read-only directory)
  std::string content_;           // the lock file's text, with this lock's nonce
  long takenMs_ = 0;              // when the lock file was made, by the monotonic clock
};

// At start: takes away a lock file left by a program of this host that no longer runs, and
// what an interrupted takeover left beside it.
void RemoveLeftoverSaveLocks(const std::string& hostDirectory);

// Removes this program's lock file, if it holds one. The signal handlers call it, as they
// remove a pending temporary file. Async-signal-safe.
void RemovePendingSaveLock();

}  // namespace host
