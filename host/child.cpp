// Starting and waiting for child programs, the running program's directory and the
// environment. posix_spawn keeps the start safe: nothing runs between fork and exec.
#include "host/child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "basics/ascii.h"
#include "host/signals.h"

// Runs other programs and looks up facts about the running one. StartProcess passes its words to
// Spawn, which gathers arguments, signal settings and redirections for one posix_spawn call. The
// process id it gives belongs in WaitForProcess, which loops on waitpid until the child has exited
// or been killed, with KeyboardSignalsIgnored alive throughout. ReplaceWithShellCommand makes no
// child: it execs over the caller.
extern char** environ;

KeyboardSignalsIgnored::KeyboardSignalsIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Each old disposition lands at its signal's index in saved_, where the destructor looks for it.
  // Objects may nest, as when RunChild holds one around WaitForProcess: the inner one saves
  // SIG_IGN and puts that back.
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &ignore, &saved_[i]);
}

KeyboardSignalsIgnored::~KeyboardSignalsIgnored() {
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
}

namespace {

int Spawn(pid_t& process, const std::vector<std::string>& argv, const std::string& workingDirectory,
          const ChildStreams& streams) {
  std::vector<char*> arguments;
  // The pointers borrow the strings of argv, which must stay unchanged until posix_spawn returns.
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  // Ignored signals stay ignored across exec, so a child started while KeyboardSignalsIgnored is
  // alive would be deaf to Ctrl-C without this reset. Both sets count only through the flags
  // below.
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (streams.standardInput >= 0) posix_spawn_file_actions_adddup2(&actions, streams.standardInput, 0);
  if (streams.silentOutput) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // File actions run in the order added: fd 1 must already be /dev/null when it is copied to 2.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

  const int failure = posix_spawn(&process, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failure;
}

}  // namespace

pid_t StartProcess(const std::vector<std::string>& argv, const std::string& workingDirectory,
                   const ChildStreams& streams, int* startError) {
  if (argv.empty() || argv[0].empty()) {
    if (startError != nullptr) *startError = ENOENT;
    return -1;
  }
  pid_t process = -1;
  int failure = Spawn(process, argv, workingDirectory, streams);
  // For {"/x/run", "a"} the second try is {"/bin/sh", "/x/run", "a"}: the shell reads the file as
  // its script, and "a" becomes $1.
  if (failure == ENOEXEC) {
    std::vector<std::string> byShell{"/bin/sh"};
    byShell.insert(byShell.end(), argv.begin(), argv.end());
    failure = Spawn(process, byShell, workingDirectory, streams);
  }
  if (startError != nullptr) *startError = failure;
  return failure == 0 ? process : -1;
}

int WaitForProcess(pid_t process, int* endingSignal) {
  const KeyboardSignalsIgnored ignored;
  if (endingSignal != nullptr) *endingSignal = 0;
  bool passedOn = false;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(process, &status, WUNTRACED);
    if (ended < 0) {
      if (errno != EINTR) return -1;
      // A signal handler that interrupts waitpid brings the loop here. The wait goes on after the
      // request is passed to the child, and passedOn keeps later interruptions from sending it
      // again.
      if (TerminationSignal() != 0 && !passedOn) {
        kill(process, TerminationSignal());
        passedOn = true;
      }
      continue;
    }
    // DOS has no job control: a stopped child would leave the menu waiting for ever.
    if (WIFSTOPPED(status)) {
      kill(process, SIGCONT);
      continue;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
      if (endingSignal != nullptr) *endingSignal = WTERMSIG(status);
      // A child killed by SIGKILL (9) gives 137, as does one that exits with 137; only
      // endingSignal tells them apart.
      return 128 + WTERMSIG(status);
    }
  }
}

int ReplaceWithShellCommand(const std::vector<std::string>& shellWords) {
  std::vector<char*> argv{const_cast<char*>("sh"), const_cast<char*>("-c")};
  for (const std::string& word : shellWords) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execv("/bin/sh", argv.data());
  return errno;
}

std::string ExecutableDirectory() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  // readlink adds no terminating NUL, so the string is built from the length.
  const std::string executable(path, static_cast<size_t>(length));
  const size_t slash = executable.rfind('/');
  if (slash == std::string::npos) return "";
  // "/opt/x/menu" gives "/opt/x"; "/menu" gives "/", where the plain substring would be empty.
  return slash == 0 ? "/" : executable.substr(0, slash);
}

std::string EnvironmentVariable(const std::string& name) {
  if (const char* exact = getenv(name.c_str())) return exact;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const size_t equals = variable.find('=');
    // The first match in environ's order wins. Only the first '=' splits, so "Opt=a=b" gives "a=b"
    // for OPT.
    if (equals != std::string_view::npos && SameIgnoringAsciiCase(variable.substr(0, equals), name)) {
      return std::string(variable.substr(equals + 1));
    }
  }
  return "";
}
