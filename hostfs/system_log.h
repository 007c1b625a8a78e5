// The system log's socket, spoken to directly (RFC 3164 lines, as the C library's syslog
// writes them) so that the program knows whether a line got through, and so that its path can
// be another than /dev/log (the tests bind their own).
#pragma once

#include <string>

namespace host {

struct SystemLogConnection {
  std::string socketPath;
  int fd = -1;
  bool stream = false;  // a system log that listens on a stream socket: lines end with a NUL
};

// Connects to the socket; "" when that worked, else why not.
std::string ConnectSystemLog(SystemLogConnection& connection);
// Sends one line with facility user, priority info and ident "veldorin[pid]"; connects again
// once when the log went away meanwhile. "" when the line got through, else why not.
std::string SendToSystemLog(SystemLogConnection& connection, const std::string& line);
void CloseSystemLog(SystemLogConnection& connection);

}  // namespace host
