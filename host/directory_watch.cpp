// Word that something in a directory changed (see directory_watch.h).
#include "host/directory_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

#include "hostfs/files.h"
#include "hostfs/local_filesystem.h"
#include "hostfs/save_lock.h"

namespace {

// Boils inotify's events for one directory down to a single flag. Watch sets the descriptor, which
// the owner polls; TakeEvents then empties the queue and raises changed_, and TakeChange hands the
// flag over and lowers it. Several events between two calls of TakeChange therefore count as one
// change.
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;

}  // namespace

DirectoryWatch::~DirectoryWatch() {
  if (fd_ >= 0) close(fd_);
}

bool DirectoryWatch::Watch(const std::string& hostDirectory) {
  // Asking again for the same directory keeps the watch and any change not yet taken. After a
  // failure it repeats false without a new try.
  if (hostDirectory == directory_) return complete_;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  directory_ = hostDirectory;
  changed_ = false;
  complete_ = false;
  if (hostDirectory.empty()) return false;
  // Also on a network file system: this host's own changes there still come at once.
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  if (inotify_add_watch(fd_, hostDirectory.c_str(), kChanges) < 0) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  // On a file system that is not local the watch stays set and still reports; only the answer is
  // false.
  complete_ = host::IsLocalFilesystem(hostDirectory);
  return complete_;
}

void DirectoryWatch::TakeEvents() {
  if (fd_ < 0) return;
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
  for (;;) {
    const ssize_t count = read(fd_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // The descriptor does not block, so an emptied queue ends the loop here with EAGAIN.
    if (count <= 0) return;
    for (ssize_t at = 0; at < count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Records vary in length: a 16-byte header with a name padded to 16 bytes moves `at` by 32.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const std::string_view name = event->len > 0 ? std::string_view(event->name) : std::string_view();
      // A lost event (the queue overflowed) may have been anything.
      const bool partOfASave = host::IsTemporaryFileName(name) || host::IsSaveLockFileName(name);
      if ((event->mask & IN_Q_OVERFLOW) != 0 || !partOfASave) changed_ = true;
    }
  }
}

bool DirectoryWatch::TakeChange() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}
