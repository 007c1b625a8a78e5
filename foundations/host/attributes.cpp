// DOS attributes of host files and directory listings for the file search (see attributes.h).
#include "foundations/host/attributes.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "foundations/host/worker_pool.h"

namespace host {
namespace {

uint32_t LittleEndian32(std::string_view bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

uint16_t LittleEndian16(std::string_view bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// How a listing learns the archive bit of the entries of one directory.
struct ArchiveSource {
  bool fat = false;         // the FAT attribute byte through the ioctl
  bool xattrs = true;       // user.DOSATTRIB; cleared when the filesystem has none
  std::string pathBuffer;   // "<directory>/" followed by the entry's name
  size_t directoryLength = 0;
};

// getxattrat (Linux 6.13) reads an attribute by directory and name: no path is resolved
// again from the root for each entry, which makes it the cheapest question a file. New
// system calls have one number on every architecture but alpha.
#if defined(SYS_getxattrat)
constexpr long kGetXattrAt = SYS_getxattrat;
#elif defined(__linux__) && !defined(__alpha__)
constexpr long kGetXattrAt = 464;
#else
constexpr long kGetXattrAt = -1;
#endif
std::atomic<bool> relativeXattrCalls{kGetXattrAt >= 0};  // cleared when the kernel has no such call

struct XattrArguments {  // the kernel's struct xattr_args
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

constexpr const char* kDosAttrib = "user.DOSATTRIB";

// The value of user.DOSATTRIB of the entry (after links), or -1 with errno.
ssize_t ReadDosAttrib(ArchiveSource& source, int directoryFd, const char* name, char* value, size_t size) {
  if (relativeXattrCalls) {
    XattrArguments arguments{reinterpret_cast<uintptr_t>(value), static_cast<uint32_t>(size), 0};
    const long result = syscall(kGetXattrAt, directoryFd, name, 0, kDosAttrib, &arguments, sizeof arguments);
    if (result >= 0 || errno != ENOSYS) return static_cast<ssize_t>(result);
    relativeXattrCalls = false;
  }
  source.pathBuffer.resize(source.directoryLength);
  source.pathBuffer += name;
  return getxattr(source.pathBuffer.c_str(), kDosAttrib, value, size);
}

// The archive bit of an entry that is a regular file or a directory (after links).
uint8_t ArchiveBit(ArchiveSource& source, int directoryFd, const char* name, bool regular) {
  uint8_t unstored = regular ? kAttributeArchive : 0;
  if (source.fat) {
    int fd = openat(directoryFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return unstored;
    uint32_t attributes = 0;
    int result = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attributes);
    close(fd);
    if (result != 0) return unstored;
    return static_cast<uint8_t>(attributes & kAttributeArchive);
  }
  if (!source.xattrs) return unstored;
  char value[256];
  const ssize_t size = ReadDosAttrib(source, directoryFd, name, value, sizeof value);
  if (size < 0) {
    if (errno == ENOTSUP) source.xattrs = false;  // ask no more in this directory
    return unstored;
  }
  std::optional<uint32_t> stored = ParseDosAttrib(std::string_view(value, static_cast<size_t>(size)));
  if (!stored) return unstored;
  return static_cast<uint8_t>(*stored & kAttributeArchive);
}

}  // namespace

std::optional<uint32_t> ParseDosAttrib(std::string_view value) {
  if (value.size() >= 3 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    uint64_t attribute = 0;
    size_t i = 2;
    for (; i < value.size() && HexDigit(value[i]) >= 0; ++i) {
      attribute = (attribute << 4) | static_cast<uint64_t>(HexDigit(value[i]));
      if (attribute > 0xFFFFFFFFu) return std::nullopt;
    }
    if (i == 2) return std::nullopt;
    // The text ends the value or is a terminated string followed by Samba's binary part.
    if (i < value.size() && value[i] != '\0') return std::nullopt;
    return static_cast<uint32_t>(attribute);
  }
  if (value.size() >= 4 && value[0] == '\0') {
    uint16_t version = LittleEndian16(value, 2);
    if ((version == 4 || version == 5) && value.size() >= 16) {
      if ((LittleEndian32(value, 8) & 1) == 0) return std::nullopt;
      return LittleEndian32(value, 12);
    }
  }
  return std::nullopt;
}

bool MaskAdmits(uint8_t mask, uint8_t attribute) {
  constexpr uint8_t kSpecial = kAttributeHidden | kAttributeSystem | kAttributeDirectory;
  return (attribute & kSpecial & ~mask) == 0;
}

bool ListDirectory(const std::string& hostDirectory, bool withDotEntries,
                   const std::function<bool(std::string_view)>& nameMatches, uint8_t mask,
                   std::vector<ListedEntry>& entries, FileDetail detail) {
  entries.clear();
  int fd = open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat self {};
  if (fstat(fd, &self) != 0) {
    close(fd);
    return false;
  }
  ArchiveSource source;
  struct statfs filesystem {};
  source.fat = fstatfs(fd, &filesystem) == 0 && filesystem.f_type == MSDOS_SUPER_MAGIC;
  source.pathBuffer = hostDirectory;
  if (source.pathBuffer.empty() || source.pathBuffer.back() != '/') source.pathBuffer += '/';
  source.directoryLength = source.pathBuffer.size();

  DIR* directory = fdopendir(fd);
  if (directory == nullptr) {
    close(fd);
    return false;
  }
  if (withDotEntries && MaskAdmits(mask, kAttributeDirectory)) {
    for (const char* dot : {".", ".."})
      if (nameMatches(dot)) entries.push_back({dot, kAttributeDirectory});
  }
  std::vector<size_t> archivePending;  // entries whose archive bit is still to be asked for
  while (dirent* entry = readdir(directory)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // What the name and the entry type already tell, to pass over an entry the mask refuses
    // without asking the filesystem anything more.
    uint8_t known = name[0] == '.' ? kAttributeHidden : 0;
    switch (entry->d_type) {
      case DT_REG:
      case DT_LNK:
      case DT_UNKNOWN:
        break;
      case DT_DIR:
        known |= kAttributeDirectory;
        break;
      default:
        known |= kAttributeSystem;
        break;
    }
    if (!MaskAdmits(mask, known) || !nameMatches(name)) continue;

    if (entry->d_type == DT_REG && detail == FileDetail::WithoutReadOnly) {
      // The entry type is all there is to know of the file but its archive bit, asked for
      // below with those of the other files.
      archivePending.push_back(entries.size());
      entries.push_back({std::string(name), known});
      continue;
    }
    struct stat st {};
    if (fstatat(dirfd(directory), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    bool linked = S_ISLNK(st.st_mode);
    if (linked && fstatat(dirfd(directory), entry->d_name, &st, 0) != 0) continue;  // dangling

    uint8_t attribute = name[0] == '.' ? kAttributeHidden : 0;
    if (S_ISDIR(st.st_mode)) {
      attribute |= kAttributeDirectory;
      if (linked || st.st_dev != self.st_dev) attribute |= kAttributeSystem;
    } else if (!S_ISREG(st.st_mode)) {
      attribute |= kAttributeSystem;
    }
    if ((st.st_mode & 0222) == 0) attribute |= kAttributeReadOnly;
    if (!MaskAdmits(mask, attribute)) continue;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
      attribute |= ArchiveBit(source, dirfd(directory), entry->d_name, S_ISREG(st.st_mode));
    entries.push_back({std::string(name), attribute});
  }
  // One question a file, shared out over the processors: in a large directory they are
  // what the listing waits for.
  const int directoryFd = dirfd(directory);
  ShareOut(archivePending.size(), source.fat ? 1 : UsefulThreads(), [&](size_t begin, size_t end) {
    ArchiveSource own = source;  // a path buffer of its own
    for (size_t i = begin; i < end; ++i) {
      ListedEntry& file = entries[archivePending[i]];
      file.attribute |= ArchiveBit(own, directoryFd, file.name.c_str(), true);
    }
  });
  closedir(directory);
  return true;
}

}  // namespace host
