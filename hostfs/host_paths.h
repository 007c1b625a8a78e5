// What the programs ask of a host path outside of reading and writing it: what kind of thing
// stands there, what this process may do with it, who owns it, whether a file server keeps it,
// and the working directory. Each question follows symbolic links, as opening the path would.
#pragma once

#include <string>

namespace host {

enum class PathKind { Missing, Directory, RegularFile, Other };

PathKind KindOfPath(const std::string& hostPath);
bool IsDirectory(const std::string& hostPath);

// Whether this process may execute, read or write the path (its real user and groups).
bool MayExecute(const std::string& hostPath);
bool MayRead(const std::string& hostPath);
bool MayWrite(const std::string& hostPath);

// Who may change a file or directory: its owner, and whether its group or others may write it.
struct PathOwnership {
  bool exists = false;
  unsigned owner = 0;
  bool writableByGroupOrOthers = false;
};
PathOwnership OwnershipOf(const std::string& hostPath);

// The kind of filesystem that holds the path when it is a network one (NFS, SMB, 9P and their
// kin) or a FUSE one (sshfs): there the owners a client sees are the server's or a mapping's,
// never proof of who can change a file. "" for a local filesystem, or when it cannot be told.
std::string NetworkOrFuseFilesystem(const std::string& hostPath);

// The process's working directory, "." when it cannot be told.
std::string WorkingDirectory();
// Makes `hostPath` the working directory: 0, or the host's error number.
int ChangeWorkingDirectory(const std::string& hostPath);

}  // namespace host
