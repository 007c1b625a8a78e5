// The two-host mode of the shared-directory benchmark: one directory on a file server (an sshd
// of its own) mounted twice with sshfs, menus on both mounts changing entries at once.
#pragma once

#include <string>

namespace bench {

struct TwoHostSettings {
  std::string menu;
  int menusPerHost = 5;
  int seconds = 60;      // of changes
  int restSeconds = 60;  // at rest, on the mounts and on a local directory
};

// Prints the figures; 0 also when the mounts cannot be made (it says why).
int RunTwoHosts(const TwoHostSettings& settings);

}  // namespace bench
