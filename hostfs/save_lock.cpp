// The save lock of a shared directory (see save_lock.h). The lock file's text names its holder:
// a nonce that no other lock has, the host's boot and PID namespace, the process and its start
// time. A holder on this host is gone when that process with that start time no longer runs;
// another host's processes cannot be asked, so its lock is gone when it has stood unchanged for
// a while, measured here. Only the lock's own nonce lets a program remove it, so a program that
// was thought gone never removes the lock of the one that took over from it.
#include "hostfs/save_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hostfs/files.h"
#include "hostfs/host_identity.h"

namespace host {
namespace {

constexpr std::string_view kFirstLine = "veldorin save lock";
// A lock file is a few lines; anything longer is not one.
constexpr size_t kLockFileMax = 1024;
// What an interrupted takeover left aside, when it cannot be told whose it was.
constexpr time_t kLeftoverAgeSeconds = 24 * 60 * 60;

// The lock file this program holds, for RemovePendingSaveLock; plain storage only.
char pendingPath[PATH_MAX + 1] = {};
char pendingContent[kLockFileMax] = {};
size_t pendingLength = 0;
// Made under the lock's own name and written there (no hard links): it may be cut short.
volatile bool pendingMayBeShort = false;

// Another host's lock as this program last saw it: its text and since when it has stood so.
struct Sighting {
  std::string lockPath;
  std::string key;
  long firstSeenMs = 0;
};
Sighting sighting;

long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

long NowMs(const SaveLockRules& rules) { return rules.clockMs != nullptr ? rules.clockMs() : MonotonicMs(); }

std::string LockFileText() {
  const HostIdentity& self = ThisHost();
  return std::string(kFirstLine) + "\nnonce=" + RandomNonce() + "\nboot=" + self.bootId +
         "\npidns=" + self.pidNamespace + "\npid=" + std::to_string(self.pid) + "\nstart=" + self.startTime +
         "\nhost=" + self.hostName + "\n";
}

// A lock file as it is read: `gone` when there is none any more; `key` tells one such file from
// another, also where it cannot be read.
struct LockFileSeen {
  bool gone = false;
  bool readable = false;
  std::string text;
  std::string key;
};

LockFileSeen ReadLockFile(const std::string& path) {
  LockFileSeen seen;
  // The name is never followed: a link or a FIFO in its place is read as what it is.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      seen.gone = true;
      return seen;
    }
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
      seen.gone = true;
      return seen;
    }
    seen.key = "unreadable " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
               std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    return seen;
  }
  RefreshAttributes(fd);
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buffer[kLockFileMax];
    size_t got = 0;
    while (got < sizeof buffer) {
      const ssize_t n = read(fd, buffer + got, sizeof buffer - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    seen.readable = true;
    seen.text.assign(buffer, got);
  }
  close(fd);
  seen.key = "text " + seen.text;
  return seen;
}

std::string FieldOf(std::string_view text, std::string_view name) {
  const std::string prefix = "\n" + std::string(name) + "=";
  const size_t at = text.find(prefix);
  if (at == std::string_view::npos) return "";
  const size_t start = at + prefix.size();
  const size_t end = text.find('\n', start);
  return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// Whether a holder on this host is gone: its process no longer runs with that start time. A
// holder of another host, or a text that names none, cannot be asked after.
enum class HolderState { Runs, Gone, Unknown };
HolderState HolderHere(const LockFileSeen& seen) {
  SaveLockHolder holder;
  if (!seen.readable || !ParseSaveLockFile(seen.text, holder)) return HolderState::Unknown;
  if (!OnThisHost(holder.bootId, holder.pidNamespace)) return HolderState::Unknown;
  // This very process holds no lock but the one it is taking: one of its own is a leftover.
  const HostIdentity& self = ThisHost();
  if (holder.pid == self.pid && holder.startTime == self.startTime) return HolderState::Gone;
  return ProcessStartTime(holder.pid) == holder.startTime && !holder.startTime.empty() ? HolderState::Runs
                                                                                       : HolderState::Gone;
}

// Whether the holder of the lock file as seen is gone. Another host's lock counts as gone once
// it has stood unchanged for `foreignStaleMs`: the first sighting of each such file is kept
// across saves, so that the time adds up over several short waits.
bool HolderIsGone(const std::string& lockPath, const LockFileSeen& seen, const SaveLockRules& rules) {
  const HolderState here = HolderHere(seen);
  if (here != HolderState::Unknown) return here == HolderState::Gone;
  const long now = NowMs(rules);
  if (sighting.lockPath != lockPath || sighting.key != seen.key) {
    sighting = Sighting{lockPath, seen.key, now};
    return rules.foreignStaleMs <= 0;
  }
  return now - sighting.firstSeenMs >= rules.foreignStaleMs;
}

std::string AsideName(const std::string& directory) {
  return directory + "/" + std::string(kSaveLockFileName) + "." + RandomNonce();
}

// Takes a lock file whose holder is gone out of the way: renamed aside (one rename, so that of
// two programs doing this at once only one gets it), and removed there when it is still the
// file that was judged; a newer one, made meanwhile by a program that took over first, is
// put back.
bool TakeAway(const std::string& directory, const std::string& lockPath, const LockFileSeen& judged) {
  const std::string aside = AsideName(directory);
  if (rename(lockPath.c_str(), aside.c_str()) != 0) return errno == ENOENT;
  const LockFileSeen moved = ReadLockFile(aside);
  if (moved.key == judged.key) {
    unlink(aside.c_str());
    return true;
  }
  rename(aside.c_str(), lockPath.c_str());
  return false;
}

void SetPending(const std::string& path, const std::string& content, bool mayBeShort) {
  if (path.size() > PATH_MAX || content.size() > sizeof pendingContent) return;
  pendingLength = 0;
  pendingMayBeShort = mayBeShort;
  std::memcpy(pendingContent, content.data(), content.size());
  std::memcpy(pendingPath, path.c_str(), path.size() + 1);
  pendingLength = content.size();
}

void ClearPending() {
  pendingPath[0] = '\0';
  pendingLength = 0;
}

// Creates `path`, which must not exist, holding `content`; false (with errno) when it cannot.
// A file that could not be written whole is removed again.
bool WriteNewFile(const std::string& path, const std::string& content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, content);
  const int error = errno;
  if (close(fd) != 0 || !written) {
    unlink(path.c_str());
    errno = written ? EIO : error;
    return false;
  }
  return true;
}

}  // namespace

bool IsSaveLockFileName(std::string_view name) {
  if (!name.starts_with(kSaveLockFileName)) return false;
  return name.size() == kSaveLockFileName.size() || name[kSaveLockFileName.size()] == '.';
}

bool ParseSaveLockFile(std::string_view text, SaveLockHolder& holder) {
  if (!text.starts_with(std::string(kFirstLine) + "\n") || !text.ends_with('\n')) return false;
  holder.nonce = FieldOf(text, "nonce");
  holder.bootId = FieldOf(text, "boot");
  holder.pidNamespace = FieldOf(text, "pidns");
  holder.startTime = FieldOf(text, "start");
  holder.hostName = FieldOf(text, "host");
  const std::string pid = FieldOf(text, "pid");
  holder.pid = pid.empty() ? 0 : std::strtol(pid.c_str(), nullptr, 10);
  // The host line is written last: without it the file was read while being written.
  return !holder.nonce.empty() && text.find("\nhost=") != std::string_view::npos;
}

SaveLock::SaveLock(const std::string& directory, SaveLockRules rules)
    : directory_(directory),
      lockPath_(directory + (directory == "/" ? "" : "/") + std::string(kSaveLockFileName)),
      rules_(rules),
      directoryFd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

SaveLock::~SaveLock() {
  Release();
  if (directoryFd_ >= 0) close(directoryFd_);  // closing the only descriptor lets go of the flock
}

// The lock file is written whole under a name of its own first and then linked to the lock's
// name, which fails when that name exists: an exclusive create that no reader ever sees half
// written, and that no kill leaves half written, on local file systems, NFS and SFTP alike.
// Where the file system has no hard links (FAT, some SMB shares) it is created exclusively
// under the lock's name and written there.
SaveLock::Created SaveLock::CreateLockFile() {
  content_ = LockFileText();
  const std::string staging =
      directory_ + (directory_ == "/" ? "" : "/") + std::string(kSaveLockFileName) + "." + FieldOf(content_, "nonce");
  if (!WriteNewFile(staging, content_)) return Created::Unavailable;
  SetPending(lockPath_, content_, false);
  const int linked = link(staging.c_str(), lockPath_.c_str()) == 0 ? 0 : errno;
  unlink(staging.c_str());
  if (linked == 0) {
    takenMs_ = NowMs(rules_);
    return Created::Yes;
  }
  // ENOENT: the file made for the link was taken away meanwhile, as a leftover: try again.
  if (linked == EEXIST || linked == ENOENT) {
    ClearPending();
    return Created::Exists;
  }
  if (linked != EPERM && linked != EOPNOTSUPP && linked != ENOSYS && linked != EMLINK) {
    ClearPending();
    return Created::Unavailable;
  }
  SetPending(lockPath_, content_, true);
  if (WriteNewFile(lockPath_, content_)) {
    takenMs_ = NowMs(rules_);
    return Created::Yes;
  }
  ClearPending();
  return errno == EEXIST ? Created::Exists : Created::Unavailable;
}

bool SaveLock::TryTake() {
  if (!flockHeld_) {
    if (directoryFd_ >= 0) {
      while (flock(directoryFd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        break;  // a file system without flock: the lock file alone decides
      }
    }
    flockHeld_ = true;
  }
  // Twice at most: once more right after the holder has let go or been taken away.
  for (int attempt = 0; attempt < 2 && !fileHeld_ && !fileUnavailable_; ++attempt) {
    const Created created = CreateLockFile();
    if (created == Created::Yes) fileHeld_ = true;
    if (created == Created::Unavailable) fileUnavailable_ = true;
    if (created != Created::Exists) break;
    const LockFileSeen seen = ReadLockFile(lockPath_);
    if (seen.gone) continue;
    if (!HolderIsGone(lockPath_, seen, rules_)) return false;
    if (!TakeAway(directory_, lockPath_, seen)) return false;
  }
  return fileHeld_ || fileUnavailable_;
}

// A lock file younger than half the time another host's lock must stand still holds this
// lock's nonce: its nonce is new, so no program saw it before, and no program takes over a
// running holder of its own host. It is removed without being read first: over sshfs a file
// removed right after it was read is often kept under a ".fuse_hidden" name for good (the
// read's release and the removal cross in the FUSE library). An older one is read first.
void SaveLock::Release() {
  if (fileHeld_) {
    const bool young = NowMs(rules_) - takenMs_ < rules_.foreignStaleMs / 2;
    if (young || ReadLockFile(lockPath_).text == content_) unlink(lockPath_.c_str());
    ClearPending();
    fileHeld_ = false;
  }
  if (flockHeld_ && directoryFd_ >= 0) flock(directoryFd_, LOCK_UN);
  flockHeld_ = false;
}

void RemoveLeftoverSaveLocks(const std::string& hostDirectory) {
  const std::string lockPath = hostDirectory + (hostDirectory == "/" ? "" : "/") + std::string(kSaveLockFileName);
  if (const LockFileSeen seen = ReadLockFile(lockPath); !seen.gone && HolderHere(seen) == HolderState::Gone) {
    TakeAway(hostDirectory, lockPath, seen);
  }
  const int fd = open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* directory = fdopendir(fd);
  if (directory == nullptr) {
    close(fd);
    return;
  }
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (!IsSaveLockFileName(name) || name == kSaveLockFileName) continue;
    const std::string path = hostDirectory + "/" + std::string(name);
    // A lock file being made, or one taken aside, whose maker is gone; one cut short (which
    // nobody waits for under this name); or one of another host a day old.
    const LockFileSeen seen = ReadLockFile(path);
    SaveLockHolder holder;
    const bool whole = seen.readable && ParseSaveLockFile(seen.text, holder);
    struct stat st {};
    const bool old = fstatat(dirfd(directory), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                     now - st.st_mtim.tv_sec > kLeftoverAgeSeconds;
    if (old || !whole || HolderHere(seen) == HolderState::Gone) unlinkat(dirfd(directory), entry->d_name, 0);
  }
  closedir(directory);
}

void RemovePendingSaveLock() {
  if (pendingPath[0] == '\0') return;
  const int fd = open(pendingPath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[kLockFileMax];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  // Also a file cut short, where this program was writing it under the lock's own name: it
  // made that file exclusively, and only it writes into it.
  const bool whole = n == static_cast<ssize_t>(pendingLength);
  const bool prefix = n >= 0 && static_cast<size_t>(n) <= pendingLength && (whole || pendingMayBeShort);
  if (prefix && std::memcmp(buffer, pendingContent, static_cast<size_t>(n)) == 0) unlink(pendingPath);
}

}  // namespace host
