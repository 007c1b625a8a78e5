// Which host and which process this program is, as the other programs that share a directory
// with it see it: the boot of the machine, the PID namespace, and a process told from a later
// one of the same number by its start time. Two programs are on one host when both the boot
// and the PID namespace are the same; only then can one ask whether the other still runs.
#pragma once

#include <string>

namespace host {

struct HostIdentity {
  std::string bootId;        // /proc/sys/kernel/random/boot_id; "" when it cannot be read
  std::string pidNamespace;  // the inode of /proc/self/ns/pid; "" when it cannot be read
  // /proc shows the processes of this PID namespace (a namespace without a /proc of its own
  // sees the parent's, where its PIDs name other processes).
  bool procIsOurs = false;
  long pid = 0;
  std::string startTime;  // this process's start, in clock ticks since boot
  std::string hostName;   // for people reading a lock file only
};

// This program's identity, read once (and again in a forked child).
const HostIdentity& ThisHost();

// Whether a program with that boot and PID namespace runs on this host and its processes can
// be asked after here.
bool OnThisHost(const std::string& bootId, const std::string& pidNamespace);

// The start time of process `pid` (field 22 of /proc/PID/stat), "" when no such process runs.
std::string ProcessStartTime(long pid);

// A short name of this host for file names: 8 hexadecimal digits made of the boot and the
// PID namespace.
std::string HostKey();

// A text of 32 hexadecimal digits that no other program will make.
std::string RandomNonce();

}  // namespace host
