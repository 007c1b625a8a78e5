// One directory as two hosts on a file server see it: an sshd of its own on the loopback
// address serves it, and sshfs mounts it twice. Each mount keeps its own caches, inode numbers
// and locks, as another host's client would; a program started through SecondHost() runs in
// its own hostname and PID namespace, so that to the save lock it is another host as well.
// Needs /dev/fuse, sshd, sshfs and ssh-keygen; says why when it cannot be set up.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// The sshfs options that the manual page names for a change to show on another host's screen
// within 2 s.
std::vector<std::string> ManualPageSshfsOptions();

class TwoMounts {
 public:
  explicit TwoMounts(const std::vector<std::string>& sshfsOptions = ManualPageSshfsOptions());
  // Unmounts both, stops the sshd and removes everything.
  ~TwoMounts();
  TwoMounts(const TwoMounts&) = delete;
  TwoMounts& operator=(const TwoMounts&) = delete;

  bool Ready() const { return ready_; }
  // Why the mounts could not be made ("" when they were).
  const std::string& WhyNot() const { return whyNot_; }

  // The directory itself, as the file server holds it, and its two mounts.
  const std::filesystem::path& Served() const { return served_; }
  const std::filesystem::path& First() const { return first_; }
  const std::filesystem::path& Second() const { return second_; }

  // A file of the directory as the file server holds it: written whole, read whole ("" when
  // it cannot be read).
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

  // The words that start `program` on the second host: its own hostname and PID namespace.
  static std::vector<std::string> SecondHost(const std::string& program);

 private:
  bool Start(const std::vector<std::string>& sshfsOptions);
  bool Fail(const std::string& why);

  std::filesystem::path root_, served_, first_, second_, state_;
  std::vector<std::filesystem::path> mounted_;
  pid_t sshd_ = -1;
  bool ready_ = false;
  std::string whyNot_;
};

// The process that runs in the second host's namespace under `launcher` (the PID a terminal
// session gives for a program started through SecondHost()): its first child; the launcher
// itself otherwise.
pid_t ProgramUnder(pid_t launcher);

}  // namespace e2e
