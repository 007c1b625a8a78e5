/*
 * Looks users up in $HOME and the password database, afresh on each call. Results are copied into
 * strings because getpwuid returns static storage that its next call may overwrite.
 */
#include "foundations/hostfs/user_account.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace host {

std::string HomeDirectory() {
  // A HOME that is set but empty counts as unset.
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

}  // namespace host
