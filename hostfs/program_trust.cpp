// Which programs and directories only root can change (see program_trust.h). Each question is
// a stat of every directory the kernel walks through, so that a directory another user may
// write anywhere on the way rules the program out: a sticky /tmp too, where anyone may put a
// file under the name the menu looks for.
#include "hostfs/program_trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "hostfs/host_paths.h"
#include "hostfs/user_account.h"

namespace host {
namespace {

// As the kernel allows: an interpreter's interpreter, and so on, four deep.
constexpr int kMostInterpreters = 4;

std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return WorkingDirectory() + "/" + path;
}

// Why one file or directory, as stat sees it through links, is not root's alone.
std::string WhyEntryNotRootsAlone(const std::string& path, bool directory) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return path + " cannot be looked at: " + std::strerror(errno);
  if (directory && !S_ISDIR(st.st_mode)) return path + " is not a directory";
  if (!directory && !S_ISREG(st.st_mode)) return path + " is not a regular file";
  if (st.st_uid != 0) return path + " is owned by " + UserName(static_cast<unsigned>(st.st_uid)) + ", not by root";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return path + " is writable by group or others";
  if (const std::string served = NetworkOrFuseFilesystem(path); !served.empty()) {
    return path + " is on a " + served + " filesystem, whose owners prove nothing";
  }
  return std::string();
}

// Every directory above the last part of an absolute path: "/", "/a", "/a/b" for "/a/b/c".
std::string WhyDirectoriesAbove(const std::string& absolute) {
  if (std::string why = WhyEntryNotRootsAlone("/", true); !why.empty()) return why;
  for (size_t slash = absolute.find('/', 1); slash != std::string::npos; slash = absolute.find('/', slash + 1)) {
    if (absolute[slash - 1] == '/') continue;  // "//" is one separator
    if (std::string why = WhyEntryNotRootsAlone(absolute.substr(0, slash), true); !why.empty()) return why;
  }
  return std::string();
}

// The path as given and the one it resolves to, every directory on both; `real` is the latter.
std::string WhyPathNotRootsAlone(const std::string& absolute, std::string& real) {
  if (std::string why = WhyDirectoriesAbove(absolute); !why.empty()) return why;
  char resolved[PATH_MAX];
  if (realpath(absolute.c_str(), resolved) == nullptr) return absolute + " cannot be resolved: " + std::strerror(errno);
  real = resolved;
  if (real != absolute) return WhyDirectoriesAbove(real);
  return std::string();
}

// What runs the file when it is started: its "#!" interpreter, /bin/sh for a script without
// one (the command processor hands such a file to /bin/sh), "" for a binary or a file this
// process cannot read (the kernel reads a script's first line only for an interpreter that
// then has to read the script itself).
std::string InterpreterOf(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::string();
  char head[256];
  const ssize_t count = read(fd, head, sizeof head);
  close(fd);
  if (count < 0) return std::string();
  const std::string_view text(head, static_cast<size_t>(count));
  if (text.starts_with("\x7f"
                       "ELF"))
    return std::string();
  if (!text.starts_with("#!")) return "/bin/sh";
  const size_t start = text.find_first_not_of(" \t", 2);
  if (start == std::string_view::npos) return "/bin/sh";
  const size_t end = text.find_first_of(" \t\r\n", start);
  const std::string_view word = text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
  return word.empty() ? "/bin/sh" : std::string(word);
}

std::string WhyProgramAtDepth(const std::string& hostPath, int depth) {
  const std::string absolute = Absolute(hostPath);
  std::string real = absolute;
  if (std::string why = WhyPathNotRootsAlone(absolute, real); !why.empty()) return why;
  if (std::string why = WhyEntryNotRootsAlone(real, false); !why.empty()) return why;
  const std::string interpreter = InterpreterOf(real);
  if (interpreter.empty() || interpreter == real) return std::string();
  if (depth >= kMostInterpreters) return real + " has interpreters more than four deep";
  if (std::string why = WhyProgramAtDepth(interpreter, depth + 1); !why.empty()) {
    return "its interpreter " + interpreter + ": " + why;
  }
  return std::string();
}

}  // namespace

std::string WhyProgramNotRootsAlone(const std::string& hostPath) { return WhyProgramAtDepth(hostPath, 0); }

std::string WhyDirectoryNotRootsAlone(const std::string& hostPath) {
  if (hostPath.empty() || hostPath.front() != '/') return "'" + hostPath + "' is not an absolute directory";
  std::string real = hostPath;
  if (std::string why = WhyPathNotRootsAlone(hostPath, real); !why.empty()) return why;
  return WhyEntryNotRootsAlone(real, true);
}

std::string RootsAloneSearchPath(std::string_view searchPath, std::vector<LeftOutDirectory>* leftOut) {
  std::string kept;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(searchPath.find(':', start), searchPath.size());
    const std::string directory(searchPath.substr(start, end - start));
    const std::string why = WhyDirectoryNotRootsAlone(directory);
    if (why.empty()) {
      kept += (kept.empty() ? "" : ":") + directory;
    } else if (leftOut != nullptr) {
      leftOut->push_back({directory, why});
    }
    if (end == searchPath.size()) break;
    start = end + 1;
  }
  return kept;
}

}  // namespace host
