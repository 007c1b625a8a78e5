// The abnormal ends, each in a process of its own whose standard input is a pseudo-terminal
// in raw mode, as the programs keep it: every signal that ends the process gives the line
// settings and the terminal's reset bytes back and ends with that signal's status; a request
// to end that no wait loop sees ends the process by itself; an uncaught exception does the
// same before its report; a terminal that takes no more output does not hold the end.
#include "host/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr std::string_view kResetBytes = "\x1b[0m\x1b[?25h\x1b[H\x1b[2J";
constexpr auto kBound = std::chrono::seconds(10);  // against hanging only

// How the child came to its end and what its terminal was left with.
struct ChildEnd {
  bool ended = false;  // within the bound
  bool signaled = false;
  int signal = 0;
  int code = 0;
  bool cooked = false;  // canonical input with echo, as a shell has it
  std::string output;   // what the child wrote to the terminal
  std::string errors;   // what it wrote to standard error
};

std::string ReadAvailable(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    pollfd watched{fd, POLLIN, 0};
    if (poll(&watched, 1, 0) <= 0 || (watched.revents & POLLIN) == 0) break;
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<size_t>(count));
  }
  return bytes;
}

size_t Occurrences(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct ChildPlan {
  // Before the handlers are installed (a signal ignored by whoever starts the program).
  std::function<void()> beforeInstall = [] {};
  bool offerRestore = true;  // the terminal offers its restore, as the presenter does
  // After the terminal is raw and the parent has been told: what the program is doing.
  std::function<void()> body = [] {
    for (;;) pause();
  };
  bool fillTerminalFirst = false;  // the terminal's output is full before the parent is told
  // What the parent does once the child is ready.
  std::function<void(pid_t)> act = [](pid_t) {};
};

ChildEnd RunChild(const ChildPlan& plan) {
  ChildEnd end;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return end;
  }
  int ready[2];
  int errors[2];
  if (pipe(ready) != 0 || pipe(errors) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return end;
  }
  const pid_t child = fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // the core-dumping signals leave no file behind
    dup2(slave, STDIN_FILENO);
    dup2(errors[1], STDERR_FILENO);
    close(master);
    close(ready[0]);
    close(errors[0]);
    plan.beforeInstall();
    termios cooked{};
    tcgetattr(STDIN_FILENO, &cooked);
    if (!InstallSignalHandlers()) _exit(120);
    if (plan.offerRestore) {
      SetTerminalRestore(STDIN_FILENO, &cooked, kResetBytes);
    } else {
      SetTerminalRestore(STDIN_FILENO, nullptr, "");
    }
    termios raw = cooked;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    if (plan.fillTerminalFirst) {
      const int flags = fcntl(STDIN_FILENO, F_GETFL);
      fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
      const std::string block(4096, 'x');
      while (write(STDIN_FILENO, block.data(), block.size()) > 0) {
      }
      fcntl(STDIN_FILENO, F_SETFL, flags);
    }
    const char byte = 'r';
    if (write(ready[1], &byte, 1) != 1) _exit(121);
    plan.body();
    _exit(122);
  }
  close(ready[1]);
  close(errors[1]);
  pollfd told{ready[0], POLLIN, 0};
  char byte = 0;
  const bool isReady = poll(&told, 1, 10000) == 1 && read(ready[0], &byte, 1) == 1;
  EXPECT_TRUE(isReady) << "the child did not get ready";
  if (isReady) plan.act(child);

  // Waits for the end; the terminal's output is read meanwhile unless it is to stay full.
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!plan.fillTerminalFirst) end.output += ReadAvailable(master);
    if (waitpid(child, &status, WNOHANG) == child) {
      end.ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!end.ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  if (!plan.fillTerminalFirst) end.output += ReadAvailable(master);
  end.signaled = WIFSIGNALED(status);
  end.signal = end.signaled ? WTERMSIG(status) : 0;
  end.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  termios settings{};
  end.cooked = tcgetattr(master, &settings) == 0 && (settings.c_lflag & ICANON) != 0 && (settings.c_lflag & ECHO) != 0;
  end.errors = ReadAvailable(errors[0]);
  close(ready[0]);
  close(errors[0]);
  close(master);
  close(slave);
  return end;
}

std::function<void(pid_t)> Send(int signalNumber) {
  return [signalNumber](pid_t child) { kill(child, signalNumber); };
}

TEST(AbnormalEnd, EverySignalThatEndsTheProcessGivesTheTerminalBackThenEndsByThatSignal) {
  const int signals[] = {SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,      SIGXFSZ,
                         SIGVTALRM, SIGPROF, SIGABRT, SIGPWR,  SIGRTMIN + 1, SIGRTMAX};
  for (const int signalNumber : signals) {
    ChildPlan plan;
    plan.act = Send(signalNumber);
    const ChildEnd end = RunChild(plan);
    const std::string name = std::string(strsignal(signalNumber)) + " (" + std::to_string(signalNumber) + ")";
    ASSERT_TRUE(end.ended) << name;
    EXPECT_TRUE(end.signaled && end.signal == signalNumber)
        << name << ": code " << end.code << ", signal " << end.signal;
    EXPECT_TRUE(end.cooked) << name << ": the terminal is left raw";
    EXPECT_EQ(Occurrences(end.output, kResetBytes), 1u) << name;
  }
}

TEST(AbnormalEnd, ARequestToEndThatNoWaitSeesEndsTheProcessWith128PlusTheSignal) {
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
    ChildPlan plan;  // the body never looks at the request: a blocked lock, a stuck device
    plan.act = Send(signalNumber);
    const ChildEnd end = RunChild(plan);
    ASSERT_TRUE(end.ended) << signalNumber;
    EXPECT_FALSE(end.signaled) << signalNumber;
    EXPECT_EQ(end.code, 128 + signalNumber);
    EXPECT_TRUE(end.cooked) << signalNumber;
    EXPECT_EQ(Occurrences(end.output, kResetBytes), 1u) << signalNumber;
  }
}

TEST(AbnormalEnd, ARequestToEndThatTheProgramSeesLetsItEndItself) {
  ChildPlan plan;
  plan.body = [] {
    while (TerminationSignal() == 0) pause();
    _exit(TerminationSignal() == SIGTERM ? 42 : 43);
  };
  plan.act = Send(SIGTERM);
  const ChildEnd end = RunChild(plan);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 42) << "the program's own end, not the deadline's";
  EXPECT_EQ(Occurrences(end.output, kResetBytes), 0u) << "the program gives the terminal back itself";
}

void ThrowAway() { throw std::runtime_error("a table too large for memory"); }
// Nothing catches on the way out of a function that may not throw.
void ThrowUncaught() noexcept { ThrowAway(); }

TEST(AbnormalEnd, AnUncaughtExceptionGivesTheTerminalBackBeforeItsReportAndAborts) {
  ChildPlan plan;
  plan.body = [] { ThrowUncaught(); };
  const ChildEnd end = RunChild(plan);
  ASSERT_TRUE(end.ended);
  EXPECT_TRUE(end.signaled && end.signal == SIGABRT) << "code " << end.code;
  EXPECT_TRUE(end.cooked);
  EXPECT_EQ(Occurrences(end.output, kResetBytes), 1u) << "once, not again for the abort";
  EXPECT_NE(end.errors.find("a table too large for memory"), std::string::npos) << end.errors;
}

TEST(AbnormalEnd, ATerminalThatTakesNoMoreOutputDoesNotHoldTheEnd) {
  for (const int signalNumber : {SIGQUIT, SIGTERM}) {
    ChildPlan plan;
    plan.fillTerminalFirst = true;
    plan.act = Send(signalNumber);
    const ChildEnd end = RunChild(plan);
    ASSERT_TRUE(end.ended) << signalNumber;
    EXPECT_TRUE(end.signaled ? end.signal == signalNumber : end.code == 128 + signalNumber) << signalNumber;
    EXPECT_TRUE(end.cooked) << signalNumber;
  }
}

TEST(AbnormalEnd, AWithdrawnRestoreLeavesTheTerminalAlone) {
  // While a child program has the terminal, its modes are the child's.
  ChildPlan plan;
  plan.offerRestore = false;
  plan.act = Send(SIGUSR1);
  const ChildEnd end = RunChild(plan);
  ASSERT_TRUE(end.ended);
  EXPECT_TRUE(end.signaled && end.signal == SIGUSR1);
  EXPECT_FALSE(end.cooked);
  EXPECT_EQ(Occurrences(end.output, kResetBytes), 0u);
}

TEST(AbnormalEnd, ARequestToEndWhileAChildHasTheTerminalWaitsForTheProgram) {
  ChildPlan plan;
  plan.offerRestore = false;  // withdrawn, as while a child program runs
  plan.body = [] {
    raise(SIGTERM);
    poll(nullptr, 0, 1500);  // longer than the deadline: the child program ends first
    _exit(TerminationSignal() == SIGTERM ? 42 : 43);
  };
  const ChildEnd end = RunChild(plan);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 42) << "the deadline did not end it";
}

TEST(AbnormalEnd, ASignalIgnoredByWhoeverStartedTheProgramStaysIgnored) {
  ChildPlan plan;
  plan.beforeInstall = [] {
    signal(SIGUSR1, SIG_IGN);
    signal(SIGHUP, SIG_IGN);  // as nohup leaves it
  };
  plan.act = [](pid_t child) {
    kill(child, SIGUSR1);
    kill(child, SIGHUP);
    kill(child, SIGTERM);
  };
  const ChildEnd end = RunChild(plan);
  ASSERT_TRUE(end.ended);
  EXPECT_FALSE(end.signaled) << "ended by signal " << end.signal;
  EXPECT_EQ(end.code, 128 + SIGTERM);
}

}  // namespace
