// The check of the settings and of what a locked menu stands on.
#include "menu/check_settings.h"

#include <string>

#include "foundations/config.h"
#include "hostfs/drives.h"
#include "hostfs/host_paths.h"
#include "hostfs/kept_versions.h"
#include "hostfs/program_trust.h"
#include "hostfs/user_account.h"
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
    findings.push_back({directory, 0, "the locked menu's directory is " + why + ": its users could replace its files"});
  }
  for (const std::string_view name : {kItemFileName, kConfigFileName}) {
    const std::string found = host::FindName(directory, name);
    if (found.empty()) continue;
    const std::string reason = WritableBy(directory + "/" + found);
    if (!reason.empty())
      findings.push_back({found, 0, "is " + reason + ": the users of the locked menu could change it"});
  }
}

// Which sections apply and whether the menu is locked, as notes: where the system file has
// sections, what a user gets is not to be read off the file at a glance.
void NoteSectionsAndLock(const host::Settings& settings, std::vector<FileFinding>& findings) {
  if (!settings.systemFileHasSections) return;
  std::string sections;
  for (const std::string& section : settings.sections) sections += (sections.empty() ? "" : ", ") + section;
  const std::string applying = sections.empty() ? "no section applies to " + settings.userName
                                                : "the sections that apply to " + settings.userName + ": " + sections;
  findings.push_back({settings.systemFile, 0,
                      applying + (settings.locked ? "; the menu is locked" : "; the menu is not locked"), false});
}

void CheckLockedSearchPath(const host::Settings& settings, std::vector<FileFinding>& findings) {
  std::vector<host::LeftOutDirectory> leftOut;
  host::RootsAloneSearchPath(settings.searchPath, &leftOut);
  for (const host::LeftOutDirectory& directory : leftOut) {
    findings.push_back({directory.directory, 0, "the locked menu's search path passes it over: " + directory.why});
  }
}

// Where saves are to keep earlier versions, whether they can: a version that cannot be written
// does not stop a save, so this is the one place that says so before one is needed.
void CheckVersionsFolder(const host::Settings& settings, std::vector<FileFinding>& findings) {
  if (settings.keepVersions <= 0) return;
  const std::string directory = host::WorkingDirectory();
  const std::string why = host::WhyVersionsCannotBeKept(directory);
  if (why.empty()) return;
  findings.push_back({directory, 0,
                      why +
                          ": saves go on, but keep no earlier version of ARRAY.VLD or VELDORIN.VLD "
                          "(keep_versions = " +
                          std::to_string(settings.keepVersions) + ")"});
}

}  // namespace

std::vector<FileFinding> CheckSettings(const host::Settings& settings,
                                       const std::vector<LogTargetProblem>& logProblems) {
  std::vector<FileFinding> findings;
  for (const host::SettingsFinding& finding : settings.findings) {
    findings.push_back({finding.file, finding.line, finding.message});
  }
  NoteSectionsAndLock(settings, findings);
  for (const LogTargetProblem& problem : logProblems) {
    findings.push_back({problem.target, 0, "the log cannot be written: " + problem.reason});
  }
  CheckVersionsFolder(settings, findings);
  if (settings.locked) {
    CheckLockedSearchPath(settings, findings);
    CheckLockedMenuDirectory(findings);
  }
  return findings;
}
