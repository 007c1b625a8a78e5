// Clicks on the main screen through the terminal: a letter line or its definition acts as that
// letter and a key label as its function key, only while the main screen waits; the terminal
// is told to stop reporting clicks before a child program runs and before the program ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

constexpr std::string_view kMouseOn = "\x1b[?1000h";
constexpr std::string_view kMouseOff = "\x1b[?1000l";

size_t Count(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    directory.Write("VELDORIN.VLD", DefaultConfigFile());
    std::string array;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const bool defined = letter == 'B' || letter == 'P';
      array += std::string(1, letter) + "\r\n" + (defined ? std::string("Say ") + letter : " ") + "\r\n" +
               (defined ? "D" : " ") + "\r\n" + (defined ? "" : " ") + "\r\n" +
               (defined ? std::string("SAY") + letter : " ") + "\r\n";
    }
    directory.Write("ARRAY.VLD", array);
    directory.Write("SAYB.sh", "echo clicked-B\n");
    directory.Write("SAYP.sh", "echo clicked-P\n");
    directory.Write("HELP.VLD", "The help text\r\n");
  }

  std::unique_ptr<TerminalSession> Start(const std::string& term = "xterm-256color") {
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    options.setEnvironment["VELDORIN_DRIVE_D"] = directory.Path();
    options.term = term;
    auto session = std::make_unique<TerminalSession>(options);
    EXPECT_TRUE(session->Started()) << session->StartError();
    return session;
  }

  static bool WaitForMenu(TerminalSession& session) {
    return session.WaitForTextAt(21, 3, "   Your choice <A - Z> : ") && session.WaitForQuiet();
  }

  TempDir directory;
};

TEST_F(Mouse, AClickOnADefinitionOrALetterRunsThatEntry) {
  auto session = Start();
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  EXPECT_EQ(Count(session->Received(), kMouseOn), 1u);

  session->Click(8, 15);  // on "Say B", right of "   B -"
  ASSERT_TRUE(session->WaitForText("clicked-B")) << session->ScreenText();
  ASSERT_TRUE(session->WaitForText("Press any key to return to VELDORIN...")) << session->ScreenText();
  // The child had a terminal that reports no clicks.
  const std::string& received = session->Received();
  EXPECT_LT(received.find(kMouseOff, received.rfind(kMouseOn)), received.find("clicked-B"));
  EXPECT_GT(received.rfind(kMouseOff), received.rfind(kMouseOn));

  // A click at the return prompt is no key: the prompt stays.
  session->Click(8, 15);
  ASSERT_TRUE(session->WaitForQuiet());
  EXPECT_GT(session->FindInRow(session->Cursor().row, "Press any key"), 0) << session->ScreenText();
  session->Send(" ");
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();

  session->Click(9, 43);  // on the letter P of "P - " in the right column
  ASSERT_TRUE(session->WaitForText("clicked-P")) << session->ScreenText();
  // Keys typed while the child runs are discarded: the key goes after the prompt.
  ASSERT_TRUE(session->WaitForText("Press any key to return to VELDORIN...")) << session->ScreenText();
  session->Send(" ");
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
}

TEST_F(Mouse, AClickOnAKeyLabelActsAsThatKeyAndOutsideTargetsNothing) {
  auto session = Start();
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();

  session->Click(2, 40);   // the empty row under the banner
  session->Click(7, 20);   // slot A is blank: its letter does nothing
  session->Click(23, 79);  // right of the key bar
  ASSERT_TRUE(session->WaitForQuiet());
  EXPECT_EQ(session->FindInRow(9, "The help text"), 0) << session->ScreenText();

  session->Click(23, 10);  // "Help"
  ASSERT_TRUE(session->WaitForText("The help text")) << session->ScreenText();
  // The help window waits for a key of its own: clicks do not reach it.
  session->Click(23, 72);
  ASSERT_TRUE(session->WaitForQuiet());
  EXPECT_TRUE(session->Running());
  session->Send(" ");
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();

  session->Click(23, 72);  // "Quit"
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << session->ScreenText();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  // The terminal is left reporting no clicks.
  const std::string& received = session->Received();
  EXPECT_EQ(Count(received, kMouseOn), Count(received, kMouseOff));
  EXPECT_GT(received.rfind(kMouseOff), received.rfind(kMouseOn));
}

TEST_F(Mouse, ATerminalTypeWithoutMouseReportsIsNeverAskedForThem) {
  auto session = Start("vt100");
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  session->PressFunction(10);
  ASSERT_TRUE(session->WaitForExit().has_value());
  EXPECT_EQ(session->Received().find(kMouseOn), std::string::npos);
}

}  // namespace
}  // namespace e2e
