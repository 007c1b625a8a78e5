// The activity log's targets: the system log through a datagram socket of the test's own, files,
// several at once; a target that cannot be written is said at once and the others still get
// every line; a run's start line and one end line at most; and the check of the targets that
// writes nothing.
#include "hostfs/activity_log.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// A system log of the test's own: a bound datagram socket whose lines the test reads.
class TestSystemLog {
 public:
  explicit TestSystemLog(std::string path) : path_(std::move(path)) { Bind(); }
  ~TestSystemLog() { Close(); }
  TestSystemLog(const TestSystemLog&) = delete;
  TestSystemLog& operator=(const TestSystemLog&) = delete;

  void Bind() {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    unlink(path_.c_str());
    EXPECT_EQ(bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    unlink(path_.c_str());
  }
  // The lines that have arrived, one datagram each.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    char buffer[4096];
    for (ssize_t count; (count = recv(fd_, buffer, sizeof buffer, 0)) > 0;)
      lines.emplace_back(buffer, static_cast<size_t>(count));
    return lines;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

class ActivityLogTargets : public ::testing::Test {
 protected:
  ~ActivityLogTargets() override { OpenActivityLog({}); }
  TempDir directory;
};

TEST_F(ActivityLogTargets, EveryLineGoesToEachTargetAndOneThatCannotBeWrittenIsSaid) {
  TestSystemLog systemLog(directory.PathOf("log.sock"));
  directory.MakeDirectory("a-directory.log");
  const std::string file = directory.PathOf("veldorin.log");
  const std::vector<LogTargetProblem> problems = OpenActivityLog(
      {"syslog", file, directory.PathOf("a-directory.log"), directory.PathOf("missing/x.log")}, systemLog.Path());
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].target, directory.PathOf("a-directory.log"));
  EXPECT_EQ(problems[0].reason, "Is a directory");
  EXPECT_EQ(problems[1].target, directory.PathOf("missing/x.log"));
  EXPECT_EQ(LogProblemsText("veldorin", problems), "veldorin: the log " + problems[0].target +
                                                       " cannot be written: Is a directory\n"
                                                       "veldorin: the log " +
                                                       problems[1].target +
                                                       " cannot be written: No such file or directory\n");

  LogActivity("launch", LogField("letter", "A"));
  const std::vector<std::string> lines = systemLog.Lines();
  ASSERT_EQ(lines.size(), 1u);
  const std::string expectedStart = "<14>";
  EXPECT_TRUE(lines[0].starts_with(expectedStart)) << "facility user, priority info: " << lines[0];
  EXPECT_NE(lines[0].find(" veldorin[" + std::to_string(getpid()) + "]: launch user="), std::string::npos) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" letter=A")) << lines[0];
  const std::string written = directory.Read("veldorin.log");
  EXPECT_NE(written.find("]: launch user="), std::string::npos) << written;
  EXPECT_TRUE(written.ends_with(" letter=A\n")) << written;
}

// A system log that is not there at the start is said, and reached once it listens; one that
// went away and came back is reached again.
TEST_F(ActivityLogTargets, TheSystemLogIsTriedAgainAtEachLine) {
  const std::string socketPath = directory.PathOf("log.sock");
  const std::vector<LogTargetProblem> problems = OpenActivityLog({"syslog"}, socketPath);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].target, "syslog");
  EXPECT_NE(problems[0].reason.find("its socket " + socketPath + " cannot be connected"), std::string::npos)
      << problems[0].reason;
  LogActivity("lost");
  TestSystemLog systemLog(socketPath);
  LogActivity("first");
  systemLog.Close();
  systemLog.Bind();
  LogActivity("second");
  const std::vector<std::string> lines = systemLog.Lines();
  ASSERT_EQ(lines.size(), 1u) << "the line sent before the restart went to the old socket";
  EXPECT_NE(lines[0].find("]: second user="), std::string::npos) << lines[0];
}

// A run logs "start" and at most one "end", with the reason and the run's length.
TEST_F(ActivityLogTargets, ARunHasAStartLineAndOneEndLine) {
  const std::string file = directory.PathOf("veldorin.log");
  OpenActivityLog({file});
  LogSessionEnd("F10");
  EXPECT_EQ(directory.Read("veldorin.log"), "") << "no end without a start";
  LogSessionStart(LogField("how", "sshd"));
  LogSessionEnd("signal", LogField("signal", "SIGTERM"));
  LogSessionEnd("F10");
  const std::string log = directory.Read("veldorin.log");
  EXPECT_NE(log.find("]: start user="), std::string::npos) << log;
  EXPECT_NE(log.find(" how=sshd\n"), std::string::npos) << log;
  EXPECT_NE(log.find("]: end user="), std::string::npos) << log;
  EXPECT_NE(log.find(" reason=signal signal=SIGTERM length=0s\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("reason=F10"), std::string::npos) << "one end only:\n" << log;
}

// The check makes no file and sends no line.
TEST_F(ActivityLogTargets, TheCheckWritesNothing) {
  TestSystemLog systemLog(directory.PathOf("log.sock"));
  const std::string fresh = directory.PathOf("fresh.log");
  EXPECT_TRUE(CheckLogTargets({"syslog", fresh}, systemLog.Path()).empty());
  EXPECT_FALSE(directory.Exists("fresh.log"));
  EXPECT_TRUE(systemLog.Lines().empty());
  const std::vector<LogTargetProblem> problems =
      CheckLogTargets({directory.PathOf("missing/x.log"), "syslog"}, directory.PathOf("no.sock"));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].reason.find("cannot be made in " + directory.PathOf("missing")), std::string::npos);
  EXPECT_EQ(problems[1].target, "syslog");
}

// Root asks for another user: the check runs as that user, so a file only root may write is a
// problem for them.
TEST_F(ActivityLogTargets, RootChecksTheTargetsAsAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can take on another user";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' here";
  const std::optional<host::Account> account = host::AccountNamed("nobody");
  ASSERT_TRUE(account.has_value());
  chmod(directory.Path().c_str(), 0755);
  directory.Write("root-only.log", "");
  chmod(directory.PathOf("root-only.log").c_str(), 0600);
  directory.Write("everyone.log", "");
  chmod(directory.PathOf("everyone.log").c_str(), 0666);
  const std::vector<std::string> targets = {directory.PathOf("root-only.log"), directory.PathOf("everyone.log")};
  EXPECT_TRUE(CheckLogTargets(targets).empty()) << "root may write both";
  const std::vector<LogTargetProblem> problems = CheckLogTargetsAs(*account, targets);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].target, directory.PathOf("root-only.log"));
  EXPECT_EQ(problems[0].reason, "Permission denied");
}

}  // namespace
