// DOS attributes of host files and the listing of a host directory as the DOS file search
// sees it. Where the filesystem keeps DOS attributes (the FAT attribute byte on vfat and msdos
// mounts, else Samba's and Wine's user.DOSATTRIB), read-only 1, hidden 2, system 4 and
// archive 32 are the kept ones; where it keeps none: read-only 1 when no one may write,
// hidden 2 for a name beginning with ".", system 4 for what is neither a regular file nor a
// directory, archive 32 on every regular file, as DOS sets it on every file written. Directory
// 16 always comes from the host's file type. A symbolic link is listed as what it points to
// and a dangling one is left out; a directory reached through a link, or on another
// filesystem than the directory listed, is a system directory (16 + 4), so that a search with
// mask 16 never yields it and a walk of a drive never enters it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basics/dos_attributes.h"

namespace host {

// The attribute word of a user.DOSATTRIB value; none when the value holds no attribute.
// Text "0x20" (with or without a terminating NUL, and Samba's versions 1 to 3, which lead with
// that text); Samba's versions 4 and 5: an empty string, the version as u16 at offset 2 and
// the attribute as u32 at offset 12 when bit 0 of the u32 at offset 8 is set (little-endian).
std::optional<uint32_t> ParseDosAttrib(std::string_view value);

struct ListedEntry {
  std::string name;
  uint8_t attribute = 0;
};

// Whether an entry with that attribute is found by a search with that mask: hidden, system
// and directory entries only when the mask has their bit.
bool MaskAdmits(uint8_t mask, uint8_t attribute);

// What a listing tells of an entry that is not a directory: every attribute bit, or all but
// read-only (for a caller that never looks at the read-only bit of a file, as the backup
// count): a regular file's mode is then not asked for. Directories are told whole.
enum class FileDetail : uint8_t { Every, WithoutReadOnly };

// Lists a host directory in the order the filesystem gives, "." and ".." first (attribute 16)
// when `withDotEntries`, keeping the entries whose name `nameMatches` and whose attribute
// the mask admits. Reads the directory once and asks no more about an entry than its
// attribute needs, each question relative to the directory (no path is resolved). False when
// the directory cannot be read. The descriptor stays open and the caller's.
bool ListDirectory(int directoryFd, bool withDotEntries, const std::function<bool(std::string_view)>& nameMatches,
                   uint8_t mask, std::vector<ListedEntry>& entries, FileDetail detail = FileDetail::Every);
// The same for a directory named by its host path.
bool ListDirectory(const std::string& hostDirectory, bool withDotEntries,
                   const std::function<bool(std::string_view)>& nameMatches, uint8_t mask,
                   std::vector<ListedEntry>& entries, FileDetail detail = FileDetail::Every);

// A directory opened for listing (close-on-exec), -1 when it cannot be. The subdirectory
// `name` of an open one is never opened through a link that took its place since it was
// listed. The descriptor is the caller's to close with CloseDirectory.
int OpenDirectory(const std::string& hostDirectory);
int OpenSubdirectory(int directoryFd, const std::string& name);
void CloseDirectory(int directoryFd);

}  // namespace host
