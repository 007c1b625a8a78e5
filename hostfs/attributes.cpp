// DOS attributes of host files and directory listings for the file search (see attributes.h).
#include "hostfs/attributes.h"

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

#include "basics/ascii.h"
#include "hostfs/worker_pool.h"

namespace host {
namespace {

uint32_t LittleEndian32(std::string_view bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

uint16_t LittleEndian16(std::string_view bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

// Where the filesystem keeps the DOS attributes of the entries of one directory.
struct StoredSource {
  bool fat = false;    // the FAT attribute byte through the ioctl
  bool xattrs = true;  // user.DOSATTRIB; cleared when the filesystem has none
  // Until a file of the directory has a user.DOSATTRIB, each is first asked only whether it
  // has one: the kernel then fills no buffer, the cheaper question where Linux programs wrote
  // the files. Once one has, each is asked for its value at once, as where Samba writes them.
  bool valuesSeen = false;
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

// The value of user.DOSATTRIB of the entry (after links), or -1 with errno. Without
// getxattrat the entry is opened from its directory, so that no path is resolved either.
ssize_t ReadDosAttrib(int directoryFd, const char* name, char* value, size_t size) {
  if (relativeXattrCalls) {
    XattrArguments arguments{reinterpret_cast<uintptr_t>(value), static_cast<uint32_t>(size), 0};
    const long result = syscall(kGetXattrAt, directoryFd, name, 0, kDosAttrib, &arguments, sizeof arguments);
    if (result >= 0 || errno != ENOSYS) return static_cast<ssize_t>(result);
    relativeXattrCalls = false;
  }
  const int fd = openat(directoryFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  const ssize_t result = fgetxattr(fd, kDosAttrib, value, size);
  const int error = errno;
  close(fd);
  errno = error;
  return result;
}

// The attribute byte the filesystem keeps for a regular file or a directory (after links),
// none when it keeps none for it.
std::optional<uint8_t> StoredAttribute(StoredSource& source, int directoryFd, const char* name) {
  if (source.fat) {
    const int fd = openat(directoryFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    uint32_t attributes = 0;
    const int result = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attributes);
    close(fd);
    if (result != 0) return std::nullopt;
    return static_cast<uint8_t>(attributes);
  }
  if (!source.xattrs) return std::nullopt;
  char value[256];
  const bool askedWhetherFirst = !source.valuesSeen;
  ssize_t size =
      ReadDosAttrib(directoryFd, name, askedWhetherFirst ? nullptr : value, askedWhetherFirst ? 0 : sizeof value);
  if (size >= 0 && askedWhetherFirst) {
    source.valuesSeen = true;
    size = ReadDosAttrib(directoryFd, name, value, sizeof value);
  }
  if (size < 0) {
    if (errno == ENOTSUP) source.xattrs = false;  // ask no more in this directory
    return std::nullopt;
  }
  const std::optional<uint32_t> stored = ParseDosAttrib(std::string_view(value, static_cast<size_t>(size)));
  if (!stored) return std::nullopt;
  return static_cast<uint8_t>(*stored);
}

// The bits a stored attribute gives; the directory bit is the host's file type's alone.
constexpr uint8_t kStoredBits = kAttributeReadOnly | kAttributeHidden | kAttributeSystem | kAttributeArchive;

// An entry of the listing before its stored attribute is known.
struct EntryFacts {
  uint8_t host = 0;          // directory 16, and system 4 for a directory never to be entered
  uint8_t defaults = 0;      // the bits where nothing is stored
  bool mayBeStored = false;  // a regular file or a directory: the filesystem may keep its bits
};

}  // namespace

std::optional<uint32_t> ParseDosAttrib(std::string_view value) {
  if (value.size() >= 3 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    uint64_t attribute = 0;
    size_t i = 2;
    for (; i < value.size() && HexDigitValue(value[i]) >= 0; ++i) {
      attribute = (attribute << 4) | static_cast<uint64_t>(HexDigitValue(value[i]));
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

namespace {

// What a listing keeps: the names that match, the attributes the mask admits, and how much it
// tells of each file.
struct ListingFilter {
  const std::function<bool(std::string_view)>& nameMatches;
  uint8_t mask;
  FileDetail detail;
};

// Where the filesystem of the directory keeps its entries' DOS attributes: the FAT byte on
// vfat and msdos, else user.DOSATTRIB until the filesystem says it has none.
StoredSource StoredSourceOf(int directoryFd) {
  StoredSource source;
  struct statfs filesystem {};
  source.fat = fstatfs(directoryFd, &filesystem) == 0 && filesystem.f_type == MSDOS_SUPER_MAGIC;
  return source;
}

// A directory stream at the first entry, reading through a descriptor of its own, so that the
// caller's stays where it is and open; nullptr when none can be made.
DIR* OpenStream(int directoryFd) {
  const int streamFd = fcntl(directoryFd, F_DUPFD_CLOEXEC, 0);
  if (streamFd < 0) return nullptr;
  DIR* directory = fdopendir(streamFd);
  if (directory == nullptr) {
    close(streamFd);
    return nullptr;
  }
  rewinddir(directory);
  return directory;
}

void AddDotEntries(const ListingFilter& filter, std::vector<ListedEntry>& entries) {
  if (!MaskAdmits(filter.mask, kAttributeDirectory)) return;
  for (const char* dot : {".", ".."})
    if (filter.nameMatches(dot)) entries.push_back({dot, kAttributeDirectory});
}

// What the entry's mode tells (after a link): a directory reached through a link or on another
// filesystem than the listed one (`listedDevice`) is a system directory.
EntryFacts FactsOfMode(const struct stat& st, bool linked, dev_t listedDevice, uint8_t hidden) {
  EntryFacts fact;
  fact.defaults = hidden;
  if ((st.st_mode & 0222) == 0) fact.defaults |= kAttributeReadOnly;
  if (S_ISDIR(st.st_mode)) {
    fact.host = kAttributeDirectory;
    if (linked || st.st_dev != listedDevice) fact.host |= kAttributeSystem;
    fact.mayBeStored = true;
  } else if (S_ISREG(st.st_mode)) {
    fact.defaults |= kAttributeArchive;
    fact.mayBeStored = true;
  } else {
    fact.defaults |= kAttributeSystem;
  }
  return fact;
}

// What is known of an entry before the filesystem is asked what it keeps: from the entry's
// type where that is enough, else from its mode. None for an entry gone meanwhile and for a
// dangling link.
std::optional<EntryFacts> FactsOf(int directoryFd, const dirent& entry, FileDetail detail, dev_t listedDevice) {
  const uint8_t hidden = entry.d_name[0] == '.' ? kAttributeHidden : 0;
  EntryFacts fact;
  if (entry.d_type == DT_REG && detail == FileDetail::WithoutReadOnly) {
    // The entry type is all there is to know of the file but what the filesystem keeps.
    fact.defaults = hidden | kAttributeArchive;
    fact.mayBeStored = true;
    return fact;
  }
  if (entry.d_type != DT_REG && entry.d_type != DT_DIR && entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
    // A pipe, device or socket: the filesystem keeps no attributes for it, so the mask can
    // refuse it without a question more.
    fact.defaults = hidden | kAttributeSystem;
    return fact;
  }
  struct stat st {};
  if (fstatat(directoryFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  const bool linked = S_ISLNK(st.st_mode);
  if (linked && fstatat(directoryFd, entry.d_name, &st, 0) != 0) return std::nullopt;  // dangling
  return FactsOfMode(st, linked, listedDevice, hidden);
}

// Reads the directory once: each entry whose name matches and that the mask may admit, with
// what is known of it so far in `facts`, in the order the filesystem gives.
void ReadEntries(DIR* directory, int directoryFd, dev_t listedDevice, const ListingFilter& filter,
                 std::vector<ListedEntry>& entries, std::vector<EntryFacts>& facts) {
  while (dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !filter.nameMatches(name)) continue;
    const std::optional<EntryFacts> fact = FactsOf(directoryFd, *entry, filter.detail, listedDevice);
    if (!fact) continue;
    if (!MaskAdmits(filter.mask, fact->host) || (!fact->mayBeStored && !MaskAdmits(filter.mask, fact->defaults)))
      continue;
    entries.push_back({std::string(name), static_cast<uint8_t>(fact->host | fact->defaults)});
    facts.push_back(*fact);
  }
}

// One question an entry from `first` on for what the filesystem keeps; in a large directory
// these are what the listing waits for, so they are shared out over the processors.
void ReadStoredAttributes(const StoredSource& source, int directoryFd, const std::vector<EntryFacts>& facts,
                          size_t first, std::vector<ListedEntry>& entries) {
  ShareOut(entries.size() - first, source.fat ? 1 : UsefulThreads(), [&](size_t begin, size_t end) {
    StoredSource own = source;
    for (size_t i = first + begin; i < first + end; ++i) {
      if (!facts[i].mayBeStored) continue;
      if (const std::optional<uint8_t> stored = StoredAttribute(own, directoryFd, entries[i].name.c_str()))
        entries[i].attribute = static_cast<uint8_t>(facts[i].host | (*stored & kStoredBits));
    }
  });
}

// Leaves out, from `first` on, what the mask refuses now that the stored bits are known (a file
// stored as hidden or system), the read-only bit of files gone where the listing does not tell it.
void KeepWhatTheMaskAdmits(const ListingFilter& filter, size_t first, std::vector<ListedEntry>& entries) {
  size_t kept = first;
  for (size_t i = first; i < entries.size(); ++i) {
    ListedEntry& entry = entries[i];
    if (filter.detail == FileDetail::WithoutReadOnly && (entry.attribute & kAttributeDirectory) == 0)
      entry.attribute &= static_cast<uint8_t>(~kAttributeReadOnly);
    if (!MaskAdmits(filter.mask, entry.attribute)) continue;
    if (kept != i) entries[kept] = std::move(entry);
    ++kept;
  }
  entries.resize(kept);
}

}  // namespace

bool ListDirectory(int directoryFd, bool withDotEntries, const std::function<bool(std::string_view)>& nameMatches,
                   uint8_t mask, std::vector<ListedEntry>& entries, FileDetail detail) {
  entries.clear();
  struct stat self {};
  if (fstat(directoryFd, &self) != 0) return false;
  const StoredSource source = StoredSourceOf(directoryFd);
  DIR* directory = OpenStream(directoryFd);
  if (directory == nullptr) return false;
  const ListingFilter filter{nameMatches, mask, detail};
  if (withDotEntries) AddDotEntries(filter, entries);
  const size_t dotEntries = entries.size();
  std::vector<EntryFacts> facts(dotEntries);
  ReadEntries(directory, directoryFd, self.st_dev, filter, entries, facts);
  closedir(directory);
  ReadStoredAttributes(source, directoryFd, facts, dotEntries, entries);
  KeepWhatTheMaskAdmits(filter, dotEntries, entries);
  return true;
}

bool ListDirectory(const std::string& hostDirectory, bool withDotEntries,
                   const std::function<bool(std::string_view)>& nameMatches, uint8_t mask,
                   std::vector<ListedEntry>& entries, FileDetail detail) {
  const int fd = OpenDirectory(hostDirectory);
  if (fd < 0) {
    entries.clear();
    return false;
  }
  const bool listed = ListDirectory(fd, withDotEntries, nameMatches, mask, entries, detail);
  CloseDirectory(fd);
  return listed;
}

int OpenDirectory(const std::string& hostDirectory) {
  return open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int OpenSubdirectory(int directoryFd, const std::string& name) {
  return openat(directoryFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

void CloseDirectory(int directoryFd) {
  if (directoryFd >= 0) close(directoryFd);
}

}  // namespace host
