// The check of the settings and of what a locked menu stands on.
#include "menu/check_settings.h"

#include <string>

#include "foundations/config.h"
#include "foundations/hostfs/drives.h"
#include "foundations/hostfs/host_paths.h"
#include "foundations/hostfs/user_account.h"
#include "menu/item_table.h"

namespace {

// Why the users of a locked menu could change the file or directory; "" when they cannot.
std::string WritableBy(const std::string& path) {
  // The tests run in order and the first that holds names the reason, so a file both
  // group-writable and owned by a user is reported only for its group access.
  const host::PathOwnership ownership = host::OwnershipOf(path);
  if (!ownership.exists) return std::string();
  if (ownership.writableByGroupOrOthers) return "writable by group or others";
  // Any owner but root counts even when the mode denies writing, because an owner can give the
  // write permission back.
  if (ownership.owner != 0) return "owned by " + host::UserName(ownership.owner) + ", who can change it";
  // Root is left out here: its own write access says nothing about the menu's users.
  if (!host::RunsAsRoot() && host::MayWrite(path)) return "writable by you";
  return std::string();
}

void CheckLockedMenuDirectory(std::vector<FileFinding>& findings) {
  const std::string directory = host::WorkingDirectory();
  const std::string why = WritableBy(directory);
  if (!why.empty()) {
    // Write access to a directory is enough to rename or delete the files in it, whatever their
    // own permissions.
    findings.push_back({directory, 0, "the locked menu's directory is " + why + ": its users could replace its files"});
  }
  for (const std::string_view name : {kItemFileName, kConfigFileName}) {
    // The finding carries the name as found on the disk; a file that is not there gives none.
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
