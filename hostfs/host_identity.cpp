// Which host and which process this program is (see host_identity.h).
#include "hostfs/host_identity.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "hostfs/text_hash.h"

namespace host {
namespace {

// The first line of a small file under /proc, without its line end; "" when it cannot be read.
std::string FirstLineOf(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char buffer[512];
  ssize_t n = 0;
  do {
    n = read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  close(fd);
  if (n <= 0) return "";
  std::string line(buffer, static_cast<size_t>(n));
  const size_t end = line.find('\n');
  if (end != std::string::npos) line.resize(end);
  return line;
}

// Field 22 of a /proc/PID/stat line. The second field, the command, is in parentheses and may
// hold blanks and parentheses itself: the count starts after the last ')'.
std::string StartTimeOfStatLine(const std::string& line) {
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return "";
  size_t at = close + 1;
  for (int field = 3; field <= 22; ++field) {
    while (at < line.size() && line[at] == ' ') ++at;
    const size_t end = line.find(' ', at);
    if (field == 22) return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) return "";
    at = end;
  }
  return "";
}

HostIdentity ReadIdentity() {
  HostIdentity identity;
  identity.bootId = FirstLineOf("/proc/sys/kernel/random/boot_id");
  struct stat ns {};
  if (stat("/proc/self/ns/pid", &ns) == 0) identity.pidNamespace = std::to_string(ns.st_ino);
  identity.pid = getpid();
  char self[32] = {};
  const ssize_t length = readlink("/proc/self", self, sizeof self - 1);
  identity.procIsOurs = length > 0 && std::strtol(self, nullptr, 10) == identity.pid;
  identity.startTime = StartTimeOfStatLine(FirstLineOf("/proc/self/stat"));
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) == 0) identity.hostName = name;
  return identity;
}

}  // namespace

const HostIdentity& ThisHost() {
  static HostIdentity identity = ReadIdentity();
  // A forked child is another process: its own number and start time.
  if (identity.pid != getpid()) identity = ReadIdentity();
  return identity;
}

bool OnThisHost(const std::string& bootId, const std::string& pidNamespace) {
  const HostIdentity& self = ThisHost();
  return self.procIsOurs && !self.bootId.empty() && !self.pidNamespace.empty() && bootId == self.bootId &&
         pidNamespace == self.pidNamespace;
}

std::string ProcessStartTime(long pid) {
  if (pid <= 0) return "";
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  return StartTimeOfStatLine(FirstLineOf(path.c_str()));
}

std::string HostKey() {
  const HostIdentity& self = ThisHost();
  return HexDigits(HashOfBytes(self.bootId + "/" + self.pidNamespace), 8);
}

std::string RandomNonce() {
  uint64_t words[2] = {};
  char* bytes = reinterpret_cast<char*>(words);
  size_t got = 0;
  while (got < sizeof words) {
    const ssize_t n = getrandom(bytes + got, sizeof words - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < sizeof words) {
    // No random source: this process and this moment are unique enough on their own.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    words[0] ^= HashOfBytes(ThisHost().bootId + ThisHost().startTime) ^ static_cast<uint64_t>(getpid());
    words[1] ^= static_cast<uint64_t>(now.tv_sec) * 1000000007ull ^ static_cast<uint64_t>(now.tv_nsec);
  }
  return HexDigits(words[0], 16) + HexDigits(words[1], 16);
}

}  // namespace host
