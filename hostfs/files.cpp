// Whole-file reads and safe replacement of files on the host (see files.h).
#include "hostfs/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "basics/dos_errors.h"
#include "hostfs/host_identity.h"
#include "hostfs/text_hash.h"

namespace host {
namespace {

constexpr std::string_view kTemporaryPrefix = ".vldtmp.";

std::function<void(const std::string&)> afterReplace;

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

// How many links in a row are followed before the name counts as a loop, as the kernel does.
constexpr int kLinkHops = 40;

// The kernel's protected_symlinks rule: in a sticky directory that everyone may write into,
// a link is followed only when it belongs to the user following it or to the directory's
// owner. Applied here whatever the kernel's own setting, which is often off.
bool MayFollowLink(const std::string& linkPath, const struct stat& link) {
  struct stat directory {};
  if (stat(DirectoryOf(linkPath).c_str(), &directory) != 0) return false;
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  if (!shared) return true;
  return link.st_uid == geteuid() || link.st_uid == directory.st_uid;
}

// The end of a chain of links, each checked with MayFollowLink. `error` is 0, 2 for a link the
// rule refuses (it reads as a missing file), or the errno-based DOS error of a bad chain.
struct LinkEnd {
  std::string path;  // the file itself, not a link ("" when refused)
  struct stat st {};
  bool exists = false;
  int error = 0;
  bool refusedLink = false;
};

LinkEnd FollowPermittedLinks(const std::string& hostPath) {
  LinkEnd end;
  std::string path = hostPath;
  for (int hop = 0; hop <= kLinkHops; ++hop) {
    if (lstat(path.c_str(), &end.st) != 0) {
      if (errno == ENOENT) {
        end.path = path;  // a dangling link's target, or no file yet
        return end;
      }
      end.error = DosErrorOfErrno(errno, false);
      return end;
    }
    if (!S_ISLNK(end.st.st_mode)) {
      end.path = path;
      end.exists = true;
      return end;
    }
    if (!MayFollowLink(path, end.st)) {
      end.error = kFileNotFound;
      end.refusedLink = true;
      return end;
    }
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) {
      end.error = DosErrorOfErrno(errno, false);
      return end;
    }
    const std::string next(target, static_cast<size_t>(length));
    path = next.starts_with('/') ? next : DirectoryOf(path) + "/" + next;
  }
  end.error = DosErrorOfErrno(ELOOP, false);
  return end;
}

const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return nullptr;
}

// Gives the replacement the old file's owner and group where this process may set them (all
// of it as root; the group alone for a user who belongs to it), then its mode: in this order,
// because a change of owner clears the set-user-ID and set-group-ID bits.
int KeepOwnerAndMode(int fd, const LinkEnd& old, const unsigned* newFileMode) {
  if (old.exists) {
    if (fchown(fd, old.st.st_uid, old.st.st_gid) != 0) {
      [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), old.st.st_gid);
    }
  }
  const mode_t mode = old.exists               ? (old.st.st_mode & 07777)
                      : newFileMode != nullptr ? static_cast<mode_t>(*newFileMode & 07777)
                                               : NewFileMode();
  return fchmod(fd, mode) == 0 ? 0 : DosErrorOfErrno(errno, true);
}

}  // namespace

void RefreshAttributes(int fd) {
  struct statx fresh {};
  [[maybe_unused]] const int ignored = statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &fresh);
}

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
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kAccessDenied;
    default: return writing ? kDiskWriteError : kDiskReadError;
  }
}

std::string StampOfBytes(std::string_view bytes) {
  return std::to_string(bytes.size()) + ":" + HexDigits(HashOfBytes(bytes), 16);
}

std::string FileStamp(const std::string& hostPath) {
  std::string bytes;
  std::string stamp;
  ReadWholeFile(hostPath, bytes, &stamp);
  return stamp;
}

std::string WhyNotAFile(const std::string& hostPath) {
  const LinkEnd end = FollowPermittedLinks(hostPath);
  if (end.refusedLink) return "a symbolic link that this user may not follow in a shared directory";
  if (end.error != 0 || !end.exists) return "";
  const char* kind = KindOfFile(end.st.st_mode);
  return kind != nullptr ? kind : "";
}

namespace {

int ReadFileBytes(const std::string& hostPath, std::string& bytes) {
  bytes.clear();
  const LinkEnd end = FollowPermittedLinks(hostPath);
  if (end.error != 0) return end.error;
  if (!end.exists) return kFileNotFound;
  // Something else than a file is never opened: a FIFO would block, a terminal would be
  // read as if it were the file, and opening a device may already do something.
  if (!S_ISREG(end.st.st_mode)) return kFileNotFound;
  int fd = open(end.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) return errno == ELOOP ? kFileNotFound : DosErrorOfErrno(errno, false);
  struct stat st {};
  RefreshAttributes(fd);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != end.st.st_ino || st.st_dev != end.st.st_dev) {
    close(fd);
    return kFileNotFound;  // exchanged for something else between the look and the open
  }
  bytes.reserve(std::min(static_cast<size_t>(std::max<off_t>(st.st_size, 0)), kReadLimit));
  char buffer[65536];
  while (bytes.size() < kReadLimit) {
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, kReadLimit - bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      bytes.clear();
      return kDiskReadError;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return 0;
}

}  // namespace

int ReadWholeFile(const std::string& hostPath, std::string& bytes, std::string* stamp) {
  const int code = ReadFileBytes(hostPath, bytes);
  if (stamp != nullptr) {
    // A file there that cannot be read: nothing to compare, but not the same as no file.
    *stamp = code == 0                                        ? StampOfBytes(bytes)
             : code == kFileNotFound || code == kPathNotFound ? std::string()
                                                              : "unreadable " + std::to_string(code);
  }
  return code;
}

int ReplaceWholeFile(const std::string& hostPath, std::string_view bytes, const std::string* expectedStamp,
                     const unsigned* newFileMode) {
  const LinkEnd old = FollowPermittedLinks(hostPath);
  if (old.refusedLink) return kAccessDenied;
  if (old.error != 0) return old.error;
  if (old.exists && !S_ISREG(old.st.st_mode)) return kAccessDenied;  // never replace a device, a FIFO or a directory
  const std::string& target = old.path;
  const std::string directory = DirectoryOf(target);

  std::string temporary = directory + (directory == "/" ? "" : "/") + std::string(kTemporaryPrefix) + HostKey() + "." +
                          std::to_string(getpid()) + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return DosErrorOfErrno(errno, true);
  SetPendingTemporary(temporary);

  auto fail = [&](int code, bool open) {
    if (open) close(fd);
    unlink(temporary.c_str());
    ClearPendingTemporary();
    return code;
  };

  if (int code = KeepOwnerAndMode(fd, old, newFileMode); code != 0) return fail(code, true);
  if (!WriteAll(fd, bytes)) return fail(DosErrorOfErrno(errno, true), true);
  if (fsync(fd) != 0) return fail(DosErrorOfErrno(errno, true), true);
  if (int error = CloseKeepingError(fd); error != 0) return fail(DosErrorOfErrno(error, true), false);
  // The bytes, read again through a fresh open: the last look before the rename.
  if (expectedStamp != nullptr && FileStamp(hostPath) != *expectedStamp) return fail(kFileChangedMeanwhile, false);
  if (rename(temporary.c_str(), target.c_str()) != 0) return fail(DosErrorOfErrno(errno, true), false);
  ClearPendingTemporary();
  if (afterReplace) afterReplace(target);

  // The rename itself reaches the disk with the directory.
  if (int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); directoryFd >= 0) {
    fsync(directoryFd);
    close(directoryFd);
  }
  return 0;
}

void SetAfterReplaceHook(std::function<void(const std::string& hostPath)> hook) { afterReplace = std::move(hook); }

std::string DirectoryOf(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

namespace {

// The parts of a temporary file's name: the writer's host key ("" in the older pattern) and PID.
struct TemporaryName {
  std::string host;
  long pid = 0;
};

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHexDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool ParseTemporaryName(std::string_view name, TemporaryName& parts) {
  if (!name.starts_with(kTemporaryPrefix)) return false;
  std::string_view rest = name.substr(kTemporaryPrefix.size());
  // mkostemp's six characters end the name, after the last dot.
  const size_t last = rest.rfind('.');
  if (last == std::string_view::npos || rest.size() - last - 1 != 6) return false;
  rest = rest.substr(0, last);
  const size_t dot = rest.find('.');
  const std::string_view host = dot == std::string_view::npos ? std::string_view() : rest.substr(0, dot);
  const std::string_view pid = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
  if (dot != std::string_view::npos && (host.size() != 8 || !IsHexDigits(host))) return false;
  if (!IsDigits(pid) || pid.size() > 10) return false;
  parts.host = std::string(host);
  parts.pid = std::strtol(std::string(pid).c_str(), nullptr, 10);
  return true;
}

// A temporary file left behind once it has not been written for this long, where its writer
// cannot be asked after: no save takes a day, whatever the hosts' clocks say.
constexpr time_t kForeignTemporaryAge = 24 * 60 * 60;

}  // namespace

bool IsTemporaryFileName(std::string_view name) {
  TemporaryName parts;
  return ParseTemporaryName(name, parts);
}

void RemoveLeftoverTemporaries(const std::string& hostDirectory) {
  int fd = open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* directory = fdopendir(fd);
  if (directory == nullptr) {
    close(fd);
    return;
  }
  const bool canAsk = ThisHost().procIsOurs;
  const std::string thisHost = HostKey();
  const time_t now = time(nullptr);
  while (dirent* entry = readdir(directory)) {
    TemporaryName parts;
    if (!ParseTemporaryName(entry->d_name, parts) || parts.pid <= 0 || parts.pid > INT_MAX) continue;
    if (canAsk && parts.host == thisHost) {
      // A writer that still runs (or one that cannot be asked) keeps its file.
      const auto pid = static_cast<pid_t>(parts.pid);
      if (pid != getpid() && kill(pid, 0) == 0) continue;
      if (pid != getpid() && errno != ESRCH) continue;
    } else {
      struct stat st {};
      if (fstatat(dirfd(directory), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (now - st.st_mtim.tv_sec <= kForeignTemporaryAge) continue;
    }
    unlinkat(dirfd(directory), entry->d_name, 0);
  }
  closedir(directory);
}

void RemovePendingTemporary() {
  if (pendingTemporary[0] != '\0') unlink(pendingTemporary);
}

}  // namespace host
