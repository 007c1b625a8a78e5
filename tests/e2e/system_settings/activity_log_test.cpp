// The log of a front desk: several targets, one that the desk's user cannot write said on
// standard error before the menu is drawn and by --check (also when root asks for desk's view);
// a start line that says how the run began (sshd, login, other; the command of -c) and an end
// line that says how it ended (F10, a signal, a hang-up) and how long it ran; everything through
// the system log's socket of the tests' own.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/system_settings/system_settings_test.h"

namespace e2e {
namespace {

// Runs the menu program with its log going to a socket that the fixture owns, then searches the
// collected text for parts of the start and end lines. The fixture prepares a menu without
// entries, and each test writes its own system file before it starts a session, since the log
// setting comes from there. A session is left or killed and waited for before the log is taken, so
// that its end line can be in it. Fields that vary between runs, such as the terminal's number and
// the length, are left out of the expected text.
class FrontDeskLog : public SystemSettings {
 protected:
  void SetUp() override {
    ASSERT_TRUE(syslog.Bound());
    WriteRootsMenu(ArrayFile({}));
  }

  // A menu session of root's, started as `argv0` with `arguments`, left with F10.
  std::string RootRunLog(const std::string& argv0, std::vector<std::string> arguments,
                         const std::map<std::string, std::string>& environment = {}) {
    SessionOptions options = ProgramOptions(directory, argv0, std::move(arguments));
    // The system files of the tests that call this name no menu_directory, so the session starts
    // in the menu's own directory.
    options.workingDirectory = PathOf("menu");
    for (const auto& [name, value] : environment) options.setEnvironment[name] = value;
    TerminalSession session(options);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void; after a
    // failure the remaining steps still run.
    EXPECT_TRUE(session.Started()) << session.StartError();
    EXPECT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
    session.PressFunction(10);
    EXPECT_TRUE(session.WaitForExit().has_value());
    return syslog.Take();
  }

  TestSyslog syslog;
};

TEST_F(FrontDeskLog, ATargetTheDeskCannotWriteIsSaidAtTheStartAndTheOthersGetEveryLine) {
  if (const std::string why = WhyNoPrivateSystem(); !why.empty()) GTEST_SKIP() << why;
  const TestAccounts accounts(directory);
  const std::string rootsLog = PathOf("root-only.log");
  directory.Write("root-only.log", "");
  // With mode 0600 only the owner's permission bits are set, so desk is refused while root can
  // still write: the last check of this test needs that difference.
  chmod(rootsLog.c_str(), 0600);
  // The log line stands before the section, so it holds for root as well as for the desk.
  WriteSystemFile("menu_directory = " + PathOf("menu") + "\nlog = syslog, " + rootsLog +
                  "\n[group frontdesk]\nlock = yes\n");

  SessionOptions options = ProgramOptions(directory, kVeldorin);
  options.workingDirectory = accounts.Home(kDesk);
  options.setEnvironment["SSH_CONNECTION"] = "10.0.0.2 50000 10.0.0.1 22";
  options.privateSystem = accounts.As(kDesk);
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
  // The program's newline arrives as \r\n because the terminal is still in its ordinary output
  // mode at this point.
  const std::string said = "veldorin: the log " + rootsLog + " cannot be written: Permission denied\r\n";
  EXPECT_TRUE(session.Received().starts_with(said)) << "first, before the terminal is taken:\n" << session.Received();
  // The search starts at offset 1, just past the start of the copy found above, so any hit would
  // be a second one.
  EXPECT_EQ(session.Received().find(said, 1), std::string::npos) << "once";
  session.PressFunction(10);
  ASSERT_TRUE(session.WaitForExit().has_value());
  const std::string log = syslog.Take();
  EXPECT_NE(log.find("start user=desk tty=/dev/pts/"), std::string::npos) << log;
  // The newline after how=sshd is part of the expected text: it shows that no command field
  // follows in a menu session.
  EXPECT_NE(log.find(" dir=" + PathOf("menu") + " edition=bilingual term=xterm-256color how=sshd\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("end user=desk"), std::string::npos) << log;
  EXPECT_NE(log.find(" reason=F10 length="), std::string::npos) << log;
  EXPECT_EQ(directory.Read("root-only.log"), "") << "nothing could be written there";

  const PrivateSystem desk = accounts.As(kDesk);
  const Captured deskCheck = RunCaptured({kVeldorin, "--check"}, accounts.Home(kDesk), {}, &desk);
  EXPECT_EQ(deskCheck.exitCode, 1);
  EXPECT_NE(deskCheck.out.find(rootsLog + ": the log cannot be written: Permission denied"), std::string::npos)
      << deskCheck.out;
  const PrivateSystem root = accounts.AsRoot();
  // Root itself could write the file, so this message can only come from judging the access as
  // desk's.
  const Captured rootsView = RunCaptured({kVeldorin, "--check", "--user", "desk"}, directory.Path(), {}, &root);
  EXPECT_NE(rootsView.out.find(rootsLog + ": the log cannot be written: Permission denied"), std::string::npos)
      << rootsView.out;
  const Captured rootsOwn = RunCaptured({kVeldorin, "--check"}, directory.Path(), {}, &root);
  EXPECT_EQ(rootsOwn.out.find("cannot be written"), std::string::npos) << "root may write it\n" << rootsOwn.out;
}

TEST_F(FrontDeskLog, TheStartLineSaysHowTheRunBegan) {
  if (!Root()) GTEST_SKIP() << "a system file is trusted only when root owns it";
  WriteSystemFile("log = syslog\n");
  // As login and sshd start a login shell: its name with a "-" before it, and the home directory.
  std::filesystem::create_symlink(kVeldorin, directory.PathOf("menu/-veldorin"));
  const std::map<std::string, std::string> home = {{"HOME", PathOf("menu")}};
  // The sshd case keeps HOME and is also started under the name with a dash, so it looks like a
  // login shell too; it expects how=sshd, which shows that SSH_CONNECTION takes precedence.
  std::map<std::string, std::string> sshd = home;
  sshd["SSH_CONNECTION"] = "::1 50000 ::1 22";
  struct Case {
    const char* what;
    std::string argv0;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string how;
  };
  const std::vector<Case> cases = {
      {"started by hand", kVeldorin, {}, {}, " how=other\n"},
      {"a login shell", "-veldorin", {}, home, " how=login\n"},
      {"-l", kVeldorin, {"-l"}, home, " how=login\n"},
      {"from sshd", "-veldorin", {}, sshd, " how=sshd\n"},
  };
  for (const Case& c : cases) {
    const std::string log = RootRunLog(c.argv0, c.arguments, c.environment);
    EXPECT_NE(log.find("start user=root"), std::string::npos) << c.what << "\n" << log;
    EXPECT_NE(log.find(c.how), std::string::npos) << c.what << "\n" << log;
    EXPECT_NE(log.find(" reason=F10 length="), std::string::npos) << c.what << "\n" << log;
  }
  const Captured command =
      RunCaptured({kVeldorin, "-c", "echo done"}, directory.Path(), {{"SSH_CONNECTION", "::1 50000 ::1 22"}});
  EXPECT_EQ(command.out, "done\n");
  const std::string log = syslog.Take();
  EXPECT_NE(log.find(" how=sshd command=\"echo done\"\n"), std::string::npos) << log;
  // This also relies on RootRunLog having taken the earlier sessions' lines, as their end lines
  // would be found here otherwise.
  EXPECT_EQ(log.find("end user="), std::string::npos) << "/bin/sh took the program's place:\n" << log;
}

TEST_F(FrontDeskLog, TheEndLineSaysHowTheRunEnded) {
  if (!Root()) GTEST_SKIP() << "a system file is trusted only when root owns it";
  WriteSystemFile("log = syslog\n");
  for (const auto& [signalNumber, words] : std::vector<std::pair<int, std::string>>{
           {SIGTERM, " reason=signal signal=SIGTERM length="}, {SIGHUP, " reason=hangup signal=SIGHUP length="}}) {
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    options.workingDirectory = PathOf("menu");
    TerminalSession session(options);
    ASSERT_TRUE(session.Started()) << session.StartError();
    ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
    kill(session.Pid(), signalNumber);
    const std::optional<ExitStatus> status = session.WaitForExit();
    ASSERT_TRUE(status.has_value());
    // The exit code follows the shell's convention: 128 + 15 = 143 for SIGTERM and 128 + 1 = 129
    // for SIGHUP.
    EXPECT_EQ(status->code, 128 + signalNumber);
    // Taken inside the loop, so that the SIGHUP round is not judged by the lines of the SIGTERM
    // round.
    const std::string log = syslog.Take();
    EXPECT_NE(log.find("start user=root"), std::string::npos) << log;
    EXPECT_NE(log.find(words), std::string::npos) << words << "\n" << log;
  }
}

}  // namespace
}  // namespace e2e
