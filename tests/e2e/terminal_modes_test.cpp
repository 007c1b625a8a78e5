// What the terminal is left with and given back around child programs, on Ctrl-L, on terminals
// of other sizes and when the terminal stops reading: modes a child left on are reset without
// moving the cursor, its alternate screen is left at the next full redraw, Ctrl-L repaints
// everything, a centred screen keeps its surround clean and clicks land on the right cells,
// and a stalled terminal never keeps SIGTERM from ending the program.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kReturnPrompt = "Press any key to return to VELDORIN...";

class TerminalModes : public ::testing::Test {
 protected:
  void SetUp() override {
    directory.Write("VELDORIN.VLD", DefaultConfigFile());
    // Mouse reports, bracketed paste, application keypad, a scroll region and a hidden cursor.
    directory.Write("MODES.sh",
                    "printf '\\033[?1000h\\033[?1006h\\033[?2004h\\033[?1h\\033=\\033[5;10r\\033[?25l'\n"
                    "printf 'modes left on'\n");  // the prompt belongs on the next row
    directory.Write("ALTERNATE.sh", "printf '\\033[?1049h\\033[Hon the alternate screen\\n'\n");
    directory.Write("WIDE.sh", "i=0; while [ $i -lt 30 ]; do printf '%0130d\\n' $i; i=$((i+1)); done\n");
    directory.Write("LINES.sh", "printf 'first line\\nsecond line\\n'\n");
    directory.Write("ARRAY.VLD", ArrayFile({
                                     {'A', "Leaves modes on", 'D', "", "MODES"},
                                     {'B', "Stays on the alternate screen", 'D', "", "ALTERNATE"},
                                     {'C', "Writes wide lines", 'D', "", "WIDE"},
                                     {'D', "Writes two lines", 'D', "", "LINES"},
                                 }));
  }

  std::unique_ptr<TerminalSession> Start(int rows = 25, int columns = 80) {
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    options.setEnvironment["VELDORIN_DRIVE_D"] = directory.Path();
    options.rows = rows;
    options.columns = columns;
    auto session = std::make_unique<TerminalSession>(options);
    EXPECT_TRUE(session->Started()) << session->StartError();
    return session;
  }

  static bool WaitForMenu(TerminalSession& session) {
    return session.WaitForText("Your choice <A - Z> :") && session.WaitForText("F10-Quit") && session.WaitForQuiet();
  }

  TempDir directory;
};

TEST_F(TerminalModes, ModesAChildLeftOnAreResetWithoutMovingTheCursor) {
  auto session = Start();
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  session->Send("a");
  ASSERT_TRUE(session->WaitForText(kReturnPrompt) && session->WaitForQuiet()) << session->ScreenText();
  // The prompt stands right under the child's output, where the child left the cursor.
  EXPECT_EQ(session->Find("modes left on"), (Position{1, 1})) << session->ScreenText();
  EXPECT_EQ(session->Find(kReturnPrompt), (Position{2, 1})) << session->ScreenText();
  EXPECT_EQ(session->MouseMode(), 0);
  EXPECT_TRUE(session->CursorVisible());
  const std::string sent = session->Received().substr(session->Received().find("modes left on"));
  EXPECT_NE(sent.find("\x1b[?2004l"), std::string::npos) << "bracketed paste left on";
  EXPECT_NE(sent.find("\x1b[?1l"), std::string::npos) << "the keypad's application mode left on";
  EXPECT_NE(sent.find("\x1b"
                      "7\x1b[1;25r\x1b"
                      "8"),
            std::string::npos)
      << "the scroll region left as it was";
  session->Send(" ");
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
}

TEST_F(TerminalModes, AChildsAlternateScreenIsLeftAtTheNextFullRedrawWithoutRestoringACursor) {
  auto session = Start();
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  const size_t start = session->BytesReceived();
  session->Send("b");
  ASSERT_TRUE(session->WaitForText(kReturnPrompt) && session->WaitForQuiet()) << session->ScreenText();
  EXPECT_TRUE(session->AlternateScreen()) << "the prompt stands where the child left the terminal";
  session->Send(" ");
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  EXPECT_FALSE(session->AlternateScreen());
  EXPECT_EQ(session->Received().find("\x1b[?1049l", start), std::string::npos);
  session->PressFunction(10);
  ASSERT_TRUE(session->WaitForExit().has_value());
  EXPECT_FALSE(session->AlternateScreen());
}

TEST_F(TerminalModes, CtrlLRepaintsTheWholeTerminalAndIsNoKeyOfTheProgram) {
  auto session = Start();
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  const ScreenLook before = LookBesidesClock(*session);
  session->Scribble("\x1b[H\x1b[2Jsomething else wrote here\x1b[12;30Hand here");
  ASSERT_NE(LookBesidesClock(*session), before);
  session->PressCtrl('l');
  EXPECT_TRUE(session->WaitFor([&] { return LookBesidesClock(*session) == before; })) << session->ScreenText();
  // The menu saw no key: its prompt is empty and the screen unchanged after a while.
  session->WaitForQuiet();
  EXPECT_EQ(LookBesidesClock(*session), before) << session->ScreenText();
}

TEST_F(TerminalModes, UnderAChildsOutputCtrlLRepaintsNothingAndIsTheKeyThatReturns) {
  auto session = Start();
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  session->Send("a");
  ASSERT_TRUE(session->WaitForText(kReturnPrompt) && session->WaitForQuiet()) << session->ScreenText();
  const size_t before = session->BytesReceived();
  session->PressCtrl('l');
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  // What came is the menu taking the screen back, not a repaint of the child's output first.
  EXPECT_EQ(session->Received().find("modes left on", before), std::string::npos);
}

TEST_F(TerminalModes, ALargerTerminalShowsTheScreenCentredOnACleanSurroundAcrossAChild) {
  auto session = Start(30, 100);
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  EXPECT_EQ(session->Find("MAIN MENU"), (Position{3 + 2, 36 + 10})) << session->ScreenText();
  const auto surroundClean = [&] {
    for (int row = 1; row <= session->Rows(); ++row) {
      const bool screenRow = row >= 3 && row <= 27;
      const std::string text = session->RowText(row);
      if (!screenRow && text != std::string(100, ' ')) return false;
      if (screenRow &&
          (text.substr(0, 10) != std::string(10, ' ') || session->Text(row, 91, 10) != std::string(10, ' '))) {
        return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(surroundClean()) << session->ScreenText();
  EXPECT_EQ(session->CellAt(1, 1).background.kind, ColourKind::Default);
  session->Send("c");
  ASSERT_TRUE(session->WaitForText(kReturnPrompt) && session->WaitForQuiet()) << session->ScreenText();
  session->Send(" ");
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  EXPECT_TRUE(surroundClean()) << session->ScreenText();
  session->Resize(27, 90);
  ASSERT_TRUE(session->WaitForQuiet());
  EXPECT_EQ(session->Find("MAIN MENU"), (Position{3 + 1, 36 + 5})) << session->ScreenText();
  EXPECT_EQ(session->RowText(1), std::string(90, ' ')) << session->ScreenText();
}

// A launch clears the screen for its program: on a larger terminal the program's output starts
// at the terminal's own top left, each line at the left margin, as in a shell.
TEST_F(TerminalModes, OnALargerTerminalALaunchedProgramWritesFromTheTerminalsTopLeft) {
  auto session = Start(30, 100);
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  session->Send("d");
  ASSERT_TRUE(session->WaitForText(kReturnPrompt) && session->WaitForQuiet()) << session->ScreenText();
  EXPECT_EQ(session->Find("first line"), (Position{1, 1})) << session->ScreenText();
  EXPECT_EQ(session->Find("second line"), (Position{2, 1})) << session->ScreenText();
  const std::optional<Position> prompt = session->Find(kReturnPrompt);
  ASSERT_TRUE(prompt.has_value()) << session->ScreenText();
  EXPECT_GT(prompt->row, 2) << session->ScreenText();
  EXPECT_EQ(prompt->column, 1) << session->ScreenText();
}

TEST_F(TerminalModes, OnTwentyFourRowsTheFrameStaysClosedAndClicksLandOnTheirCells) {
  auto session = Start(24, 80);
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  EXPECT_EQ(session->FindInRow(1, "╔"), 1) << session->ScreenText();
  EXPECT_EQ(session->FindInRow(24, "╚"), 1) << session->ScreenText();
  EXPECT_GT(session->FindInRow(23, "F1-Help"), 0) << session->ScreenText();
  EXPECT_GT(session->FindInRow(21, "Your choice <A - Z> :"), 0) << session->ScreenText();
  session->Click(7, 15);  // "Leaves modes on": row 7 stands where it is
  EXPECT_TRUE(session->WaitForText(kReturnPrompt)) << session->ScreenText();
}

TEST_F(TerminalModes, ClicksOnACentredScreenLandOnTheirCells) {
  auto session = Start(43, 132);
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  session->Click(8 + 9, 15 + 26);  // entry B, nine rows down and 26 columns in
  EXPECT_TRUE(session->WaitForText("on the alternate screen")) << session->ScreenText();
}

TEST_F(TerminalModes, AnEndBySigtermLeavesTheTerminalClearedAsF10Does) {
  auto session = Start(30, 100);
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  ASSERT_EQ(kill(session->Pid(), SIGTERM), 0);
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 128 + SIGTERM);
  EXPECT_EQ(session->ScreenText(), std::string(30, '\n')) << "the shell's prompt would land inside the box";
  EXPECT_EQ(session->Cursor(), (Position{1, 1}));
  EXPECT_EQ(session->CellAt(15, 50).background.kind, ColourKind::Default);
}

TEST_F(TerminalModes, ATerminalThatStopsReadingDoesNotHoldBackSigterm) {
  auto session = Start();
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  // From now on nothing is read: help opened and closed again and again fills the terminal's
  // buffer many times over, and the program waits to write.
  for (int i = 0; i < 300; ++i) session->Send("\x1bOPx");
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(session->Running());
  ASSERT_EQ(kill(session->Pid(), SIGTERM), 0);
  bool ended = false;
  for (int wait = 0; wait < 500 && !ended; ++wait) {  // a bound against hanging, not a timing
    ended = !session->Running();
    if (!ended) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(ended) << "the program still waits for the terminal";
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 128 + SIGTERM);
}

}  // namespace
}  // namespace e2e
