// Save lock files as other programs leave them in a directory: of a process of this host, of
// one that has ended, of another host.
#pragma once

#include <unistd.h>

#include <string>

#include "hostfs/host_identity.h"
#include "hostfs/save_lock.h"

// The text of a lock file held by `pid` (with `startTime`) on the host with that boot and PID
// namespace.
inline std::string LockFileHeldBy(const std::string& bootId, const std::string& pidNamespace, long pid,
                                  const std::string& startTime, const std::string& nonce = "0123456789abcdef") {
  return "veldorin save lock\nnonce=" + nonce + "\nboot=" + bootId + "\npidns=" + pidNamespace +
         "\npid=" + std::to_string(pid) + "\nstart=" + startTime + "\nhost=elsewhere\n";
}

// Held by a process of this host that runs: the test's parent.
inline std::string LockOfARunningProcess() {
  const host::HostIdentity& self = host::ThisHost();
  return LockFileHeldBy(self.bootId, self.pidNamespace, getppid(), host::ProcessStartTime(getppid()));
}

// Held by a process of this host that has ended: its number is beyond any process's.
inline std::string LockOfAnEndedProcess() {
  const host::HostIdentity& self = host::ThisHost();
  return LockFileHeldBy(self.bootId, self.pidNamespace, 999999999, "12345");
}

// Held by a process of another host, whose processes cannot be asked after.
inline std::string LockOfAnotherHost(const std::string& nonce = "fedcba9876543210") {
  return LockFileHeldBy("another-boot", "4026531836", 1234, "5678", nonce);
}
