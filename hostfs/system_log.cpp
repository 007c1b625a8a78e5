// The system log's socket (see system_log.h).
#include "hostfs/system_log.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace host {
namespace {

constexpr int kUserInfo = (1 << 3) | 6;  // LOG_USER | LOG_INFO
// How long a line waits for a system log that takes nothing in (its queue full): a stuck
// logger must not freeze the menu.
constexpr int kMostWaitMs = 1000;

// "Mmm dd hh:mm:ss" in local time, the month in English whatever the locale, as syslogd reads it.
std::string Rfc3164Stamp() {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%s %2d %02d:%02d:%02d", kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec);
  return text;
}

int ConnectAs(const sockaddr_un& address, int type) {
  const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

}  // namespace

std::string ConnectSystemLog(SystemLogConnection& connection) {
  CloseSystemLog(connection);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (connection.socketPath.size() >= sizeof address.sun_path) return "the socket's path is too long";
  std::memcpy(address.sun_path, connection.socketPath.c_str(), connection.socketPath.size() + 1);
  connection.fd = ConnectAs(address, SOCK_DGRAM);
  connection.stream = false;
  if (connection.fd < 0 && errno == EPROTOTYPE) {
    connection.fd = ConnectAs(address, SOCK_STREAM);
    connection.stream = true;
  }
  if (connection.fd >= 0) return std::string();
  return "its socket " + connection.socketPath + " cannot be connected: " + std::strerror(errno);
}

std::string SendToSystemLog(SystemLogConnection& connection, const std::string& line) {
  std::string message =
      "<" + std::to_string(kUserInfo) + ">" + Rfc3164Stamp() + " veldorin[" + std::to_string(getpid()) + "]: " + line;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (connection.fd < 0) {
      if (std::string why = ConnectSystemLog(connection); !why.empty()) return why;
    }
    const std::string sent = connection.stream ? message + '\0' : message;
    ssize_t count;
    for (;;) {
      count = send(connection.fd, sent.data(), sent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (count >= 0 || errno == EINTR) {
        if (count >= 0) break;
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK) break;
      pollfd ready{connection.fd, POLLOUT, 0};
      if (poll(&ready, 1, kMostWaitMs) <= 0) return "the system log takes no more lines";
    }
    if (count == static_cast<ssize_t>(sent.size())) return std::string();
    CloseSystemLog(connection);  // the log went away (restarted, say): once more from the start
  }
  return "a line could not be sent to " + connection.socketPath;
}

void CloseSystemLog(SystemLogConnection& connection) {
  if (connection.fd >= 0) close(connection.fd);
  connection.fd = -1;
}

}  // namespace host
