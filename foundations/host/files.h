// Whole-file reads and safe replacement of files on the host, with host errors turned into
// DOS error numbers. A replaced file is written beside the old one under a temporary name,
// flushed to disk and renamed over it, so a failure or a crash leaves the old file whole.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Writes every byte, going on after interruptions; false with errno set when it cannot.
bool WriteAll(int fd, std::string_view bytes);

// The DOS error number for a host errno: `writing` chooses 101 over 100 for errors that are
// neither "not found" nor "access denied".
int DosErrorOfErrno(int error, bool writing);

// Reads the whole file; 0 or a DOS error number (2, 3, 5, 100).
int ReadWholeFile(const std::string& hostPath, std::string& bytes);

// Puts `bytes` in place of the file at hostPath (which need not exist yet); 0 or a DOS error
// number. On failure the old file is untouched and no temporary file is left. While it
// replaces the file it holds an exclusive flock on the file's directory, so that programs
// replacing files in one directory do it one at a time.
int ReplaceWholeFile(const std::string& hostPath, std::string_view bytes);

// Temporary files are named ".vldtmp.<pid>.<random>" in the directory of the file they will
// replace; this tells whether a name has that pattern.
bool IsTemporaryFileName(std::string_view name);

// Removes the temporary files in `hostDirectory` whose writer is no longer running: what a
// killed program left behind.
void RemoveLeftoverTemporaries(const std::string& hostDirectory);

// For a signal handler: removes the temporary file being written at this moment, if any.
// Async-signal-safe.
void RemovePendingTemporary();

}  // namespace host
