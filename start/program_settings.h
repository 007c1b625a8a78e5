// The settings a program of this build starts with: the system's file in the directory the
// build names (VELDORIN_SYSTEM_SETTINGS_DIR, /etc by default; the tests build programs of their
// own with a directory of theirs), the user's file, the environment and the command line; and
// the system log's socket the build names (VELDORIN_SYSLOG_SOCKET, /dev/log by default).
// Included by the programs' entries only, which the build gives both.
#pragma once

#include <string>

#include "hostfs/settings.h"
#include "hostfs/user_account.h"

#ifndef VELDORIN_SYSTEM_SETTINGS_DIR
#error "VELDORIN_SYSTEM_SETTINGS_DIR names the directory of the system's settings file"
#endif
#ifndef VELDORIN_SYSLOG_SOCKET
#error "VELDORIN_SYSLOG_SOCKET names the socket of the system log"
#endif

inline std::string SystemSettingsFile() { return VELDORIN_SYSTEM_SETTINGS_DIR "/veldorin.conf"; }
inline std::string SystemLogSocket() { return VELDORIN_SYSLOG_SOCKET; }

// The settings of the user the program runs as.
inline host::Settings ReadProgramSettings() {
  return host::ResolveSettings({SystemSettingsFile(), host::UserSettingsFile(), host::SettingsEnvironment(), "", {}});
}

// The settings another user gets, as root asks for them: that user's own file in their home
// directory, and no environment.
inline host::Settings ReadProgramSettingsOf(const host::Account& account) {
  host::SettingsUser user;
  user.uid = account.uid;
  user.name = account.name;
  user.gid = account.gid;
  const std::string userFile = account.home.empty() ? std::string() : account.home + "/.config/veldorin/veldorin.conf";
  return host::ResolveSettings({SystemSettingsFile(), userFile, {}, "", user});
}
