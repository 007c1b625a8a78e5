// Where the terminal is the user's or a program's, not the menu's: a launched program, the
// shell and the end get the whole terminal cleared in its own colours (sgr0, then clear),
// never an 80×25 block of light grey on black; and a terminal too small for the screen shows
// its notice, in the screen's language, and acts on F10 alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

// xterm-256color's sgr0 and clear, as the programs send them.
constexpr std::string_view kSgr0 = "\x1b(B\x1b[m";
constexpr std::string_view kClear = "\x1b[H\x1b[2J";
const std::string kReturnPrompt = "Press any key to return to VELDORIN...";

// Whether `bytes` sets a colour: an SGR with 30-49, 90-107, 38;5 or 48;5 among its numbers.
bool SetsAColour(std::string_view bytes) {
  for (size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 2)) {
    size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    if (end >= bytes.size() || bytes[end] != 'm') continue;
    int number = 0;
    for (size_t i = at + 2; i <= end; ++i) {
      if (i < end && bytes[i] != ';') {
        number = number * 10 + (bytes[i] - '0');
        continue;
      }
      if ((number >= 30 && number <= 49) || (number >= 90 && number <= 107)) return true;
      number = 0;
    }
  }
  return false;
}

class OwnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    directory.Write("VELDORIN.VLD", DefaultConfigFile());
    directory.Write("hello.sh", "printf 'hello from the program'\n");
    directory.Write("ARRAY.VLD", ArrayFile({{'C', "Says hello", 'D', "", "hello"}}));
  }

  std::unique_ptr<TerminalSession> Start(int rows, int columns, const char* program = kVeldorin) {
    SessionOptions options = ProgramOptions(directory, program);
    options.rows = rows;
    options.columns = columns;
    options.setEnvironment["VELDORIN_DRIVE_D"] = directory.Path();
    auto session = std::make_unique<TerminalSession>(options);
    EXPECT_TRUE(session->Started()) << session->StartError();
    return session;
  }

  static bool WaitForMenu(TerminalSession& session) {
    return session.WaitFor([&] { return session.Find("<A - Z> :").has_value(); }) && session.WaitForQuiet();
  }

  // The bytes from `from` on: sgr0 and clear first, and no colour set before the clear.
  static void ExpectClearedInItsOwnColours(const TerminalSession& session, size_t from, const char* what) {
    const std::string_view sent = std::string_view(session.Received()).substr(from);
    const size_t clear = sent.find(kClear);
    ASSERT_NE(clear, std::string_view::npos) << what << ": no clear";
    EXPECT_EQ(sent.substr(0, clear).rfind(kSgr0), clear - kSgr0.size()) << what << ": sgr0 right before the clear";
    EXPECT_FALSE(SetsAColour(sent.substr(0, clear))) << what << ": a colour before the clear";
  }

  TempDir directory;
};

TEST_F(OwnScreen, ALaunchedProgramGetsTheWholeTerminalClearedInItsOwnColours) {
  for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{30, 100}}) {
    auto session = Start(rows, columns);
    ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
    const size_t before = session->BytesReceived();
    session->Send("c");
    ASSERT_TRUE(session->WaitForText(kReturnPrompt) && session->WaitForQuiet()) << session->ScreenText();
    const std::string_view sent = std::string_view(session->Received()).substr(before);
    const size_t output = sent.find("hello from the program");
    ASSERT_NE(output, std::string_view::npos);
    ExpectClearedInItsOwnColours(*session, before, "the hand-over");
    EXPECT_FALSE(SetsAColour(sent.substr(0, output))) << "the program's screen is the terminal's";
    EXPECT_EQ(session->Find("hello from the program"), (Position{1, 1})) << session->ScreenText();
    // The program's output stands in the terminal's colours; the return prompt keeps its own.
    EXPECT_EQ(session->CellAt(1, 1).foreground.kind, ColourKind::Default);
    EXPECT_EQ(session->CellAt(1, 1).background.kind, ColourKind::Default);
    EXPECT_EQ(session->CellAt(rows, columns).background.kind, ColourKind::Default) << "no block in the corner";
    const std::optional<Position> prompt = session->Find(kReturnPrompt);
    ASSERT_TRUE(prompt.has_value());
    EXPECT_EQ(session->CellAt(prompt->row, prompt->column).foreground, PcColour(14));
    session->Send(" ");
    ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  }
}

TEST_F(OwnScreen, F10LeavesTheWholeTerminalClearedInItsOwnColoursWithTheCursorAtTheTopLeft) {
  for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{30, 100}}) {
    auto session = Start(rows, columns);
    ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
    const size_t before = session->BytesReceived();
    session->PressFunction(10);
    const std::optional<ExitStatus> status = session->WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
    ExpectClearedInItsOwnColours(*session, before, "the exit");
    EXPECT_FALSE(SetsAColour(std::string_view(session->Received()).substr(before))) << "nothing painted after F10";
    EXPECT_EQ(session->Cursor(), (Position{1, 1}));
    for (const Position place : {Position{1, 1}, Position{13, 40}, Position{rows, columns}}) {
      EXPECT_EQ(session->CellAt(place.row, place.column).background.kind, ColourKind::Default) << place;
      EXPECT_EQ(session->CellAt(place.row, place.column).text, " ") << place;
    }
  }
}

TEST_F(OwnScreen, TheShellGetsTheTerminalClearedWithItsNoticeAtTheTopLeft) {
  auto session = Start(30, 100);
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  const size_t before = session->BytesReceived();
  session->PressFunction(5);
  ASSERT_TRUE(session->WaitForText("Your choice <1 - 8>") && session->WaitForQuiet());
  const size_t utilities = session->BytesReceived();
  session->Send("7");
  ASSERT_TRUE(session->WaitForText("Type EXIT to return to VELDORIN...")) << session->ScreenText();
  EXPECT_EQ(session->Find("Type EXIT to return to VELDORIN..."), (Position{1, 1})) << session->ScreenText();
  ExpectClearedInItsOwnColours(*session, utilities, "the shell's hand-over");
  EXPECT_GT(utilities, before);
  session->Send("exit\r");
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
}

TEST_F(OwnScreen, ATerminalTooSmallDropsEveryKeyButF10AndSaysSoInTheScreensLanguage) {
  struct Case {
    const char* program;
    const char* config;
    const char* notice;
  };
  for (const Case& c : {Case{kVeldorin, "E", "Until it is larger, only F10 acts."},
                        Case{kVeldorinFr, "F", "seule la touche F10 agit."}}) {
    directory.Write("VELDORIN.VLD", ConfigFile({c.config, "113", "27", "MAIN MENU", "", "0,"}));
    auto session = Start(25, 79, c.program);
    ASSERT_TRUE(session->WaitForText(c.notice) && session->WaitForQuiet()) << session->ScreenText();
    session->Send("c");  // entry C would run and write onto the notice
    session->PressFunction(1);
    session->Pump(std::chrono::milliseconds(300));
    EXPECT_EQ(session->Find("hello from the program"), std::nullopt) << session->ScreenText();
    // Dropped, not kept: once the terminal is large enough, nothing runs and no help opens.
    session->Resize(25, 80);
    ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
    session->Pump(std::chrono::milliseconds(300));
    EXPECT_EQ(session->Find("hello from the program"), std::nullopt) << session->ScreenText();
    EXPECT_EQ(session->Find(kReturnPrompt), std::nullopt) << session->ScreenText();
    EXPECT_TRUE(session->Running());
    // F10 acts while it is too small, and leaves no notice behind.
    session->Resize(25, 79);
    ASSERT_TRUE(session->WaitForText(c.notice) && session->WaitForQuiet()) << session->ScreenText();
    const size_t before = session->BytesReceived();
    session->PressFunction(10);
    const std::optional<ExitStatus> status = session->WaitForExit();
    ASSERT_TRUE(status.has_value()) << session->ScreenText();
    EXPECT_EQ(status->code, 0);
    ExpectClearedInItsOwnColours(*session, before, "the exit while too small");
    EXPECT_EQ(session->Find("F10"), std::nullopt) << session->ScreenText();
  }
}

}  // namespace
}  // namespace e2e
