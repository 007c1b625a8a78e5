// The settings files, their precedence and the trust put in the system's file (see settings.h).
#include "foundations/hostfs/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "foundations/hostfs/host_paths.h"
#include "foundations/hostfs/user_account.h"

namespace host {
namespace {

// Works out one Settings value from several sources, where a later one overrides an earlier one:
// the system's file, the user's file, the environment, then the menu directory argument.
// ReadSettingsText splits a file into keys and values, and ApplyLine stores each line or adds a
// finding, so a bad line does not stop the rest. The system's file goes first because it decides
// the lock, which shuts out the user's file and the environment. ApplySettingsToEnvironment
// overwrites the variables that SettingsEnvironment collects, so the collecting has to come first.
constexpr size_t kMostBytesRead = 64 * 1024;

struct SettingLine {
  int line = 0;
  std::string key;  // lower case
  std::string value;
};

// `trusted` is also false when the file cannot be opened or is not a regular file. It stays true
// for a missing file, and for a file read without the trust check.
struct SettingsText {
  bool trusted = true;
  std::vector<SettingLine> lines;
};

// A carriage return is dropped only at the end, where a file with CR LF line ends leaves one: " a
// b \r" gives "a b".
std::string Trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::string();
  const size_t end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(start, end - start + 1));
}

// Changes A to Z alone, whatever the locale, so the bytes of accented letters pass through as they
// are.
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
  // One write bit is enough: mode 0664 is refused for its group bit, while 0644 passes.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "not trusted: writable by group or others";
  return std::string();
}

// Reads the `key = value` lines of a file; a missing file holds none. With `checkTrust`, a file
// that is not root's alone is read (its lines are still listed) but marked untrusted.
SettingsText ReadSettingsText(const std::string& path, bool checkTrust, std::vector<SettingsFinding>& findings) {
  SettingsText text;
  if (path.empty()) return text;
  // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO; the file type
  // is checked just below. O_CLOEXEC keeps the descriptor out of child programs.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      findings.push_back({path, 0, "cannot be read; its settings are ignored"});
      text.trusted = false;
    }
    return text;
  }
  struct stat st {};
  // Asks about the open descriptor, not the path, so that the type, owner and mode checked belong
  // to the very file that is read, even if the path is replaced meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    findings.push_back({path, 0, "is not a regular file; its settings are ignored"});
    text.trusted = false;
    return text;
  }
  if (checkTrust) {
    const std::string distrust = DistrustOf(st);
    if (!distrust.empty()) {
      findings.push_back({path, 0, distrust + "; its settings are ignored"});
      text.trusted = false;
    }
  }
  std::string bytes;
  char buffer[4096];
  ssize_t count = 0;
  // The size is tested before each read, so the text can pass the bound by less than one buffer:
  // with 65,535 bytes held, up to 4096 more are still taken.
  while (bytes.size() < kMostBytesRead && (count = read(fd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(count));
  }
  close(fd);

  int number = 0;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // A last line without a line feed ends at the end of the text; `start` then lands past it and
    // the loop stops.
    if (end == std::string::npos) end = bytes.size();
    const std::string line = Trimmed(std::string_view(bytes).substr(start, end - start));
    start = end + 1;
    // Counted before blank lines and comments are skipped, so that findings give the line's number
    // in the file, starting at 1.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    // A line without "=" is kept with an empty key, so that it is reported in its place.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      text.lines.push_back({number, std::string(), line});
      continue;
    }
    // Only the first "=" divides, and only the key loses its capitals: "Drive_C = /srv/A=b" gives
    // "drive_c" and "/srv/A=b".
    text.lines.push_back({number, LowerCase(Trimmed(line.substr(0, equals))), Trimmed(line.substr(equals + 1))});
  }
  return text;
}

// An unknown word gives nullopt rather than false, because callers differ: ApplyLine sets the lock
// for one, but leaves the other switches as they were.
std::optional<bool> YesOrNo(const std::string& value) {
  const std::string word = LowerCase(value);
  if (word == "yes" || word == "true" || word == "on" || word == "1") return true;
  if (word == "no" || word == "false" || word == "off" || word == "0") return false;
  return std::nullopt;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// Expects the key in lower case, as ReadSettingsText stores it. "drive_c" gives 2; "drive_1" and
// "drive_cd" give -1 and end up reported as unknown settings.
int DriveIndexOfKey(const std::string& key) {
  if (key.size() != 7 || !key.starts_with("drive_")) return -1;
  const char letter = key[6];
  return letter >= 'a' && letter <= 'z' ? letter - 'a' : -1;
}

// Applies one line to the settings; a line that cannot be used is noted instead.
void ApplyLine(Settings& settings, const std::string& file, const SettingLine& line, bool systemFile) {
  auto note = [&](const std::string& message) { settings.findings.push_back({file, line.line, message}); };
  if (const int drive = DriveIndexOfKey(line.key); drive >= 0) {
    if (!IsAbsolute(line.value)) return note("'" + line.key + "' needs an absolute directory; ignored");
    // Only noted: unlike a relative path, a directory that is absent now is still stored.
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
    // The lower-case copy serves the comparisons alone; a file name is stored from `line.value`
    // with its capitals kept.
    const std::string word = LowerCase(line.value);
    if (word == "off" || word == "no") {
      settings.log.clear();
    } else if (word == "syslog") {
      settings.log = "syslog";
    } else if (IsAbsolute(line.value)) {
      settings.log = line.value;
    } else {
      note("'log' takes off, syslog or an absolute file name; ignored");
    }
  } else if (line.key == "colours") {
    const std::string word = LowerCase(line.value);
    if (word != "pc" && word != "terminal") return note("'colours' takes pc or terminal; ignored");
    settings.terminalPalette = word == "terminal";
  } else if (line.key == "show_exit_status" || line.key == "meta_digits") {
    const std::optional<bool> value = YesOrNo(line.value);
    if (!value) return note("'" + line.key + "' takes yes or no; ignored");
    (line.key == "meta_digits" ? settings.metaDigits : settings.showExitStatus) = *value;
  } else if (line.key == "lock" || line.key == "path") {
    // ResolveSettings passes false for the user's file, so a user can neither set the lock nor
    // choose the locked search path there.
    if (!systemFile) return note("'" + line.key + "' is honoured only in the system's settings file; ignored");
    if (line.key == "path") {
      if (line.value.empty()) return note("'path' needs a search path; ignored");
      settings.searchPath = line.value;
      return;
    }
    const std::optional<bool> lock = YesOrNo(line.value);
    // A lock line that cannot be read is taken as meant: the lock is set.
    settings.locked = lock.value_or(true);
    if (!lock) note("'lock' takes yes or no; the lock is set");
  } else if (line.key.empty()) {
    note("not a 'key = value' line; ignored");
  } else {
    note("unknown setting '" + line.key + "'; ignored");
  }
}

// Looks at the key and not at the value, so even "lock = no" counts. A line "lock" without "=" has
// an empty key and does not.
bool MentionsLock(const SettingsText& text) {
  for (const SettingLine& line : text.lines) {
    if (line.key == "lock") return true;
  }
  return false;
}

// Runs after both files, so its values win over theirs; an empty variable counts as absent and
// leaves the files' value in place.
void ApplyEnvironment(Settings& settings, const std::map<std::string, std::string>& environment) {
  constexpr std::string_view kDrivePrefix = "VELDORIN_DRIVE_";
  for (const auto& [name, value] : environment) {
    if (value.empty()) continue;
    if (name == "VELDORIN_LPT1") settings.printer = value;
    // Exactly one character may follow the prefix: VELDORIN_DRIVE_C sets index 2, while
    // VELDORIN_DRIVE_CD is passed over.
    if (name.size() == kDrivePrefix.size() + 1 && name.starts_with(kDrivePrefix)) {
      const char letter = name.back();
      if (letter >= 'A' && letter <= 'Z') settings.drives[static_cast<size_t>(letter - 'A')] = value;
    }
  }
}

}  // namespace

Settings ResolveSettings(const SettingsSources& sources) {
  Settings settings;
  const SettingsText system = ReadSettingsText(sources.systemFile, true, settings.findings);
  if (system.trusted) {
    for (const SettingLine& line : system.lines) ApplyLine(settings, sources.systemFile, line, true);
  } else if (MentionsLock(system)) {
    // A file anyone could edit must not unlock a kiosk: its word on the lock counts as "set".
    settings.locked = true;
    settings.findings.push_back({sources.systemFile, 0, "mentions the lock: the menu is locked"});
  }
  // A search path has meaning only under the lock: a `path` line without it is dropped here, and a
  // lock without a path gets the built-in one. ApplySettingsToEnvironment relies on this when it
  // sets PATH.
  if (!settings.locked) {
    settings.searchPath.clear();
  } else if (settings.searchPath.empty()) {
    settings.searchPath = kLockedSearchPath;
  }
  if (settings.locked) {
    // The user's file is looked up only to report that it was passed over; its contents are not
    // read.
    struct stat st {};
    if (!sources.userFile.empty() && stat(sources.userFile.c_str(), &st) == 0) {
      settings.findings.push_back({sources.userFile, 0, "ignored: the menu is locked"});
    }
  } else {
    const SettingsText user = ReadSettingsText(sources.userFile, false, settings.findings);
    for (const SettingLine& line : user.lines) ApplyLine(settings, sources.userFile, line, false);
    ApplyEnvironment(settings, sources.environment);
  }
  // The program decides whether a locked menu may take a directory from its command line.
  if (!sources.menuDirectoryArgument.empty()) settings.menuDirectory = sources.menuDirectoryArgument;
  return settings;
}

// A relative or empty XDG_CONFIG_HOME is passed over in favour of the home directory. With no home
// either, the result is "", which ResolveSettings treats as a file with no settings.
std::string UserSettingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return std::string(config) + "/veldorin/veldorin.conf";
  const std::string home = HomeDirectory();
  if (home.empty()) return std::string();
  return home + "/.config/veldorin/veldorin.conf";
}

// Holds only the variables that are set, so an absent one has no entry, while one set to nothing
// is kept as "".
std::map<std::string, std::string> SettingsEnvironment() {
  std::map<std::string, std::string> environment;
  auto take = [&](const std::string& name) {
    if (const char* value = std::getenv(name.c_str())) environment[name] = value;
  };
  for (char letter = 'A'; letter <= 'Z'; ++letter) take(std::string("VELDORIN_DRIVE_") + letter);
  take("VELDORIN_LPT1");
  return environment;
}

// Changes the whole process's environment, which child programs started with it inherit. Drives
// and printer without a setting are unset, so that values ignored under the lock do not linger
// there.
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
    setenv("PATH", settings.searchPath.c_str(), 1);
    unsetenv("COMSPEC");
    unsetenv("SHELL");
  }
}

}  // namespace host
