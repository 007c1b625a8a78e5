// What a locked menu may run: a program that nobody but root can change. Root alone must be
// able to change the file, every directory on its path (and on the path of the file a link
// leads to) and its interpreter; a file server's owners prove nothing, so nothing on a network
// or FUSE filesystem counts. The same holds for the directories of a locked search path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// "" when nobody but root can change what running the file at `hostPath` runs: the file is a
// regular file owned by root and writable by neither its group nor others, so is every
// directory on the path as given and on the path of the file it resolves to, none of them is
// on a network or FUSE filesystem, and the same holds for its "#!" interpreter (for a script
// without one, /bin/sh, which runs it). Otherwise why not, naming the path at fault:
// "/tmp is writable by group or others". A relative path is taken from the working directory.
std::string WhyProgramNotRootsAlone(const std::string& hostPath);

// The same for a directory of a search path: the directory and every directory above it, on
// the path as given and on the path it resolves to. A relative directory never counts.
std::string WhyDirectoryNotRootsAlone(const std::string& hostPath);

struct LeftOutDirectory {
  std::string directory;
  std::string why;
};

// The directories of `searchPath` (":" between them) that are root's alone, in their order,
// joined by ":"; every other one is added to `leftOut` with why, when `leftOut` is given.
std::string RootsAloneSearchPath(std::string_view searchPath, std::vector<LeftOutDirectory>* leftOut = nullptr);

}  // namespace host
