// What the kernel says about a process that the benchmark watches: CPU time, context switches
// resident and proportional memory and write calls from /proc, and the children it has started.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace bench {

struct ProcessStats {
  uint64_t cpuNanoseconds = 0;  // time on a CPU, every thread summed (schedstat)
  uint64_t voluntarySwitches = 0;
  uint64_t involuntarySwitches = 0;
  uint64_t residentKb = 0;      // VmRSS
  uint64_t peakResidentKb = 0;  // VmHWM
  uint64_t proportionalKb = 0;  // Pss: shared pages divided among the processes that map them
  uint64_t writeCalls = 0;      // write system calls so far (syscw of /proc/PID/io)
};

// nullopt when the process is gone.
std::optional<ProcessStats> ReadProcessStats(pid_t pid);

// A child of `parent` whose command name is `name`; nullopt when there is none.
std::optional<pid_t> FindChild(pid_t parent, const std::string& name);

}  // namespace bench
