// The activity log (see activity_log.h).
#include "hostfs/activity_log.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "hostfs/files.h"
#include "hostfs/settings.h"
#include "hostfs/system_log.h"

namespace {

// The state of the one log in this process, shared by the functions below. Opening the log
// replaces all of it, so a session must be started after the log is opened, or its end line is
// dropped.
struct ActivityLog {
  std::vector<std::string> files;
  bool toSystemLog = false;
  host::SystemLogConnection systemLog;
  std::string context;  // the user, terminal and menu directory fields of every line
  bool contextTaken = false;
  std::string directory;  // the working directory when the log was opened
  bool sessionStarted = false;
  bool sessionEnded = false;
  timespec sessionStart{};
};

ActivityLog& Log() {
  static ActivityLog log;
  return log;
}

std::string UserName() {
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_name != nullptr) return user->pw_name;
  return std::to_string(getuid());
}

// Tries the three standard streams in turn, so the terminal is still found when some of them are
// redirected.
std::string TerminalName() {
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
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Opened for each line: no descriptor is held open across the programs the menu runs, and a
// file the log rotation moved away is made again.
std::string AppendToFile(const std::string& path, const std::string& text) {
  // O_APPEND puts each write at the current end of the file, even when several processes log to
  // it. O_NONBLOCK makes a named pipe without a reader fail at once instead of holding up the
  // menu.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0640);
  if (fd < 0) return std::strerror(errno);
  const bool written = host::WriteAll(fd, text);
  // Kept before close, which may change errno.
  const int error = errno;
  close(fd);
  return written ? std::string() : std::strerror(error);
}

// Whole seconds, rounded down: from 10.9 to 12.1 the difference of 2 loses 1 for the smaller
// nanosecond part, giving 1. The monotonic clock keeps a change of the system's time out of the
// length.
long SecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec - start.tv_sec - (now.tv_nsec < start.tv_nsec ? 1 : 0));
}

}  // namespace

std::string LogFieldIfAny(std::string_view name, std::string_view value) {
  return value.empty() ? std::string() : LogField(name, value);
}

// A first pass decides whether quotes are needed, a second escapes. An empty value is quoted too,
// as name="". A backslash alone does not call for quotes, so C:\WP stays as it is, but C:\MY WP
// becomes "C:\\MY WP".
std::string LogField(std::string_view name, std::string_view value) {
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

std::vector<LogTargetProblem> OpenActivityLog(const std::vector<std::string>& targets,
                                              const std::string& syslogSocket) {
  ActivityLog& log = Log();
  // Closed before the state is replaced, since the new state knows nothing of the old connection.
  host::CloseSystemLog(log.systemLog);
  log = ActivityLog{};
  std::vector<LogTargetProblem> problems;
  for (const std::string& target : targets) {
    if (target == host::kSyslogTarget) {
      log.toSystemLog = true;
      log.systemLog.socketPath = syslogSocket;
      if (std::string why = host::ConnectSystemLog(log.systemLog); !why.empty()) problems.push_back({target, why});
      continue;
    }
    // Listed before it is tried, so that a file that fails now is still tried at each line.
    // Appending an empty text makes the file if need be and adds nothing to it.
    log.files.push_back(target);
    if (std::string why = AppendToFile(target, ""); !why.empty()) problems.push_back({target, why});
  }
  // Taken now although the context is built at the first line, so that a change of directory in
  // between does not show in the log.
  if (ActivityLogOn()) log.directory = WorkingDirectory();
  return problems;
}

bool ActivityLogOn() { return Log().toSystemLog || !Log().files.empty(); }

std::vector<LogTargetProblem> CheckLogTargets(const std::vector<std::string>& targets,
                                              const std::string& syslogSocket) {
  std::vector<LogTargetProblem> problems;
  for (const std::string& target : targets) {
    if (target == host::kSyslogTarget) {
      host::SystemLogConnection connection{syslogSocket};
      if (std::string why = host::ConnectSystemLog(connection); !why.empty()) problems.push_back({target, why});
      host::CloseSystemLog(connection);
      continue;
    }
    // access judges by the real user and group ids, not the effective ones; CheckLogTargetsAs
    // therefore has to change the real ids in its child.
    if (access(target.c_str(), F_OK) == 0) {
      if (access(target.c_str(), W_OK) != 0) problems.push_back({target, std::strerror(errno)});
      continue;
    }
    const size_t slash = target.rfind('/');
    // For /var/log/menu.log this is /var/log; for /menu.log it is the root itself. Making a file
    // needs both write and search permission there.
    const std::string directory = slash == 0 ? "/" : target.substr(0, slash);
    if (access(directory.c_str(), W_OK | X_OK) != 0) {
      problems.push_back(
          {target, "it does not exist and cannot be made in " + directory + ": " + std::strerror(errno)});
    }
  }
  return problems;
}

std::vector<LogTargetProblem> CheckLogTargetsAs(const host::Account& account, const std::vector<std::string>& targets,
                                                const std::string& syslogSocket) {
  const std::vector<unsigned> ids = host::GroupIdsOf(account);
  const std::vector<gid_t> groups(ids.begin(), ids.end());
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return {{"log", std::string("cannot be checked: ") + std::strerror(errno)}};
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    // The order matters: once setuid has given up root, the groups and the group id could no
    // longer be set. Changing ids in a child leaves the caller's own identity alone.
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(static_cast<gid_t>(account.gid)) != 0 ||
        setuid(static_cast<uid_t>(account.uid)) != 0) {
      _exit(1);
    }
    std::string lines;
    for (const LogTargetProblem& problem : CheckLogTargets(targets, syslogSocket)) {
      lines += problem.target + '\t' + problem.reason + '\n';
    }
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(host::WriteAll(answer[1], lines) ? 0 : 1);
  }
  // The parent's copy of the write end must go, or the read below would never see the end of the
  // data. Reading comes before waitpid because a child with more to say than the pipe holds would
  // block while the parent waited for it.
  close(answer[1]);
  std::string lines;
  char buffer[4096];
  for (ssize_t count; (count = read(answer[0], buffer, sizeof buffer)) != 0;) {
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    lines.append(buffer, static_cast<size_t>(count));
  }
  close(answer[0]);
  int status = 0;
  // Covers a failed fork, a child that was killed, and one that could not take on the identity or
  // send its answer. Whatever was read is then dropped, so a partial list is not taken for a full
  // one.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {{"log", "cannot be checked as " + account.name}};
  }
  std::vector<LogTargetProblem> problems;
  // Undoes the child's format, one target, a tab and the reason per line. No problems means no
  // bytes, and so an empty list.
  for (size_t start = 0; start < lines.size();) {
    const size_t end = lines.find('\n', start);
    const std::string line = lines.substr(start, end - start);
    const size_t tab = line.find('\t');
    problems.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
    start = end == std::string::npos ? lines.size() : end + 1;
  }
  return problems;
}

std::string LogProblemsText(std::string_view program, const std::vector<LogTargetProblem>& problems) {
  std::string text;
  for (const LogTargetProblem& problem : problems) {
    text += std::string(program) + ": the log " + problem.target + " cannot be written: " + problem.reason + "\n";
  }
  return text;
}

void LogActivity(std::string_view event, const std::string& fields) {
  ActivityLog& log = Log();
  if (!ActivityLogOn()) return;
  if (!log.contextTaken) {
    // Taken at the first line, not at the start: the name is a lookup in the user database.
    log.context = LogField("user", UserName()) + LogField("tty", TerminalName()) + LogField("dir", log.directory);
    log.contextTaken = true;
  }
  // For example: start user="guest" would not occur, as a plain name goes unquoted: start
  // user=guest tty=/dev/pts/3 dir=/home/guest, then the event's own fields. Only the lines for
  // files get the time and process id put before them here.
  const std::string line = std::string(event) + log.context + fields;
  // A line that does not get through has nobody to tell at this point: the start said so.
  if (log.toSystemLog) (void)host::SendToSystemLog(log.systemLog, line);
  if (log.files.empty()) return;
  const std::string stamped = LocalTimeStamp() + " veldorin[" + std::to_string(getpid()) + "]: " + line + "\n";
  for (const std::string& file : log.files) (void)AppendToFile(file, stamped);
}

void LogSessionStart(const std::string& fields) {
  ActivityLog& log = Log();
  // Recorded even when the log is off; LogActivity decides whether a line goes out.
  log.sessionStarted = true;
  log.sessionEnded = false;
  clock_gettime(CLOCK_MONOTONIC, &log.sessionStart);
  LogActivity("start", fields);
}

void LogSessionEnd(std::string_view reason, const std::string& fields) {
  ActivityLog& log = Log();
  // Several ways of ending may each call this: the first one gives the reason, and later calls do
  // nothing until another session starts.
  if (!log.sessionStarted || log.sessionEnded) return;
  log.sessionEnded = true;
  LogActivity("end", LogField("reason", reason) + fields +
                         LogField("length", std::to_string(SecondsSince(log.sessionStart)) + "s"));
}
