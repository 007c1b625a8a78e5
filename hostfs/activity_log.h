// The log of what the menu's users do: when a run of the menu starts and ends, every launch,
// every change saved and every refusal of a locked menu, one line each, naming the user, the
// terminal and the menu's directory. It goes to any number of targets: syslog (ident
// "veldorin", facility user), where journald and rsyslog keep it, and files of its own; it is
// off unless the settings ask for it. A target that cannot be written is said at the start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hostfs/user_account.h"

// The datagram socket of the system log, unless a program of this build names another.
inline constexpr const char* kSystemLogSocket = "/dev/log";

struct LogTargetProblem {
  std::string target;  // "syslog" or the file
  std::string reason;  // what failed, in a few words
};

// Opens the log on its targets (none: off): "syslog", through the socket `syslogSocket`, and
// host paths of files the lines are appended to. Each target is tried at once: those that
// cannot be written are given back, and are tried again at each line. The user, the terminal
// and the menu's directory (the working directory of this moment) are taken at the first line.
std::vector<LogTargetProblem> OpenActivityLog(const std::vector<std::string>& targets,
                                              const std::string& syslogSocket = kSystemLogSocket);
bool ActivityLogOn();
// The targets that the user running the program could not write, as OpenActivityLog would
// find them, but without making a file or sending a line: for a check.
std::vector<LogTargetProblem> CheckLogTargets(const std::vector<std::string>& targets,
                                              const std::string& syslogSocket = kSystemLogSocket);
// The same for another user, as root asks: checked by a child process that takes on that
// user's identity and groups. A problem of its own when it cannot.
std::vector<LogTargetProblem> CheckLogTargetsAs(const host::Account& account, const std::vector<std::string>& targets,
                                                const std::string& syslogSocket = kSystemLogSocket);
// "veldorin: the log TARGET cannot be written: REASON", one line each.
std::string LogProblemsText(std::string_view program, const std::vector<LogTargetProblem>& problems);

// One event: its name and its fields, already as `name=value` words (see LogField).
void LogActivity(std::string_view event, const std::string& fields = "");

// A run of the menu: "start" and its fields now, and from then on one "end" line at most,
// with the reason (F10, signal, hangup, idle, error, refused), its fields and the run's length.
void LogSessionStart(const std::string& fields);
void LogSessionEnd(std::string_view reason, const std::string& fields = "");

// ` name=value`, the value quoted when it holds a blank, a quote or a byte outside printable
// ASCII (those as \xNN; a quote and a backslash inside quotes with a backslash before them),
// so that no field can break the line or pose as another. DOS paths stay readable: C:\WP\WP.
std::string LogField(std::string_view name, std::string_view value);
// LogField, or "" when `value` is empty: for a field that only some lines have.
std::string LogFieldIfAny(std::string_view name, std::string_view value);
// ` name.was=before name=after` when the two differ, "" when they are the same.
std::string LogChange(std::string_view name, std::string_view before, std::string_view after);
