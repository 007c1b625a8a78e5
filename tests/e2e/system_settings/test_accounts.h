// Accounts of the tests' own for the programs run as other users: copies of the machine's
// /etc/passwd and /etc/group with the users and groups of a front desk added, bound over the real
// ones in a private system (the machine's own files are never written), and a home directory of
// each user's in the scratch directory.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/private_system.h"
#include "tests/support/temp_dir.h"

namespace e2e {

struct TestUser {
  std::string name;
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // supplementary, as the group file lists them
};

// desk: a member of the group frontdesk. anne: of the group staff.
extern const TestUser kDesk;
extern const TestUser kAnne;

class TestAccounts {
 public:
  // Writes the files under scratch/accounts and makes scratch/home-NAME for each user, owned
  // by them. The scratch directory is opened to all, as the users must reach what is in it.
  explicit TestAccounts(const TempDir& scratch);

  std::filesystem::path Home(const TestUser& user) const { return scratch_.PathOf("home-" + user.name); }
  // The private system that runs a program as `user` (the extra binds after the accounts').
  PrivateSystem As(const TestUser& user, const std::vector<std::pair<std::string, std::string>>& more = {}) const;
  // The same system as root, for root's view with the accounts known.
  PrivateSystem AsRoot() const;

 private:
  const TempDir& scratch_;
};

// Gives a file or directory of the scratch directory to the user.
void GiveTo(const std::filesystem::path& path, const TestUser& user);

}  // namespace e2e
