// A child program run as another user of a system of its own: in a mount namespace of its own,
// with files bound over the system's (test copies of /etc/passwd and /etc/group, a directory of
// locales), so that a test has accounts and groups without writing the machine's /etc. Knows
// nothing of the programs under test.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct PrivateSystem {
  std::vector<std::pair<std::string, std::string>> binds;  // {source, target}, in order
  std::optional<uid_t> uid;                                // the user to run as; none: root stays root
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary
};

// "" when this process can start children so; else why not (not root, or the kernel refuses a
// mount namespace here, as in some containers).
std::string WhyNoPrivateSystem();

// In the child, between fork and exec: a mount namespace of its own, the binds, the terminal on
// standard input given to the user (as login does), then the user's groups and ids. False when
// a step failed, with errno set.
bool EnterPrivateSystem(const PrivateSystem& system);

}  // namespace e2e
