/*
 * Looks users and groups up in the system's password and group databases and hands back copies in
 * strings and numbers of its own. Each lookup that yields an account converts the entry it found
 * with one shared helper. The group lookups start from such an account: its name and primary group
 * give the group numbers, and those give the names. The library may overwrite an entry at the next
 * lookup, so no function here returns a pointer into one.
 */
#include "hostfs/user_account.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace host {
namespace {

Account AccountOf(const passwd& entry) {
  return Account{entry.pw_name != nullptr ? entry.pw_name : "", static_cast<unsigned>(entry.pw_uid),
                 static_cast<unsigned>(entry.pw_gid), entry.pw_dir != nullptr ? entry.pw_dir : ""};
}

}  // namespace

std::string HomeDirectory() {
  // A HOME that is set but empty counts as unset, so the password entry decides then too.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? std::string(user->pw_dir) : std::string();
}

std::string LoginShell() {
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_shell != nullptr ? std::string(user->pw_shell) : std::string();
}

std::string UserName(unsigned uid) {
  const passwd* owner = getpwuid(static_cast<uid_t>(uid));
  return owner != nullptr && owner->pw_name != nullptr ? std::string(owner->pw_name) : std::to_string(uid);
}

bool RunsAsRoot() { return getuid() == 0; }

unsigned RealUser() { return static_cast<unsigned>(getuid()); }

std::optional<Account> AccountOfUser(unsigned uid) {
  const passwd* entry = getpwuid(static_cast<uid_t>(uid));
  if (entry == nullptr) return std::nullopt;
  return AccountOf(*entry);
}

std::optional<Account> AccountNamed(const std::string& name) {
  const passwd* entry = getpwnam(name.c_str());
  if (entry == nullptr) return std::nullopt;
  return AccountOf(*entry);
}

std::vector<unsigned> GroupIdsOf(const Account& account) {
  std::vector<gid_t> groups(32);
  for (;;) {
    // The call overwrites `count`, so each round sets it afresh to the room there is. An account
    // with 40 groups fails the first round with 32 and fits once the vector has grown.
    int count = static_cast<int>(groups.size());
    const int found = getgrouplist(account.name.c_str(), static_cast<gid_t>(account.gid), groups.data(), &count);
    if (found >= 0) {
      groups.resize(static_cast<size_t>(found));
      break;
    }
    // Too small: `count` now says how many there are.
    groups.resize(static_cast<size_t>(count) > groups.size() ? static_cast<size_t>(count) : groups.size() * 2);
  }
  return std::vector<unsigned>(groups.begin(), groups.end());
}

std::vector<std::string> GroupNamesOf(const Account& account) {
  std::vector<std::string> names;
  for (const unsigned gid : GroupIdsOf(account)) {
    // A number without a group entry is skipped, so the list of names can be shorter than the list
    // of numbers.
    if (const group* entry = getgrgid(gid); entry != nullptr && entry->gr_name != nullptr)
      names.push_back(entry->gr_name);
  }
  return names;
}

}  // namespace host
