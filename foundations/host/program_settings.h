// The settings a program of this build starts with: the system's file in the directory the
// build names (VELDORIN_SYSTEM_SETTINGS_DIR, /etc by default; the tests build programs of their
// own with a directory of theirs), the user's file, the environment and the command line.
// Included by the programs' entries only, which the build gives the directory.
#pragma once

#include <string>

#include "foundations/hostfs/settings.h"

#ifndef VELDORIN_SYSTEM_SETTINGS_DIR
#error "VELDORIN_SYSTEM_SETTINGS_DIR names the directory of the system's settings file"
#endif

inline std::string SystemSettingsFile() { return VELDORIN_SYSTEM_SETTINGS_DIR "/veldorin.conf"; }

inline host::Settings ReadProgramSettings(const std::string& menuDirectoryArgument = "") {
  return host::ResolveSettings(
      {SystemSettingsFile(), host::UserSettingsFile(), host::SettingsEnvironment(), menuDirectoryArgument});
}
