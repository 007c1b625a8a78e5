// The settings files, their sections, their precedence and the trust put in the system's file
// (see settings.h).
#include "hostfs/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "hostfs/host_paths.h"
#include "hostfs/program_trust.h"
#include "hostfs/user_account.h"

namespace host {
namespace {

// The most minutes idle_logout takes: a week.
constexpr int kMostIdleMinutes = 7 * 24 * 60;

enum class SectionKind { User, Group, Unknown };

struct Section {
  SectionKind kind = SectionKind::Unknown;
  std::string name;
  std::string header;  // as written, for the reports: "[group frontdesk]"
  int line = 0;
};

struct SettingLine {
  int line = 0;
  std::string key;  // lower case
  std::string value;
  int section = -1;  // the index of its section, -1 for the lines before any
};

struct SettingsText {
  bool trusted = true;
  // The file asks to be taken as locking: larger than the reader takes, or a line with a NUL.
  bool failsClosed = false;
  std::vector<Section> sections;
  std::vector<SettingLine> lines;
};

std::string Trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::string();
  const size_t end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(start, end - start + 1));
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A file anyone but root could change must not decide what a locked menu runs.
std::string DistrustOf(const struct stat& st) {
  if (st.st_uid != 0) {
    return "not trusted: owned by " + UserName(st.st_uid) + ", not by root";
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "not trusted: writable by group or others";
  return std::string();
}

// "[user NAME]", "[group NAME]"; any other text in brackets is a section of unknown kind.
Section SectionOfHeader(const std::string& line, int number) {
  Section section;
  section.header = line;
  section.line = number;
  const std::string inside = Trimmed(std::string_view(line).substr(1, line.size() - 2));
  const size_t blank = inside.find_first_of(" \t");
  if (blank == std::string::npos) return section;
  const std::string kind = LowerCase(inside.substr(0, blank));
  section.name = Trimmed(std::string_view(inside).substr(blank));
  if (section.name.empty()) return section;
  if (kind == "user") section.kind = SectionKind::User;
  if (kind == "group") section.kind = SectionKind::Group;
  return section;
}

// The bytes of the file, up to the most the reader takes; false when it holds more.
bool ReadBounded(int fd, std::string& bytes) {
  char buffer[16384];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return true;
    bytes.append(buffer, static_cast<size_t>(count));
    if (bytes.size() > kMostSettingsBytes) {
      bytes.resize(kMostSettingsBytes);
      return false;
    }
  }
}

// Reads the `key = value` lines and the section headers of a file; a missing file holds none.
// With `systemFile`, a file that is not root's alone is read (its lines are still listed) but
// marked untrusted, and a file too large or a line with a NUL byte mark it as failing closed;
// in the user's file such a line is only ignored.
SettingsText ReadSettingsText(const std::string& path, bool systemFile, std::vector<SettingsFinding>& findings) {
  SettingsText text;
  if (path.empty()) return text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      findings.push_back({path, 0, "cannot be read; its settings are ignored"});
      text.trusted = false;
    }
    return text;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    findings.push_back({path, 0, "is not a regular file; its settings are ignored"});
    text.trusted = false;
    return text;
  }
  if (systemFile) {
    const std::string distrust = DistrustOf(st);
    if (!distrust.empty()) {
      findings.push_back({path, 0, distrust + "; its settings are ignored"});
      text.trusted = false;
    }
  }
  std::string bytes;
  const bool whole = ReadBounded(fd, bytes);
  close(fd);
  if (!whole) {
    // The last line read may be cut anywhere: only whole lines count.
    const size_t lastEnd = bytes.rfind('\n');
    bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    if (systemFile) {
      text.failsClosed = true;
      findings.push_back({path, 0, "is larger than 1 MiB: only its first MiB is read, and the menu is locked"});
    } else {
      findings.push_back({path, 0, "is larger than 1 MiB: only its first MiB is read"});
    }
  }

  int number = 0;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view raw = std::string_view(bytes).substr(start, end - start);
    start = end + 1;
    ++number;
    // A NUL byte would cut the value short wherever it is handed on: the line is not used.
    if (raw.find('\0') != std::string_view::npos) {
      if (systemFile) {
        text.failsClosed = true;
        findings.push_back({path, number, "the line holds a NUL byte: it is ignored, and the menu is locked"});
      } else {
        findings.push_back({path, number, "the line holds a NUL byte; ignored"});
      }
      continue;
    }
    const std::string line = Trimmed(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      text.sections.push_back(SectionOfHeader(line, number));
      continue;
    }
    const int section = static_cast<int>(text.sections.size()) - 1;
    // A line without "=" is kept with an empty key, so that it is reported in its place.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      text.lines.push_back({number, std::string(), line, section});
      continue;
    }
    text.lines.push_back(
        {number, LowerCase(Trimmed(line.substr(0, equals))), Trimmed(line.substr(equals + 1)), section});
  }
  return text;
}

std::optional<bool> YesOrNo(const std::string& value) {
  const std::string word = LowerCase(value);
  if (word == "yes" || word == "true" || word == "on" || word == "1") return true;
  if (word == "no" || word == "false" || word == "off" || word == "0") return false;
  return std::nullopt;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// A count from 0 to `most`, or off (no, 0); none for anything else.
std::optional<int> CountOrOff(const std::string& value, int most) {
  if (LowerCase(value) == "off" || LowerCase(value) == "no") return 0;
  int count = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
  if (error != std::errc() || end != value.data() + value.size() || count < 0 || count > most) return std::nullopt;
  return count;
}

int DriveIndexOfKey(const std::string& key) {
  if (key.size() != 7 || !key.starts_with("drive_")) return -1;
  const char letter = key[6];
  return letter >= 'a' && letter <= 'z' ? letter - 'a' : -1;
}

// What the lines of the file say about the lock, apart from the rest: root's lock comes only
// from root's own section.
struct LockWord {
  std::optional<bool> value;
};

// `log = syslog, /var/log/veldorin.log`: the targets in their order; false for a word that is
// none of them.
bool ParseLogTargets(const std::string& value, std::vector<std::string>& targets, std::string& bad) {
  targets.clear();
  const std::string word = LowerCase(value);
  if (word == "off" || word == "no") return true;
  size_t start = 0;
  for (;;) {
    const size_t comma = std::min(value.find(',', start), value.size());
    const std::string target = Trimmed(std::string_view(value).substr(start, comma - start));
    if (LowerCase(target) == kSyslogTarget) {
      targets.push_back(kSyslogTarget);
    } else if (IsAbsolute(target)) {
      targets.push_back(target);
    } else {
      bad = target;
      return false;
    }
    if (comma == value.size()) return true;
    start = comma + 1;
  }
}

}  // namespace

bool IsSettingKey(std::string_view key) {
  if (DriveIndexOfKey(std::string(key)) >= 0) return true;
  for (const std::string_view known : kSettingKeys) {
    if (known != "drive_" && key == known) return true;
  }
  return false;
}

namespace {

// Applies one line to the settings; a line that cannot be used is noted instead.
void ApplyLine(Settings& settings, LockWord& lock, const std::string& file, const SettingLine& line, bool systemFile) {
  auto note = [&](const std::string& message) { settings.findings.push_back({file, line.line, message}); };
  if (!line.key.empty() && !IsSettingKey(line.key)) return note("unknown setting '" + line.key + "'; ignored");
  if (const int drive = DriveIndexOfKey(line.key); drive >= 0) {
    if (!IsAbsolute(line.value)) return note("'" + line.key + "' needs an absolute directory; ignored");
    if (!IsDirectory(line.value)) note("'" + line.value + "' is not a directory: the drive will be invalid");
    settings.drives[static_cast<size_t>(drive)] = line.value;
  } else if (line.key == "printer") {
    if (line.value.empty()) return note("'printer' needs a device, a file or '|command'; ignored");
    settings.printer = line.value;
  } else if (line.key == "menu_directory") {
    if (!IsAbsolute(line.value)) return note("'menu_directory' needs an absolute directory; ignored");
    if (!IsDirectory(line.value)) note("'" + line.value + "' is not a directory");
    settings.menuDirectory = line.value;
  } else if (line.key == "log") {
    std::vector<std::string> targets;
    std::string bad;
    if (!ParseLogTargets(line.value, targets, bad)) {
      return note("'log' takes off, or syslog and absolute file names between commas; '" + bad +
                  "' is neither; ignored");
    }
    settings.logTargets = targets;
  } else if (line.key == "idle_logout") {
    const std::optional<int> minutes = CountOrOff(line.value, kMostIdleMinutes);
    if (!minutes) {
      return note("'idle_logout' takes off or a number of minutes up to " + std::to_string(kMostIdleMinutes) +
                  "; ignored");
    }
    settings.idleLogoutMinutes = *minutes;
  } else if (line.key == "keep_versions") {
    if (systemFile && line.section >= 0) {
      return note(
          "'keep_versions' counts only before the sections: the versions lie in the menu directory, "
          "which many users may share; ignored");
    }
    if (!systemFile && settings.keepVersionsFromSystem) {
      return note("'keep_versions' is set by the system's settings file; ignored");
    }
    const std::optional<int> count = CountOrOff(line.value, kMostKeptVersions);
    if (!count) {
      return note("'keep_versions' takes off or a number of versions up to " + std::to_string(kMostKeptVersions) +
                  "; ignored");
    }
    settings.keepVersions = *count;
    settings.keepVersionsFromSystem = systemFile;
  } else if (line.key == "colours") {
    const std::string word = LowerCase(line.value);
    if (word != "pc" && word != "terminal") return note("'colours' takes pc or terminal; ignored");
    settings.terminalPalette = word == "terminal";
  } else if (line.key == "show_exit_status" || line.key == "meta_digits") {
    const std::optional<bool> value = YesOrNo(line.value);
    if (!value) return note("'" + line.key + "' takes yes or no; ignored");
    (line.key == "meta_digits" ? settings.metaDigits : settings.showExitStatus) = *value;
  } else if (line.key == "text_encoding") {
    const std::string word = LowerCase(line.value);
    if (word != "cp437" && word != "utf-8" && word != "utf8") {
      return note("'text_encoding' takes cp437 or utf-8; ignored");
    }
    settings.textEncodingUtf8 = word != "cp437";
  } else if (line.key == "lock" || line.key == "path") {
    if (!systemFile) return note("'" + line.key + "' is honoured only in the system's settings file; ignored");
    if (line.key == "path") {
      if (line.value.empty()) return note("'path' needs a search path; ignored");
      settings.searchPath = line.value;
      return;
    }
    const std::optional<bool> value = YesOrNo(line.value);
    // A lock line that cannot be read is taken as meant: the lock is set.
    lock.value = value.value_or(true);
    if (!value) note("'lock' takes yes or no; the lock is set");
  } else {
    note("not a 'key = value' line; ignored");
  }
}

bool MentionsLock(const SettingsText& text) {
  for (const SettingLine& line : text.lines) {
    if (line.key == "lock") return true;
  }
  return false;
}

void ApplyEnvironment(Settings& settings, const std::map<std::string, std::string>& environment) {
  constexpr std::string_view kDrivePrefix = "VELDORIN_DRIVE_";
  for (const auto& [name, value] : environment) {
    if (value.empty()) continue;
    if (name == "VELDORIN_LPT1") settings.printer = value;
    if (name.size() == kDrivePrefix.size() + 1 && name.starts_with(kDrivePrefix)) {
      const char letter = name.back();
      if (letter >= 'A' && letter <= 'Z') settings.drives[static_cast<size_t>(letter - 'A')] = value;
    }
  }
}

bool HasSectionOf(const SettingsText& text, SectionKind kind) {
  for (const Section& section : text.sections) {
    if (section.kind == kind) return true;
  }
  return false;
}

// The name and groups of the user, looked up only where a section asks for them.
void CompleteUser(SettingsUser& user, const SettingsText& text) {
  if (text.sections.empty()) return;
  if (!user.name || (!user.groups && !user.gid)) {
    if (const std::optional<Account> account = AccountOfUser(user.uid)) {
      if (!user.name) user.name = account->name;
      if (!user.gid) user.gid = account->gid;
    }
  }
  if (!user.groups && HasSectionOf(text, SectionKind::Group)) {
    Account account;
    account.name = user.name.value_or("");
    account.uid = user.uid;
    account.gid = user.gid.value_or(0);
    user.groups = account.name.empty() ? std::vector<std::string>() : GroupNamesOf(account);
  }
}

bool Applies(const Section& section, const SettingsUser& user) {
  switch (section.kind) {
    case SectionKind::User: return user.name && section.name == *user.name;
    case SectionKind::Group:
      if (!user.groups) return false;
      for (const std::string& group : *user.groups) {
        if (group == section.name) return true;
      }
      return false;
    case SectionKind::Unknown: return false;
  }
  return false;
}

// The trusted system file's lines for this user: the general ones, then the group sections
// that match in file order (the later wins), then the user's own sections. A lock line of the
// general lines or of a group holds every user but root; root's lock is root's section's alone.
void ApplySystemText(Settings& settings, const SettingsText& text, const std::string& file, const SettingsUser& user) {
  LockWord general, ofGroups, ofUser;
  for (const SettingLine& line : text.lines) {
    if (line.section < 0) ApplyLine(settings, general, file, line, true);
  }
  std::vector<bool> sectionApplies(text.sections.size(), false);
  for (size_t i = 0; i < text.sections.size(); ++i) {
    const Section& section = text.sections[i];
    if (section.kind == SectionKind::Unknown) {
      settings.findings.push_back(
          {file, section.line,
           "'" + section.header + "' is neither [user NAME] nor [group NAME]: its lines apply to nobody"});
    }
    sectionApplies[i] = Applies(section, user);
  }
  for (const SectionKind kind : {SectionKind::Group, SectionKind::User}) {
    for (size_t i = 0; i < text.sections.size(); ++i) {
      if (text.sections[i].kind != kind || !sectionApplies[i]) continue;
      settings.sections.push_back(text.sections[i].header);
      for (const SettingLine& line : text.lines) {
        if (line.section == static_cast<int>(i)) {
          ApplyLine(settings, kind == SectionKind::User ? ofUser : ofGroups, file, line, true);
        }
      }
    }
  }
  // The lines of the sections that do not apply are still read for what they get wrong.
  Settings elsewhere;
  LockWord ignored;
  for (const SettingLine& line : text.lines) {
    if (line.section >= 0 && !sectionApplies[static_cast<size_t>(line.section)]) {
      ApplyLine(elsewhere, ignored, file, line, true);
    }
  }
  for (SettingsFinding& finding : elsewhere.findings) settings.findings.push_back(std::move(finding));
  if (user.uid == 0) {
    settings.locked = ofUser.value.value_or(false);
  } else {
    settings.locked = ofUser.value.value_or(ofGroups.value.value_or(general.value.value_or(false)));
  }
}

// The user's own file: sections there are the system file's to give, so they and their lines
// are ignored.
void ApplyUserText(Settings& settings, const SettingsText& text, const std::string& file) {
  LockWord ignored;
  for (const Section& section : text.sections) {
    settings.findings.push_back({file, section.line,
                                 "'" + section.header +
                                     "': sections count only in the system's settings file; "
                                     "it and its lines are ignored"});
  }
  for (const SettingLine& line : text.lines) {
    if (line.section < 0) ApplyLine(settings, ignored, file, line, false);
  }
}

}  // namespace

Settings ResolveSettings(const SettingsSources& sources) {
  Settings settings;
  settings.systemFile = sources.systemFile;
  SettingsUser user = sources.user.value_or(SettingsUser{RealUser(), std::nullopt, std::nullopt, std::nullopt});
  const bool root = user.uid == 0;
  const SettingsText system = ReadSettingsText(sources.systemFile, true, settings.findings);
  CompleteUser(user, system);
  settings.systemFileHasSections = !system.sections.empty();
  if (settings.systemFileHasSections) settings.userName = user.name.value_or(std::to_string(user.uid));
  if (system.trusted) ApplySystemText(settings, system, sources.systemFile, user);
  // What cannot be trusted or read whole locks every user but root: root can change the file
  // anyway, and must keep the tools to mend it.
  const bool failsClosed = system.failsClosed || (!system.trusted && MentionsLock(system));
  if (!system.trusted && MentionsLock(system)) {
    settings.findings.push_back(
        {sources.systemFile, 0,
         root ? "mentions the lock: every user but root is locked" : "mentions the lock: the menu is locked"});
  }
  if (failsClosed && !root) settings.locked = true;
  if (!settings.locked) {
    settings.searchPath.clear();
  } else if (settings.searchPath.empty()) {
    settings.searchPath = kLockedSearchPath;
  }
  if (settings.locked) {
    struct stat st {};
    if (!sources.userFile.empty() && stat(sources.userFile.c_str(), &st) == 0) {
      settings.findings.push_back({sources.userFile, 0, "ignored: the menu is locked"});
    }
  } else {
    const SettingsText userText = ReadSettingsText(sources.userFile, false, settings.findings);
    ApplyUserText(settings, userText, sources.userFile);
    ApplyEnvironment(settings, sources.environment);
  }
  // The program decides whether a locked menu may take a directory from its command line.
  if (!sources.menuDirectoryArgument.empty()) settings.menuDirectory = sources.menuDirectoryArgument;
  // In the order of the files and of their lines, whichever pass found them.
  std::stable_sort(settings.findings.begin(), settings.findings.end(),
                   [&](const SettingsFinding& a, const SettingsFinding& b) {
                     const bool aSystem = a.file == sources.systemFile, bSystem = b.file == sources.systemFile;
                     if (aSystem != bSystem) return aSystem;
                     return a.file == b.file && a.line < b.line;
                   });
  return settings;
}

std::string UserSettingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return std::string(config) + "/veldorin/veldorin.conf";
  const std::string home = HomeDirectory();
  if (home.empty()) return std::string();
  return home + "/.config/veldorin/veldorin.conf";
}

std::map<std::string, std::string> SettingsEnvironment() {
  std::map<std::string, std::string> environment;
  auto take = [&](const std::string& name) {
    if (const char* value = std::getenv(name.c_str())) environment[name] = value;
  };
  for (char letter = 'A'; letter <= 'Z'; ++letter) take(std::string("VELDORIN_DRIVE_") + letter);
  take("VELDORIN_LPT1");
  return environment;
}

void ApplySettingsToEnvironment(const Settings& settings) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = std::string("VELDORIN_DRIVE_") + letter;
    const std::optional<std::string>& drive = settings.drives[static_cast<size_t>(letter - 'A')];
    if (drive) {
      setenv(name.c_str(), drive->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  if (settings.printer) {
    setenv("VELDORIN_LPT1", settings.printer->c_str(), 1);
  } else {
    unsetenv("VELDORIN_LPT1");
  }
  if (settings.locked) {
    setenv("PATH", RootsAloneSearchPath(settings.searchPath).c_str(), 1);
    unsetenv("COMSPEC");
    unsetenv("SHELL");
  }
}

}  // namespace host
