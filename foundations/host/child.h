// Child processes on Linux: starting one as a fresh program would start (default signal
// dispositions, an empty signal mask) and waiting for it as DOS waits, with no job control.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// How a started process gets its standard input and output.
struct ChildStreams {
  int standardInput = -1;      // a descriptor to become its fd 0, or -1 to inherit ours
  bool silentOutput = false;   // fd 1 and 2 to /dev/null (a printer command must not draw)
};

// Starts argv[0] (a host path; PATH is not searched) in `workingDirectory` ("" keeps ours).
// Gives the process id, or -1 when it could not be started.
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& workingDirectory,
                   const ChildStreams& streams);

// Waits for the process to end: SIGINT, SIGQUIT and SIGTSTP are ignored meanwhile, a child
// that stops is continued, and a request to end this program is passed on to the child.
// Gives its exit status (128 + the signal when a signal ended it).
int WaitForProcess(pid_t process);

// The process ends; no signal handling (for a printer command at the end of the program).
void ReapProcess(pid_t process);

// Directory of the running executable, from /proc/self/exe ("" when unknown).
std::string ExecutableDirectory();

// An environment variable: the exact name first, then the name compared case-insensitively.
std::string EnvironmentVariable(const std::string& name);
