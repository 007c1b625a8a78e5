// Local file systems by their statfs magic (see local_filesystem.h). A list of the local ones,
// not of the network ones: a file system this list does not know is looked at, which costs a
// little CPU, rather than trusted to report changes that it never sees.
#include "hostfs/local_filesystem.h"

#include <sys/statfs.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace host {
namespace {

constexpr std::array<uint32_t, 7> kLocalMagics = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0x794C7630,  // overlay
    0xF2F52010,  // f2fs
    0x4D44,      // vfat, msdos
};

}  // namespace

bool IsLocalFilesystem(const std::string& hostDirectory) {
  struct statfs filesystem {};
  if (statfs(hostDirectory.c_str(), &filesystem) != 0) return false;
  const auto magic = static_cast<uint32_t>(filesystem.f_type);
  return std::find(kLocalMagics.begin(), kLocalMagics.end(), magic) != kLocalMagics.end();
}

}  // namespace host
