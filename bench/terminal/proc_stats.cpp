// Reads /proc/PID/task/*/schedstat and status (and the process's smaps_rollup and io): per thread, so that a program
// with threads is counted whole, and in nanoseconds, since clock ticks are too coarse for a program at rest.
#include "bench/terminal/proc_stats.h"

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bench {
namespace {

// "Field: value" (status, smaps_rollup) or "field: value" (io).
uint64_t StatusField(const std::string& path, const std::string& field) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() && line[field.size()] == ':') {
      std::istringstream value(line.substr(field.size() + 1));
      uint64_t number = 0;
      value >> number;
      return number;
    }
  }
  return 0;
}

}  // namespace

std::optional<ProcessStats> ReadProcessStats(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  std::error_code error;
  std::filesystem::directory_iterator tasks(base + "/task", error);
  if (error) return std::nullopt;
  ProcessStats stats;
  for (const auto& task : tasks) {
    const std::string dir = task.path().string();
    std::ifstream schedstat(dir + "/schedstat");
    uint64_t onCpu = 0;
    if (schedstat >> onCpu) stats.cpuNanoseconds += onCpu;
    stats.voluntarySwitches += StatusField(dir + "/status", "voluntary_ctxt_switches");
    stats.involuntarySwitches += StatusField(dir + "/status", "nonvoluntary_ctxt_switches");
  }
  stats.residentKb = StatusField(base + "/status", "VmRSS");
  stats.peakResidentKb = StatusField(base + "/status", "VmHWM");
  stats.proportionalKb = StatusField(base + "/smaps_rollup", "Pss");
  stats.writeCalls = StatusField(base + "/io", "syscw");
  return stats;
}

std::optional<pid_t> FindChild(pid_t parent, const std::string& name) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return std::nullopt;
  std::optional<pid_t> found;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string text;
    std::getline(stat, text);
    // pid (comm) state ppid ...: comm may hold blanks and parentheses, so take the last ')'.
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string comm = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 1));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent && comm == name) {
      found = static_cast<pid_t>(pid);
      break;
    }
  }
  closedir(proc);
  return found;
}

}  // namespace bench
