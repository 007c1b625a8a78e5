// The environment of a locked menu, made before anything else in the program reads it (the
// locale, iconv and terminfo among them): only what a login names about the user, the terminal
// and the session stays, and PATH is the locked search path, so that no variable of the user's
// choice (LD_*, GCONV_PATH, BASH_ENV, ENV, TERMINFO, COMSPEC...) reaches the menu's own code
// or any program it starts.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Whether a variable stays under the lock: TERM, COLORTERM, HOME, USER, LOGNAME, MAIL, the
// SSH_ variables sshd sets, and LANG, LC_* and TZ when their value is a plain name (no "/",
// which would make it a path to a file of the user's).
bool StaysUnderLock(std::string_view name, std::string_view value);

// Removes every other variable and sets PATH to the directories of `searchPath` that are
// root's alone.
void KeepOnlyLockedEnvironment(const std::string& searchPath);

}  // namespace host
