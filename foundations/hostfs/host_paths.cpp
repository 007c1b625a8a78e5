/*
 * Answers questions about a host path with one system call each, looked up afresh and never
 * cached, so an answer can be out of date by the time the path is used.
 */
#include "foundations/hostfs/host_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

namespace host {

PathKind KindOfPath(const std::string& hostPath) {
  struct stat st {};
  // Every failure of stat counts as missing, including a dangling link or a parent directory that
  // may not be searched.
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
  // The default owner is 0, which is also root's number, so callers must look at exists first.
  if (stat(hostPath.c_str(), &st) != 0) return PathOwnership{};
  return PathOwnership{true, static_cast<unsigned>(st.st_uid), (st.st_mode & (S_IWGRP | S_IWOTH)) != 0};
}

std::string WorkingDirectory() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

int ChangeWorkingDirectory(const std::string& hostPath) { return chdir(hostPath.c_str()) == 0 ? 0 : errno; }

}  // namespace host
