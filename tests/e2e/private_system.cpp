// A system of a child's own (see private_system.h).
#include "tests/e2e/private_system.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace e2e {

// Tries, in a forked child, the two steps EnterPrivateSystem begins with, so that this process
// keeps its own mounts; the static holds the first answer for later calls.
std::string WhyNoPrivateSystem() {
  if (geteuid() != 0) return "accounts of the tests' own need root (a private mount namespace)";
  static const std::string why = [] {
    const pid_t child = fork();
    if (child == 0)
      _exit(unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : 1);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return std::string("cannot start a child");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return std::string("the kernel refuses a private mount namespace here");
    return std::string();
  }();
  return why;
}

bool EnterPrivateSystem(const PrivateSystem& system) {
  if (unshare(CLONE_NEWNS) != 0) return false;
  // Made private through the whole tree, so that the binds below do not spread back to the
  // machine's mounts.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  for (const auto& [source, target] : system.binds) {
    if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  }
  if (!system.uid) return true;
  // Done while still root, since giving a file away needs it; the gid of -1 leaves the terminal's
  // group alone.
  if (isatty(STDIN_FILENO) != 0 && fchown(STDIN_FILENO, *system.uid, static_cast<gid_t>(-1)) != 0) return false;
  // Groups and gid come before setuid: once root is given up, neither could be set.
  if (setgroups(system.groups.size(), system.groups.data()) != 0) return false;
  if (setgid(system.gid) != 0) return false;
  return setuid(*system.uid) == 0;
}

}  // namespace e2e
