// The user the program runs as, as the environment and the password database tell of them:
// the home directory, the login shell, the names of users, and whether it is root.
#pragma once

#include <string>

namespace host {

// $HOME, else the home directory of the password entry; "" when neither names one.
std::string HomeDirectory();
// The shell of the password entry; "" when it names none.
std::string LoginShell();
// The name of the user with that number, or the number itself when no entry names it.
std::string UserName(unsigned uid);
// Whether the program runs as root (its real user).
bool RunsAsRoot();

}  // namespace host
