// The backup count of a large drive in a real terminal: it shows the files it has seen while
// it walks, and SIGTERM or SIGHUP ends it at once, with the terminal given back. The drive is the host's
// root filesystem (C: = /, read only); where that counts within a second there is no long
// count to interrupt and the test says so.
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class BackupCountSession : public ::testing::TestWithParam<int> {};

TEST_P(BackupCountSession, ALongCountShowsItsProgressAndEndsAtOnceOnTheSignal) {
  const int signalNumber = GetParam();
  if (!ProgramBuilt(kVeldorin)) GTEST_SKIP() << "the menu program is not built";
  ScratchDirectory directory;
  directory.Write("VELDORIN.VLD", DefaultConfigFile());
  SessionOptions options = ProgramOptions(directory, kVeldorin);
  options.setEnvironment["VELDORIN_DRIVE_C"] = "/";
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
  session.Send(keys::kF5);
  ASSERT_TRUE(session.WaitForText("Utilities - ESC to quit")) << session.ScreenText();
  session.Send("4");
  ASSERT_TRUE(session.WaitFor([&] {
    return session.Find("Files seen so far: ").has_value() || session.Find("There are ").has_value();
  }, 20s)) << session.ScreenText();
  if (!session.Find("Files seen so far: ").has_value()) GTEST_SKIP() << "the root filesystem counts within a second here\n" << session.ScreenText();

  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(session.Pid(), signalNumber), 0);
  const std::optional<ExitStatus> status = session.WaitForExit(10s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  ASSERT_TRUE(status.has_value()) << "the count went on after the signal";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 128 + signalNumber);
  EXPECT_LT(took, 3s) << "a generous bound: the walk looks for the signal between directories";
  EXPECT_TRUE(session.LineSettingsCooked()) << "the terminal is left raw";
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, BackupCountSession, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(param.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

}  // namespace
}  // namespace e2e
