// Function keys as terminals send them, through the real menu program: with Shift, Ctrl or Alt
// they are keys of their own that the main screen ignores (Shift-F10 does not quit, Shift-F1
// opens no help), and on terminals that keep F1 to F10 for themselves Esc and a digit, or
// Alt and a digit, stand for them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kPrompt = "   Your choice <A - Z> : ";
const std::string kHelpText = "Help for the menu";

class FunctionKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    directory.Write("VELDORIN.VLD", DefaultConfigFile());
    directory.Write("HELP.VLD", kHelpText + "\r\n");
    session = std::make_unique<TerminalSession>(ProgramOptions(directory, kVeldorin));
    ASSERT_TRUE(session->Started()) << session->StartError();
    ASSERT_TRUE(session->WaitForTextAt(21, 3, kPrompt) && session->WaitForQuiet()) << session->ScreenText();
  }

  bool HelpShown() { return session->WaitForText(kHelpText) && session->WaitForQuiet(); }
  bool HelpClosed() {
    session->Send(keys::kEsc);
    return session->WaitFor([&] { return !session->Find(kHelpText).has_value(); }) && session->WaitForQuiet();
  }

  TempDir directory;
  std::unique_ptr<TerminalSession> session;
};

TEST_F(FunctionKeys, ModifiedFunctionKeysDoNothingOnTheMainScreen) {
  // Shift-F10 and Ctrl-F10 (xterm, rxvt), Alt-F10, Shift-F1 (xterm, older xterm), Ctrl-F1.
  for (const char* bytes :
       {"\x1b[21;2~", "\x1b[21;5~", "\x1b[21^", "\x1b[21;3~", "\x1b[1;2P", "\x1bO2P", "\x1b[1;5P"}) {
    session->Send(bytes);
    session->WaitForQuiet();
    EXPECT_TRUE(session->Running()) << "quit after Esc " << &bytes[1];
    EXPECT_FALSE(session->Find(kHelpText).has_value()) << "help after Esc " << &bytes[1];
  }
  EXPECT_EQ(session->Text(21, 3, static_cast<int>(kPrompt.size())), kPrompt) << session->ScreenText();
}

TEST_F(FunctionKeys, EscAndADigitOrAltAndADigitStandForTheFunctionKeys) {
  session->Send(keys::kEsc);
  session->Pump(200ms);  // Esc alone, then the digit a moment later
  session->Send("1");
  ASSERT_TRUE(HelpShown()) << session->ScreenText();
  ASSERT_TRUE(HelpClosed()) << session->ScreenText();

  session->PressAlt('1');
  ASSERT_TRUE(HelpShown()) << session->ScreenText();
  ASSERT_TRUE(HelpClosed()) << session->ScreenText();

  session->Send(keys::kEsc);
  session->Pump(200ms);
  session->Send("0");
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "Esc 0 did not quit\n" << session->ScreenText();
  EXPECT_TRUE(status->exited && status->code == 0);
}

}  // namespace
}  // namespace e2e
