// Child processes on Linux: starting one as a fresh program would start (default signal
// dispositions, an empty signal mask) and waiting for it as DOS waits, with no job control.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <string>
#include <vector>

// How a started process gets its standard input and output.
struct ChildStreams {
  int standardInput = -1;     // a descriptor to become its fd 0, or -1 to inherit ours
  bool silentOutput = false;  // fd 1 and 2 to /dev/null (a printer command must not draw)
};

// SIGINT, SIGQUIT and SIGTSTP ignored for the lifetime of the object, then as they were: while
// a child has the terminal, the keys that send them are the child's, never this program's.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored();
  ~KeyboardSignalsIgnored();
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGQUIT, SIGTSTP};
  std::array<struct sigaction, 3> saved_{};
};

// Starts argv[0] (a host path; PATH is not searched) in `workingDirectory` ("" keeps ours).
// A file the kernel does not know how to run (ENOEXEC: no "#!" line, not a binary) is run by
// /bin/sh, as POSIX shells do. Gives the process id, or -1 when it could not be started, with
// the host's reason (errno) in `startError` when given.
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& workingDirectory,
                   const ChildStreams& streams, int* startError = nullptr);

// Waits for the process to end: SIGINT, SIGQUIT and SIGTSTP are ignored meanwhile, a child
// that stops is continued, and a request to end this program is passed on to the child.
// Gives its exit status (128 + the signal when a signal ended it, and that signal in
// `endingSignal` when given; 0 there when it exited).
int WaitForProcess(pid_t process, int* endingSignal = nullptr);

// Puts `/bin/sh -c` with the given words (the command, then its $0 and arguments) in this
// process's place, standard streams and all, so that the command's exit status is ours.
// Returns only when /bin/sh could not be run, giving the host's reason (errno).
int ReplaceWithShellCommand(const std::vector<std::string>& shellWords);

// Directory of the running executable, from /proc/self/exe ("" when unknown).
std::string ExecutableDirectory();

// An environment variable: the exact name first, then the name compared case-insensitively.
std::string EnvironmentVariable(const std::string& name);
