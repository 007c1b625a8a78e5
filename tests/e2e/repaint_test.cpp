// What the terminal is sent when a dialogue opens and closes: only the cells that change. The
// screen is never cleared and drawn again between two frames, which would flash.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

const std::string kClearScreen = "\x1b[2J";

class Repaint : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    directory.Write("VELDORIN.VLD", DefaultConfigFile());
    session = std::make_unique<TerminalSession>(ProgramOptions(directory, kVeldorin));
    ASSERT_TRUE(session->Started()) << session->StartError();
    ASSERT_TRUE(session->WaitForTextAt(21, 3, "   Your choice <A - Z> : ") && session->WaitForQuiet())
        << session->ScreenText();
  }

  TempDir directory;
  std::unique_ptr<TerminalSession> session;
};

// F1 opens the help window, F5 the utilities; Esc or any key closes them.
TEST_P(Repaint, ADialogueOpenedAndClosedSendsNoClearAndLeavesTheScreenAsItWas) {
  const std::string before = session->ScreenText();
  const size_t start = session->BytesReceived();
  session->PressFunction(GetParam());
  ASSERT_TRUE(session->WaitFor([&] { return session->ScreenText() != before; }) && session->WaitForQuiet());
  const size_t opened = session->BytesReceived();
  session->Send("\x1b");
  ASSERT_TRUE(session->WaitFor([&] { return session->ScreenText() == before; }) && session->WaitForQuiet())
      << session->ScreenText();

  const std::string sent = session->Received().substr(start);
  EXPECT_EQ(sent.find(kClearScreen), std::string::npos);
  // Closing puts back at most the cells the window covered: far less than a whole screen
  // of box-drawing glyphs (three bytes each in UTF-8).
  EXPECT_LT(session->BytesReceived() - opened, 80u * 25u * 3u);
}

INSTANTIATE_TEST_SUITE_P(HelpAndUtilities, Repaint, ::testing::Values(1, 5),
                         [](const ::testing::TestParamInfo<int>& key) { return "F" + std::to_string(key.param); });

}  // namespace
}  // namespace e2e
