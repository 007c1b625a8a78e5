// Whether a directory lies on a file system of this machine's own, where the kernel sees every
// change to it and so can report each one (inotify), or on a network or FUSE file system, where
// changes made by other hosts reach nobody's notice and must be looked for.
#pragma once

#include <string>

namespace host {

// True for ext2/3/4, xfs, btrfs, tmpfs, overlay, f2fs and FAT (by the statfs magic number);
// false for anything else, and when the file system cannot be asked.
bool IsLocalFilesystem(const std::string& hostDirectory);

}  // namespace host
