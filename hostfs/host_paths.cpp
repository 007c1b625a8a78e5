/*
 * Answers each question about a host path with a fresh system call and caches nothing, so an
 * answer may be out of date by the time the path is opened. Failures come back as ordinary values;
 * only a failed change of directory reports its errno. Relative paths depend on the process-wide
 * working directory.
 */
#include "hostfs/host_paths.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <string>

namespace host {
namespace {

struct FilesystemMagic {
  unsigned long magic;
  const char* name;
};

// statfs's f_type of the filesystems whose files another machine, or a user's process, serves.
constexpr std::array<FilesystemMagic, 13> kServedFilesystems = {{
    {0x6969, "NFS"},
    {0x517B, "SMB"},
    {0xFF534D42, "CIFS"},
    {0xFE534D42, "SMB2"},
    {0x65735546, "FUSE"},
    {0x01021997, "9P"},
    {0x73757245, "Coda"},
    {0x5346414F, "AFS"},
    {0x6B414653, "AFS"},
    {0x00C36400, "Ceph"},
    {0x564C, "NCP"},
    {0x0BD00BD0, "Lustre"},
    {0x13661366, "OrangeFS"},
}};

}  // namespace

PathKind KindOfPath(const std::string& hostPath) {
  struct stat st {};
  // Every failure of stat counts as Missing, also a dangling link or a parent directory that may
  // not be searched.
  if (stat(hostPath.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISDIR(st.st_mode)) return PathKind::Directory;
  return S_ISREG(st.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

bool IsDirectory(const std::string& hostPath) { return KindOfPath(hostPath) == PathKind::Directory; }

bool MayExecute(const std::string& hostPath) { return access(hostPath.c_str(), X_OK) == 0; }
bool MayRead(const std::string& hostPath) { return access(hostPath.c_str(), R_OK) == 0; }
bool MayWrite(const std::string& hostPath) { return access(hostPath.c_str(), W_OK) == 0; }

PathOwnership OwnershipOf(const std::string& hostPath) {
  struct stat st {};
  // Here owner stays 0, which is also root's number: look at exists first.
  if (stat(hostPath.c_str(), &st) != 0) return PathOwnership{};
  // Mode 0664 & 0022 leaves 0020, so true; 0644 leaves 0, so false.
  return PathOwnership{true, static_cast<unsigned>(st.st_uid), (st.st_mode & (S_IWGRP | S_IWOTH)) != 0};
}

std::string NetworkOrFuseFilesystem(const std::string& hostPath) {
  struct statfs filesystem {};
  if (statfs(hostPath.c_str(), &filesystem) != 0) return std::string();
  // Only the low 32 bits are compared, so a sign-extended 0xFFFFFFFFFF534D42 still matches
  // 0xFF534D42.
  const auto type = static_cast<unsigned long>(filesystem.f_type) & 0xFFFFFFFFUL;
  for (const FilesystemMagic& served : kServedFilesystems) {
    if (served.magic == type) return served.name;
  }
  return std::string();
}

std::string WorkingDirectory() {
  char cwd[PATH_MAX];
  // getcwd also fails when the path does not fit the buffer.
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

int ChangeWorkingDirectory(const std::string& hostPath) { return chdir(hostPath.c_str()) == 0 ? 0 : errno; }

}  // namespace host
