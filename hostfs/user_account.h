// The user the program runs as, as the environment and the password database tell of them:
// the home directory, the login shell, the names of users, whether it is root, and the
// account and groups that decide which sections of the system's settings apply.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

// $HOME, else the home directory of the password entry; "" when neither names one.
std::string HomeDirectory();
// The shell of the password entry; "" when it names none.
std::string LoginShell();
// The name of the user with that number, or the number itself when no entry names it.
std::string UserName(unsigned uid);
// Whether the program runs as root (its real user).
bool RunsAsRoot();
// The real user the program runs as.
unsigned RealUser();

// An entry of the password database.
struct Account {
  std::string name;
  unsigned uid = 0;
  unsigned gid = 0;  // the primary group
  std::string home;
};
std::optional<Account> AccountOfUser(unsigned uid);
std::optional<Account> AccountNamed(const std::string& name);
// The account's groups, primary and supplementary, as the group database lists them
// (getgrouplist): their numbers, and their names (a group without a name is left out).
std::vector<unsigned> GroupIdsOf(const Account& account);
std::vector<std::string> GroupNamesOf(const Account& account);

}  // namespace host
