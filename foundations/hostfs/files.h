// Whole-file reads and safe replacement of files on the host, with host errors turned into
// DOS error numbers. A replaced file is written beside the old one under a temporary name,
// flushed to disk and renamed over it, so a failure or a crash leaves the old file whole.
// Files in shared or world-writable directories may be prepared by someone else: only regular
// files are read, never more than the first MiB, and links only where they may be followed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Writes every byte, going on after interruptions; false with errno set when it cannot.
bool WriteAll(int fd, std::string_view bytes);

// The DOS error number for a host errno: `writing` chooses 101 over 100 for errors that are
// neither "not found" nor "access denied".
int DosErrorOfErrno(int error, bool writing);

// What the readers take of a file at most: the bytes past it count as beyond the file's end,
// so that a huge or endless file costs no more than a large one.
inline constexpr size_t kReadLimit = 1 << 20;

// Says which version of a file is there without reading it: device, inode, size and the
// times of the last change; "" when there is no file. Replacing a file, or writing into it,
// gives another text.
std::string FileStamp(const std::string& hostPath);

// Why a name is not read as a file although something is there: "a FIFO", "a directory",
// "a symbolic link that this user may not follow here", ...; "" when it is read as a file
// (or there is nothing at all).
std::string WhyNotAFile(const std::string& hostPath);

// Reads the file, at most its first kReadLimit bytes; 0 or a DOS error number (2, 3, 5, 100).
// Only a regular file is read: a FIFO, a device, a socket or a directory in its place is a
// missing file (2), and is never opened. A symbolic link is followed only where the kernel's
// protected_symlinks rule would let this user follow it, whatever the kernel's own setting;
// a link that the rule refuses is a missing file too. `stamp`, when given, gets the
// FileStamp of what was read ("" when nothing was).
int ReadWholeFile(const std::string& hostPath, std::string& bytes, std::string* stamp = nullptr);

// What ReplaceWholeFile gives when `expectedStamp` no longer matches the file.
inline constexpr int kFileChangedMeanwhile = -1;

// Puts `bytes` in place of the file at hostPath (which need not exist yet); 0, a DOS error
// number or kFileChangedMeanwhile. On failure the old file is untouched and no temporary
// file is left. The new file keeps the old one's mode, and its owner and group where this
// process may set them. A permitted symbolic link (the rule of ReadWholeFile) has its target
// replaced, in the target's directory; a refused link, or anything but a regular file in the
// file's place, is error 5 and nothing is written. With `expectedStamp`, the file must still
// have that stamp just before the rename, else nothing is replaced.
int ReplaceWholeFile(const std::string& hostPath, std::string_view bytes, const std::string* expectedStamp = nullptr);

// The directory that holds a host path ("/" for a file at the root, "." for a bare name).
std::string DirectoryOf(const std::string& hostPath);

// The save lock of a directory: an exclusive advisory flock on the directory itself, which
// programs replacing files there take so that they go one at a time. The lock is on the
// directory and not on the file because a replacement gives the file a new inode. Anyone who
// can read the directory can hold such a lock, so it is only tried, never waited for here:
// the caller decides how long to wait. Released when the object goes.
class SaveLock {
 public:
  explicit SaveLock(const std::string& directory);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  // Takes the lock if nobody holds it; true when it is held now (or the directory cannot be
  // locked at all, which leaves nothing to wait for).
  bool TryTake();

 private:
  int fd_ = -1;
  bool held_ = false;
};

// Temporary files are named ".vldtmp.<pid>.<random>" in the directory of the file they will
// replace; this tells whether a name has that pattern.
bool IsTemporaryFileName(std::string_view name);

// Removes the temporary files in `hostDirectory` whose writer is no longer running: what a
// killed program left behind.
void RemoveLeftoverTemporaries(const std::string& hostDirectory);

// Removes the temporary file being written at this moment, if any. The signal handlers call
// it: the deadline that ends a program which did not reach a wait after SIGTERM, SIGHUP or
// SIGINT, and every other signal that ends the process. Async-signal-safe.
void RemovePendingTemporary();

}  // namespace host
