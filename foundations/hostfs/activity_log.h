// The log of what the menu's users do: every launch, every change saved and every refusal of a
// locked menu, one line each, naming the user, the terminal and the menu's directory. It goes to
// syslog (ident "veldorin", facility user), where journald and rsyslog keep it, or to a file of
// its own; it is off unless the settings ask for it.
#pragma once

#include <string>
#include <string_view>

// "" (off), "syslog", or the host path of a file the lines are appended to. The user and the
// terminal are taken now, the menu's directory is the working directory of this moment.
void OpenActivityLog(const std::string& target);
bool ActivityLogOn();

// One event: its name and its fields, already as `name=value` words (see LogField).
void LogActivity(std::string_view event, const std::string& fields = "");
// ` name=value`, the value quoted when it holds a blank, a quote or a byte outside printable
// ASCII (those as \xNN; a quote and a backslash inside quotes with a backslash before them),
// so that no field can break the line or pose as another. DOS paths stay readable: C:\WP\WP.
std::string LogField(std::string_view name, std::string_view value);
// ` name.was=before name=after` when the two differ, "" when they are the same.
std::string LogChange(std::string_view name, std::string_view before, std::string_view after);
