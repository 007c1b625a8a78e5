// The settings reader on any bytes, as the user's file and as an untrusted system file: it ends
// in settings within their rules (absolute directories, known log targets) and findings that
// name a line of the file, and the user's file never locks a menu.
#include <sys/stat.h>

#include <algorithm>

#include "hostfs/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool AbsoluteOrEmpty(const std::string& path) { return path.empty() || path.front() == '/'; }

void RequireSound(const host::Settings& settings, const std::string& file, int lines) {
  for (const std::optional<std::string>& drive : settings.drives) {
    if (drive) fuzz::Require(AbsoluteOrEmpty(*drive) && !drive->empty(), "a drive that is not an absolute path");
  }
  fuzz::Require(AbsoluteOrEmpty(settings.menuDirectory), "a menu directory that is not absolute");
  for (const std::string& target : settings.logTargets) {
    fuzz::Require(target == host::kSyslogTarget || (!target.empty() && target.front() == '/'), "an unknown log target");
  }
  fuzz::Require(settings.idleLogoutMinutes >= 0, "a negative idle logout");
  for (const host::SettingsFinding& finding : settings.findings) {
    fuzz::Require(finding.file == file, "a finding names another file");
    fuzz::Require(finding.line >= 0 && finding.line <= lines, "a finding names a line the file does not have");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakeMachine machine;
  fuzz::StartInput(machine);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  const std::string path = fuzz::Scratch().PathOf("veldorin.conf");
  fuzz::WriteFile("veldorin.conf", bytes);

  host::SettingsSources user;
  user.systemFile = fuzz::Scratch().PathOf("absent.conf");
  user.userFile = path;
  const host::Settings fromUser = host::ResolveSettings(user);
  fuzz::Require(!fromUser.locked, "the user's file locked the menu");
  RequireSound(fromUser, path, lines);

  // Writable by others: ignored, but for the lock.
  chmod(path.c_str(), 0666);
  host::SettingsSources system;
  system.systemFile = path;
  const host::Settings fromSystem = host::ResolveSettings(system);
  fuzz::Require(!fromSystem.printer && !fromSystem.drives[3], "an untrusted file's settings were used");
  RequireSound(fromSystem, path, lines);
  return 0;
}
