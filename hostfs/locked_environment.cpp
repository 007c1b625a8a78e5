// The environment of a locked menu (see locked_environment.h).
#include "hostfs/locked_environment.h"

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "hostfs/program_trust.h"

// Rebuilds the process environment from an allow list: the entries are walked once, those that
// pass by name, and for locale names by value too, are copied out, and the environment is then
// emptied and refilled from the copies. PATH is not on the list, so an inherited one is dropped
// and set anew last.
extern char** environ;

namespace host {
namespace {

constexpr std::array<std::string_view, 12> kKept = {
    "TERM",
    "COLORTERM",
    "HOME",
    "USER",
    "LOGNAME",
    "MAIL",
    "SSH_CLIENT",
    "SSH_CONNECTION",
    "SSH_TTY",
    "SSH_AUTH_SOCK",
    "SSH_ORIGINAL_COMMAND",
    "SSH_USER_AUTH",
};

bool IsLocaleName(std::string_view name) {
  if (name == "LANG" || name == "TZ") return true;
  // The bare prefix "LC_" is refused; LC_ALL passes, LC_all does not.
  if (!name.starts_with("LC_") || name.size() == 3) return false;
  for (const char c : name.substr(3)) {
    if (!((c >= 'A' && c <= 'Z') || c == '_')) return false;
  }
  return true;
}

}  // namespace

bool StaysUnderLock(std::string_view name, std::string_view value) {
  for (const std::string_view kept : kKept) {
    if (name == kept) return true;
  }
  // The slash test binds only locale names: TZ=CET stays, TZ=Europe/Berlin goes, while HOME keeps
  // its path.
  return IsLocaleName(name) && value.find('/') == std::string_view::npos;
}

void KeepOnlyLockedEnvironment(const std::string& searchPath) {
  std::vector<std::pair<std::string, std::string>> kept;
  std::vector<std::string_view> seen;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const size_t equals = variable.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = variable.substr(0, equals);
    const std::string_view value = variable.substr(equals + 1);
    // Of a name that stands twice, the first is the one getenv finds: only it is looked at.
    bool again = false;
    for (const std::string_view earlier : seen) again = again || earlier == name;
    if (again) continue;
    // Noted before it is judged, so a refused first entry still blocks later ones: LANG=/x
    // followed by LANG=C leaves no LANG.
    seen.push_back(name);
    if (StaysUnderLock(name, value)) kept.emplace_back(name, value);
  }
  // The views in seen point into the old environment and must not be used from here on; kept owns
  // its strings.
  clearenv();
  for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
  setenv("PATH", RootsAloneSearchPath(searchPath).c_str(), 1);
}

}  // namespace host
