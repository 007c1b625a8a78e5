// Whole-file reads and safe replacement of files on the host, with host errors turned into
// DOS error numbers. A replaced file is written beside the old one under a temporary name,
// flushed to disk and renamed over it, so a failure or a crash leaves the old file whole.
// Files in shared or world-writable directories may be prepared by someone else: only regular
// files are read, never more than the first MiB, and links only where they may be followed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace host {

// Asks the file system for the size and times of the open file anew. A network or FUSE client
// keeps them a while (sshfs and the kernel a second), and a read stops at the size it keeps:
// a file that another host has just made longer would be read cut short. Local file systems
// have nothing to ask. A reader calls it after the open, before the first read.
void RefreshAttributes(int fd);

// Writes every byte, going on after interruptions; false with errno set when it cannot.
bool WriteAll(int fd, std::string_view bytes);

// The DOS error number for a host errno: `writing` chooses 101 over 100 for errors that are
// neither "not found" nor "access denied".
int DosErrorOfErrno(int error, bool writing);

// What the readers take of a file at most: the bytes past it count as beyond the file's end,
// so that a huge or endless file costs no more than a large one.
inline constexpr size_t kReadLimit = 1 << 20;

// The stamp of a file: a text made of its bytes (at most kReadLimit of them, read through a
// fresh open, as ReadWholeFile reads them), so that any change of what it holds gives another
// text, also where the file system's own times would not show it (a rename of a file
// of the same size over sshfs keeps its size, its times to the second and, there, its inode
// number). "" when there is no file to read; a file that cannot be read has a text of its own.
std::string FileStamp(const std::string& hostPath);
// The stamp of bytes read from a file (what FileStamp gives for a file holding them).
std::string StampOfBytes(std::string_view bytes);

// Why a name is not read as a file although something is there: "a FIFO", "a directory",
// "a symbolic link that this user may not follow here", ...; "" when it is read as a file
// (or there is nothing at all).
std::string WhyNotAFile(const std::string& hostPath);

// Reads the file, at most its first kReadLimit bytes; 0 or a DOS error number (2, 3, 5, 100).
// Only a regular file is read: a FIFO, a device, a socket or a directory in its place is a
// missing file (2), and is never opened. A symbolic link is followed only where the kernel's
// protected_symlinks rule would let this user follow it, whatever the kernel's own setting;
// a link that the rule refuses is a missing file too. `stamp`, when given, gets the
// FileStamp of the file: of the bytes read, or of the failure to read them.
int ReadWholeFile(const std::string& hostPath, std::string& bytes, std::string* stamp = nullptr);

// What ReplaceWholeFile gives when `expectedStamp` no longer matches the file.
inline constexpr int kFileChangedMeanwhile = -1;

// Puts `bytes` in place of the file at hostPath (which need not exist yet); 0, a DOS error
// number or kFileChangedMeanwhile. On failure the old file is untouched and no temporary
// file is left. The new file keeps the old one's mode, and its owner and group where this
// process may set them. A permitted symbolic link (the rule of ReadWholeFile) has its target
// replaced, in the target's directory; a refused link, or anything but a regular file in the
// file's place, is error 5 and nothing is written. With `expectedStamp`, the file must still
// have that FileStamp just before the rename, else nothing is replaced.
// `newFileMode`, when given, is the mode of a file that is not there yet (else the umask's).
int ReplaceWholeFile(const std::string& hostPath, std::string_view bytes, const std::string* expectedStamp = nullptr,
                     const unsigned* newFileMode = nullptr);

// For tests: `hook` is called right after each rename that puts a replacement in place, with
// the path replaced, so that a test can play a program that ignores the save lock and replaces
// the file at that very moment. Empty (as at start): nothing is called.
void SetAfterReplaceHook(std::function<void(const std::string& hostPath)> hook);

// The directory that holds a host path ("/" for a file at the root, "." for a bare name).
std::string DirectoryOf(const std::string& hostPath);

// Temporary files are named ".vldtmp.<host>.<pid>.<random>" in the directory of the file they
// will replace, <host> being the writer's HostKey (host_identity.h); older versions named them
// ".vldtmp.<pid>.<random>". This tells whether a name has either pattern.
bool IsTemporaryFileName(std::string_view name);

// Removes the temporary files in `hostDirectory` that a killed program left behind: those of
// this host whose writer no longer runs, and any other (another host's, whose writer cannot be
// asked after from here, or one of the older pattern, which does not say whose it is) only when
// it has not been written for a day. A save in progress on another host keeps its file.
void RemoveLeftoverTemporaries(const std::string& hostDirectory);

// Removes the temporary file being written at this moment, if any. The signal handlers call
// it: the deadline that ends a program which did not reach a wait after SIGTERM, SIGHUP or
// SIGINT, and every other signal that ends the process. Async-signal-safe.
void RemovePendingTemporary();

}  // namespace host
