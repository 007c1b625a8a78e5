// The backup count of a large drive in a real terminal: it shows the files it has seen while
// it walks, and SIGTERM or SIGHUP ends it at once, with the terminal given back, also when keys
// typed during the walk are waiting. The drive is the host's root
// filesystem (C: = /, read only). The programs' clock runs fifty times faster here, so that the
// walk's second of quiet passes in 20 ms however fast the walk is; where even that is enough to
// count the whole drive there is no long count to interrupt and the test says so.
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct Interruption {
  const char* name;
  int signalNumber;
  bool keysTypedAhead;  // keys typed during the walk: the first kept for its result, the next waiting
};

void PrintTo(const Interruption& interruption, std::ostream* out) { *out << interruption.name; }

class BackupCountSession : public ::testing::TestWithParam<Interruption> {};

TEST_P(BackupCountSession, ALongCountShowsItsProgressAndEndsAtOnceOnTheSignal) {
  const Interruption& interruption = GetParam();
  TempDir directory;
  directory.Write("VELDORIN.VLD", DefaultConfigFile());
  SessionOptions options = ProgramOptions(directory, kVeldorin);
  options.setEnvironment["VELDORIN_DRIVE_C"] = "/";
  if (!ClockHeld()) GTEST_SKIP() << "libfaketime is not installed (Debian package libfaketime)";
  // The held clock would never let the walk's first second pass.
  options.setEnvironment["FAKETIME"] = "@2026-03-02 10:05:00 x50";
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
  session.Send(keys::kF5);
  ASSERT_TRUE(session.WaitForText("Utilities - ESC to quit")) << session.ScreenText();
  session.Send("4");
  ASSERT_TRUE(session.WaitFor(
      [&] { return session.Find("Files seen so far: ").has_value() || session.Find("There are ").has_value(); }, 20s))
      << session.ScreenText();
  if (!session.Find("Files seen so far: ").has_value())
    GTEST_SKIP() << "the root filesystem counts within 20 ms here\n" << session.ScreenText();
  if (interruption.keysTypedAhead) {
    // The walk goes on with the keys waiting: its progress line changes again.
    const std::string before = session.ScreenText();
    session.Send("xy");
    ASSERT_TRUE(session.WaitFor([&] { return session.ScreenText() != before; }, 5s)) << session.ScreenText();
    if (!session.Find("Files seen so far: ").has_value())
      GTEST_SKIP() << "the count ended before the signal could come\n" << session.ScreenText();
  }

  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(session.Pid(), interruption.signalNumber), 0);
  const std::optional<ExitStatus> status = session.WaitForExit(10s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  ASSERT_TRUE(status.has_value()) << "the count went on after the signal";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 128 + interruption.signalNumber);
  EXPECT_LT(took, 3s) << "a generous bound: the walk looks for the signal between directories";
  EXPECT_TRUE(session.LineSettingsCooked()) << "the terminal is left raw";
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, BackupCountSession,
                         ::testing::Values(Interruption{"SIGTERM", SIGTERM, false},
                                           Interruption{"SIGHUP", SIGHUP, false},
                                           Interruption{"SIGTERM_AfterKeysTypedAhead", SIGTERM, true}),
                         [](const ::testing::TestParamInfo<Interruption>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace e2e
