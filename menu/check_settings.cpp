// The check of the settings and of what a locked menu stands on.
#include "menu/check_settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "foundations/config.h"
#include "foundations/hostfs/drives.h"
#include "menu/item_table.h"

namespace {

std::string OwnerName(uid_t uid) {
  const passwd* owner = getpwuid(uid);
  return owner != nullptr ? std::string(owner->pw_name) : std::to_string(uid);
}

// Why the users of a locked menu could change the file or directory; "" when they cannot.
std::string WritableBy(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::string();
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by group or others";
  if (st.st_uid != 0) return "owned by " + OwnerName(st.st_uid) + ", who can change it";
  if (getuid() != 0 && access(path.c_str(), W_OK) == 0) return "writable by you";
  return std::string();
}

void CheckLockedMenuDirectory(std::vector<FileFinding>& findings) {
  char cwd[PATH_MAX];
  const std::string directory = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  const std::string why = WritableBy(directory);
  if (!why.empty()) {
    findings.push_back({directory, 0, "the locked menu's directory is " + why + ": its users could replace its files"});
  }
  for (const std::string_view name : {kItemFileName, kConfigFileName}) {
    const std::string found = host::FindName(directory, name);
    if (found.empty()) continue;
    const std::string reason = WritableBy(directory + "/" + found);
    if (!reason.empty()) findings.push_back({found, 0, "is " + reason + ": the users of the locked menu could change it"});
  }
}

}  // namespace

std::vector<FileFinding> CheckSettings(const host::Settings& settings) {
  std::vector<FileFinding> findings;
  for (const host::SettingsFinding& finding : settings.findings) {
    findings.push_back({finding.file, finding.line, finding.message});
  }
  if (settings.locked) CheckLockedMenuDirectory(findings);
  return findings;
}
