// The idle screen after ten quiet minutes, under an accelerated clock (libfaketime), and the
// help window showing a file full of terminal control sequences: each byte is drawn as its
// glyph, and the terminal's title, modes and colours stay as the menu set them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kIdleMessage = "Press a key to return to VELDORIN.";

class MenuScreens : public ::testing::Test {
 protected:
  void SetUp() override { directory.Write("VELDORIN.VLD", DefaultConfigFile()); }
  std::unique_ptr<TerminalSession> Start(const std::map<std::string, std::string>& environment = {}) {
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    for (const auto& [name, value] : environment) options.setEnvironment[name] = value;
    auto session = std::make_unique<TerminalSession>(options);
    EXPECT_TRUE(session->Started()) << session->StartError();
    return session;
  }
  TempDir directory;
};

TEST_F(MenuScreens, TenQuietMinutesBringTheIdleScreenAndAKeyBringsTheMenuBack) {
  const std::string faketime = FaketimeLibrary();
  if (faketime.empty()) GTEST_SKIP() << "libfaketime is not installed (Debian package libfaketime)";
  // Thirty times faster than real time: a minute passes every two seconds. The last key
  // (none yet: the start) is at 10:05, so the idle screen is due at 10:15.
  auto session = Start({{"LD_PRELOAD", faketime},
                        {"FAKETIME", "@2026-03-02 10:05:50 x30"},
                        {"TZ", "UTC0"},
                        {"FAKETIME_DONT_FAKE_MONOTONIC", "0"}});  // the waits run thirty times faster too
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  ASSERT_TRUE(session->WaitForTextAt(21, 62, "Time  = 10:0")) << "the fake clock did not take\n"
                                                              << session->ScreenText();
  const ScreenLook before = LookBesidesClock(*session);

  auto idleShown = [&] {
    if (session->FindInRow(13, kIdleMessage) == 0) return false;
    for (int row = 1; row <= 25; ++row) {
      if (row != 13 && session->RowText(row) != std::string(80, ' ')) return false;
    }
    return true;
  };
  // The minute each look at the main screen showed, until the idle screen comes.
  std::string lastClock;
  const bool idle = session->WaitFor(
      [&] {
        if (session->FindInRow(21, "Your choice") != 0) lastClock = session->Text(21, 62, 13);
        return idleShown();
      },
      120s);
  ASSERT_TRUE(idle) << session->ScreenText();
  EXPECT_EQ(lastClock, "Time  = 10:14") << "the idle screen came at another minute";
  const int column = session->FindInRow(13, kIdleMessage);
  for (int c = column; c < column + CellsOf(kIdleMessage); ++c) {
    EXPECT_EQ(session->CellAt(13, c).foreground, PcColour(10)) << "column " << c;
    EXPECT_EQ(session->CellAt(13, c).background, PcColour(0)) << "column " << c;
  }

  // The message creeps to the right, never past the column where it touches the edge, and
  // starts again on the left; nothing else appears on the screen meanwhile.
  int furthest = column;
  bool wrapped = false;
  int previous = column;
  bool elsewhere = false;
  session->WaitFor(
      [&] {
        for (int row : {12, 14, 25}) elsewhere |= session->RowText(row) != std::string(80, ' ');
        const int now = session->FindInRow(13, kIdleMessage);
        if (now == 0) return false;  // between two frames
        furthest = std::max(furthest, now);
        wrapped |= now < previous;
        previous = now;
        return wrapped && furthest >= 40;
      },
      30s);
  EXPECT_TRUE(wrapped) << session->ScreenText();
  EXPECT_LE(furthest, 47);
  EXPECT_FALSE(elsewhere);

  session->Send(" ");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  const ScreenLook after = LookBesidesClock(*session);
  EXPECT_EQ(after.text, before.text);
  EXPECT_EQ(after.colours, before.colours);
  EXPECT_TRUE(session->Running());
}

struct ShownLine {
  std::string bytes;   // as the file holds it
  std::string glyphs;  // as the window must show it
};

TEST_F(MenuScreens, AHelpFileOfControlSequencesIsDrawnAsGlyphsAndLeavesTheTerminalAlone) {
  const std::vector<ShownLine> lines = {
      {"Clear \x1b[2J and home \x1b[H", "Clear ←[2J and home ←[H"},
      {"Title \x1b]0;HIJACKED\x07 and \x1b]2;AGAIN\x1b\\", "Title ←]0;HIJACKED• and ←]2;AGAIN←\\"},
      {"Colour \x1b[41;97mRED\x1b[0m back", "Colour ←[41;97mRED←[0m back"},
      {"Bells \x07\x07\x07", "Bells •••"},
      {"Modes \x1b[?1049h \x1b[?5h \x1b[?25l \x1b[?7l", "Modes ←[?1049h ←[?5h ←[?25l ←[?7l"},
      {"Eight-bit \x9b"
       "2J, shift-out \x0e here",
       "Eight-bit ¢2J, shift-out ♫ here"},
      {"Backspace \x08\x08 tab \x09 reset \x1b"
       "c",
       "Backspace ◘◘ tab ○ reset ←c"},
  };
  std::string file;
  for (const ShownLine& line : lines) file += line.bytes + "\r\n";
  directory.Write("HELP.VLD", file);

  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  const ScreenLook before = LookBesidesClock(*session);
  const std::string titleBefore = session->Title();
  const int bellsBefore = session->Bells();
  const bool cursorShownBefore = session->CursorVisible();
  const size_t receivedBefore = session->BytesReceived();
  std::vector<std::vector<Cell>> cellsBefore(25);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) cellsBefore[row - 1].push_back(session->CellAt(row, column));
  }

  session->PressFunction(1);
  ASSERT_TRUE(session->WaitForTextAt(8, 37, " Help ")) << session->ScreenText();
  ASSERT_TRUE(session->WaitForTextAt(9 + static_cast<int>(lines.size()) - 1, 12, lines.back().glyphs))
      << session->ScreenText();
  session->WaitForQuiet();
  for (size_t i = 0; i < lines.size(); ++i) {
    const int row = 9 + static_cast<int>(i);
    EXPECT_EQ(session->Text(row, 12, CellsOf(lines[i].glyphs) + 1), lines[i].glyphs + " ") << "row " << row << "\n"
                                                                                           << session->ScreenText();
  }
  // Everything in the window stands in the help colour (27: light cyan on blue), "RED" too.
  const int red = session->FindInRow(11, "RED");
  ASSERT_GT(red, 0);
  for (int c = 12; c <= 68; ++c) {
    EXPECT_EQ(session->CellAt(11, c).foreground, PcColour(11)) << "column " << c;
    EXPECT_EQ(session->CellAt(11, c).background, PcColour(1)) << "column " << c;
  }
  EXPECT_EQ(session->Title(), titleBefore);
  EXPECT_EQ(session->Bells(), bellsBefore);
  EXPECT_FALSE(session->AlternateScreen());
  EXPECT_EQ(session->CursorVisible(), cursorShownBefore);
  EXPECT_EQ(session->Cursor(), (Position{18, 31}));
  // Everything outside the window (its frame and the cleared column 70 beside it) is
  // untouched: no clear, no scroll, no colour change.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool window = row >= 8 && row <= 20 && column >= 10 && column <= 70;
      const bool clock = row == 21 && column >= 61 && column <= 74;
      if (window || clock) continue;
      const Cell now = session->CellAt(row, column);
      const Cell then = cellsBefore[row - 1][column - 1];
      EXPECT_EQ(now.text, then.text) << Position{row, column};
      EXPECT_EQ(now.foreground, then.foreground) << Position{row, column};
      EXPECT_EQ(now.background, then.background) << Position{row, column};
    }
  }
  const std::string sent = session->Received().substr(receivedBefore);
  for (std::string_view forbidden : {"\x1b]", "\x07", "\x0e",
                                     "\x1b"
                                     "c",
                                     "\x1b[?1049h", "\x1b[?5h", "\x1b[41;97m", "\x1b[?7l"}) {
    EXPECT_EQ(sent.find(forbidden), std::string::npos) << "the file's bytes reached the terminal";
  }

  session->Send(" ");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  const ScreenLook after = LookBesidesClock(*session);
  EXPECT_EQ(after.text, before.text);
  EXPECT_EQ(after.colours, before.colours);
  EXPECT_TRUE(session->WaitFor([&] { return session->Cursor() == Position{21, 29}; })) << session->Cursor();
}

}  // namespace
}  // namespace e2e
