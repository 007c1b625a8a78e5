// Write-protected directories and full file systems for the tests of failing saves.
#include "tests/support/file_faults.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Reads the current flags first and changes a single bit, so the directory's other flags survive.
// Gives false when the directory cannot be opened or either ioctl is refused.
bool SetImmutable(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

}  // namespace

// Root passes over mode bits, so 0555 would not stop it; the immutable flag does.
WriteProtectedDirectory::WriteProtectedDirectory(std::string directory) : directory_(std::move(directory)) {
  if (geteuid() == 0) {
    immutable_ = SetImmutable(directory_, true);
    active_ = immutable_;
  } else {
    active_ = chmod(directory_.c_str(), 0555) == 0;
  }
}

// immutable_ tells which of the two ways to undo; when neither took hold, nothing is touched.
WriteProtectedDirectory::~WriteProtectedDirectory() {
  if (immutable_) {
    SetImmutable(directory_, false);
  } else if (active_) {
    chmod(directory_.c_str(), 0755);
  }
}

SmallFilesystem::SmallFilesystem(int kilobytes) {
  char pattern[] = "/tmp/vld-small-fs-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  // Stored before the root check, so the destructor removes the directory even when nothing gets
  // mounted.
  path_ = pattern;
  if (geteuid() != 0) return;
  const std::string options = "size=" + std::to_string(kilobytes) + "k";
  active_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallFilesystem::~SmallFilesystem() {
  // Detached lazily: a test that left its current directory inside must not keep it mounted.
  if (active_) umount2(path_.c_str(), MNT_DETACH);
  if (!path_.empty()) rmdir(path_.c_str());
}

void SmallFilesystem::Fill() const {
  const std::string filler = path_ + "/filler";
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string block(4096, 'x');
  // A write that stores only part of the block still counts as progress; the loop ends at 0 or -1,
  // as when no space is left.
  while (write(fd, block.data(), block.size()) > 0) {
  }
  close(fd);
}
