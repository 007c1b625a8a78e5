// Whole-file reads and safe replacement of files on the host (see files.h).
#include "foundations/host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

constexpr std::string_view kTemporaryPrefix = ".vldtmp.";

// The temporary file being written, for RemovePendingTemporary; empty when none.
char pendingTemporary[PATH_MAX + 1] = {};

void SetPendingTemporary(const std::string& path) {
  if (path.size() > PATH_MAX) return;
  std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
}

void ClearPendingTemporary() { pendingTemporary[0] = '\0'; }

int CloseKeepingError(int fd) {
  int result = 0;
  if (close(fd) != 0 && errno != EINTR) result = errno;
  return result;
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file a replacement goes to: the target of a symbolic link rather than the link, so that
// a linked configuration file stays linked.
std::string ReplacementTarget(const std::string& hostPath) {
  struct stat st {};
  if (lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(hostPath.c_str(), resolved) != nullptr) return resolved;
  }
  return hostPath;
}

// An exclusive advisory lock on the directory of a file being replaced, held from the creation
// of the temporary file to the rename, so that two programs replacing files in one directory
// (the menu and the setup program, or two menus) take turns. The lock is on the directory and
// not on the file because the rename gives the file a new inode that a waiter would not hold.
// Where the directory cannot be opened or locked the replacement goes on unlocked: the rename
// alone still leaves the old file or the new one whole.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& directory)
      : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) close(fd_);  // closing the only descriptor releases the lock
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

int DosErrorOfErrno(int error, bool writing) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    default:
      return writing ? 101 : 100;
  }
}

int ReadWholeFile(const std::string& hostPath, std::string& bytes) {
  bytes.clear();
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorOfErrno(errno, false);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    int code = DosErrorOfErrno(errno, false);
    close(fd);
    return code;
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return 5;  // DOS cannot open a directory as a file
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      bytes.clear();
      return 100;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return 0;
}

int ReplaceWholeFile(const std::string& hostPath, std::string_view bytes) {
  std::string target = ReplacementTarget(hostPath);
  size_t slash = target.rfind('/');
  std::string directory = slash == std::string::npos ? "." : target.substr(0, slash);
  if (directory.empty()) directory = "/";

  std::string temporary = directory + (directory == "/" ? "" : "/") + std::string(kTemporaryPrefix) +
                          std::to_string(getpid()) + ".XXXXXX";
  const DirectoryLock lock(directory);
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return DosErrorOfErrno(errno, true);
  SetPendingTemporary(temporary);

  auto fail = [&](int code, bool open) {
    if (open) close(fd);
    unlink(temporary.c_str());
    ClearPendingTemporary();
    return code;
  };

  struct stat old {};
  mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  if (fchmod(fd, mode) != 0) return fail(DosErrorOfErrno(errno, true), true);
  if (!WriteAll(fd, bytes)) return fail(DosErrorOfErrno(errno, true), true);
  if (fsync(fd) != 0) return fail(DosErrorOfErrno(errno, true), true);
  if (int error = CloseKeepingError(fd); error != 0) return fail(DosErrorOfErrno(error, true), false);
  if (rename(temporary.c_str(), target.c_str()) != 0) return fail(DosErrorOfErrno(errno, true), false);
  ClearPendingTemporary();

  // The rename itself reaches the disk with the directory.
  if (lock.Descriptor() >= 0) fsync(lock.Descriptor());
  return 0;
}

bool IsTemporaryFileName(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return false;
  std::string_view rest = name.substr(kTemporaryPrefix.size());
  size_t dot = rest.find('.');
  if (dot == 0 || dot == std::string_view::npos) return false;
  for (size_t i = 0; i < dot; ++i)
    if (rest[i] < '0' || rest[i] > '9') return false;
  return rest.size() - dot - 1 == 6;
}

void RemoveLeftoverTemporaries(const std::string& hostDirectory) {
  int fd = open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* directory = fdopendir(fd);
  if (directory == nullptr) {
    close(fd);
    return;
  }
  while (dirent* entry = readdir(directory)) {
    std::string_view name = entry->d_name;
    if (!IsTemporaryFileName(name)) continue;
    long pid = std::strtol(entry->d_name + kTemporaryPrefix.size(), nullptr, 10);
    if (pid <= 0 || pid > INT_MAX) continue;
    // A writer that still runs (or one that cannot be asked) keeps its file.
    if (pid != getpid() && kill(static_cast<pid_t>(pid), 0) == 0) continue;
    if (pid != getpid() && errno != ESRCH) continue;
    unlinkat(dirfd(directory), entry->d_name, 0);
  }
  closedir(directory);
}

void RemovePendingTemporary() {
  if (pendingTemporary[0] != '\0') unlink(pendingTemporary);
}

}  // namespace host
