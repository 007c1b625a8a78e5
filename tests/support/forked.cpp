// Runs part of a test in a child process (see forked.h).
#include "tests/support/forked.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int RunForked(const std::function<int()>& body, bool unprivileged) { return RunForkedWithin(body, unprivileged, 0); }

int RunForkedWithin(const std::function<int()>& body, bool unprivileged, int seconds) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int result = 250;
    if (unprivileged && geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(251);
    }
    try {
      result = body();
    } catch (...) {
      result = 252;
    }
    _exit(result);
  }
  int status = 0;
  if (seconds > 0) {
    // Polled rather than timed by a signal, so that the test process's handlers stay as they are.
    constexpr long kPollMicroseconds = 10000;
    long waited = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0) {
      if (waited >= seconds * 1000000L) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return kForkedTimedOut;
      }
      usleep(kPollMicroseconds);
      waited += kPollMicroseconds;
    }
    if (ended != pid) return -1;
  } else if (waitpid(pid, &status, 0) != pid) {
    return -1;
  }
  if (!WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
