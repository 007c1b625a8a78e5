// The activity log (see activity_log.h).
#include "foundations/hostfs/activity_log.h"

#include <fcntl.h>
#include <pwd.h>
#include <syslog.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>

#include "foundations/hostfs/files.h"

namespace {

// Builds one text line per event and sends it to syslog or appends it to a file. A single shared
// state holds the target and the fields that repeat on each line, gathered once when the log is
// opened. Until OpenActivityLog sets a target that is not empty, LogActivity returns without
// writing.
struct ActivityLog {
  std::string target;
  std::string context;  // the user, terminal and menu directory fields of every line
  bool syslogOpen = false;
};

ActivityLog& Log() {
  static ActivityLog log;
  return log;
}

std::string UserName() {
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_name != nullptr) return user->pw_name;
  return std::to_string(getuid());
}

std::string TerminalName() {
  // The first of the three that is a terminal names it, so a redirected input still leaves the
  // output or error stream to ask.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (const char* name = ttyname(fd)) return name;
  }
  return "none";
}

std::string WorkingDirectory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string("?");
}

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

}  // namespace

std::string LogField(std::string_view name, std::string_view value) {
  // An empty value counts as not plain and comes out as name="", so the field keeps a visible
  // value.
  bool plain = !value.empty();
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte >= 0x7F || c == '"') plain = false;
  }
  std::string field = " " + std::string(name) + "=";
  if (plain) return field + std::string(value);
  field += '"';
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      field += '\\';
      field += c;
    } else if (byte < ' ' || byte >= 0x7F) {
      char escaped[8];
      // The unsigned byte matters here: 0xC3 prints as \xC3, where a negative char would be
      // widened to more digits.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      field += escaped;
    } else {
      field += c;
    }
  }
  return field + '"';
}

std::string LogChange(std::string_view name, std::string_view before, std::string_view after) {
  if (before == after) return std::string();
  return LogField(std::string(name) + ".was", before) + LogField(name, after);
}

void OpenActivityLog(const std::string& target) {
  ActivityLog& log = Log();
  if (log.syslogOpen) closelog();
  // Replaced before the test for an empty target, so opening with "" also turns off a log that was
  // on.
  log = ActivityLog{target, "", false};
  if (target.empty()) return;
  log.context = LogField("user", UserName()) + LogField("tty", TerminalName()) + LogField("dir", WorkingDirectory());
}

bool ActivityLogOn() { return !Log().target.empty(); }

void LogActivity(std::string_view event, const std::string& fields) {
  ActivityLog& log = Log();
  if (log.target.empty()) return;
  const std::string line = std::string(event) + log.context + fields;
  if (log.target == "syslog") {
    // Connected at the first line; the flag tells the next OpenActivityLog to call closelog.
    if (!log.syslogOpen) openlog("veldorin", LOG_PID, LOG_USER);
    log.syslogOpen = true;
    // The line goes in as an argument, so a percent sign in a field is not read as a format.
    syslog(LOG_INFO, "%s", line.c_str());
    return;
  }
  // Opened for each line: no descriptor is held open across the programs the menu runs.
  const int fd = open(log.target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
  if (fd < 0) return;  // a log that cannot be written must not keep anyone from the menu
  const std::string stamped = LocalTimeStamp() + " veldorin[" + std::to_string(getpid()) + "]: " + line + "\n";
  (void)host::WriteAll(fd, stamped);
  close(fd);
}
