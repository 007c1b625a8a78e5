// The menu program from start to F10 in a real terminal: the main screen's texts and colours,
// the keys that do nothing, the exit, and the run-time error report of a bad configuration.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Both prompts are 25 characters long, so from column 3 they fill columns 3 to 27 in either
// language.
const std::string kEnglishPrompt = "   Your choice <A - Z> : ";
const std::string kFrenchPrompt = "   Votre choix <A - Z> : ";
// The key names as they stand once the labels are written after their dashes.
// clang-format off
const std::vector<std::pair<int, std::string>> kKeyNames = {
    {3, "   F1-"}, {16, "F2-"}, {28, "F3-"}, {40, "F4-"}, {52, "F5-"}, {67, "F10-"}};
// clang-format on

class MainScreen : public ::testing::Test {
 protected:
  // Starts a menu program in the scratch directory, with VELDORIN.VLD holding `config`.
  std::unique_ptr<TerminalSession> Start(const std::string& config, const char* program = kVeldorin,
                                         SessionOptions options = {}) {
    // The configuration has to be in the directory before the session is created, because creating
    // the session launches the program.
    directory.Write("VELDORIN.VLD", config);
    SessionOptions started = ProgramOptions(directory, program);
    // Of the caller's options just the setEnvironment entries are carried over, replacing entries
    // of the same name; values put in other fields of `options` have no effect here.
    for (auto& [name, value] : options.setEnvironment) started.setEnvironment[name] = value;
    auto session = std::make_unique<TerminalSession>(started);
    // An EXPECT, since googletest's fatal assertions can't be used in a function that returns a
    // value. The caller still gets a session, and its own wait for the menu then stops the test.
    EXPECT_TRUE(session->Started()) << session->StartError();
    return session;
  }
  // The prompt, the key bar and then a quiet terminal are awaited in that order. The first wait
  // that fails ends the chain with false, so callers assert the result before they read any cell.
  static bool WaitForMenu(TerminalSession& session, const std::string& prompt = kEnglishPrompt) {
    return session.WaitForTextAt(21, 3, prompt) && session.WaitForTextAt(23, 3, "   F1-") && session.WaitForQuiet();
  }

  // As a fixture member it is new for each test and is destroyed after the test body's local
  // session, so the program's directory outlives the session.
  TempDir directory;
};

// Rows and columns count from 1, with {1, 1} the top left corner of the frame.
struct Placed {
  int row;
  int column;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const Placed& place) {
  return out << "row " << place.row << " column " << place.column << " \"" << place.text << "\"";
}

TEST_F(MainScreen, ShowsTheFrameTitleRulesAndLetterLines) {
  auto session = Start(DefaultConfigFile());
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();

  // clang-format off
  std::vector<Placed> expected = {
      {1, 1, "╔"}, {1, 79, "╗"}, {25, 1, "╚"}, {25, 79, "╝"}, {2, 1, "║"}, {24, 79, "║"},
      {1, 80, " "}, {13, 80, " "},
      {3, 36, "MAIN MENU"},  // centred: column 2 + (78 - 9) div 2
      {6, 3, Repeat("═", 75)}, {20, 3, Repeat("═", 75)}, {22, 3, Repeat("═", 75)},
      {6, 78, " "},
  };
  // clang-format on
  for (int i = 0; i < 13; ++i) {
    // Thirteen letters stand in each column: i = 0 puts A and N on row 7, i = 12 puts M and Z on
    // row 19, just above the rule on row 20.
    expected.push_back({7 + i, 3, std::string("   ") + static_cast<char>('A' + i) + " -"});
    expected.push_back({7 + i, 42, std::string(1, static_cast<char>('N' + i)) + " - "});
  }
  // The length to read is counted in cells, not bytes: a box character is three bytes in UTF-8 but
  // takes one cell. The 75-cell rules end at column 77, which the blank expected at {6, 78}
  // confirms.
  for (const Placed& place : expected) {
    EXPECT_EQ(session->Text(place.row, place.column, CellsOf(place.text)), place.text) << place << "\n"
                                                                                       << session->ScreenText();
  }
  // The banner stands on the top line of the frame, a blank on each side.
  int banner = session->FindInRow(1, " V E L D O R I N  v.1.2 ");
  // Greater than 1 rejects both a banner that was not found, for which FindInRow gives 0, and one
  // that overwrites the frame's corner.
  EXPECT_GT(banner, 1) << session->ScreenText();
  EXPECT_EQ(session->Text(1, 2, 1), "═");
  EXPECT_FALSE(session->AlternateScreen());
}

struct LanguageCase {
  const char* name;
  const char* languageLine;
  std::string prompt;
  std::vector<Placed> labels;
};

// Googletest finds this function by argument-dependent lookup and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const LanguageCase& language, std::ostream* out) { *out << language.name; }

class MainScreenLanguage : public MainScreen, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(MainScreenLanguage, ShowsThePromptKeyNamesAndLabels) {
  const LanguageCase& language = GetParam();
  auto session = Start(ConfigFile({language.languageLine, "113", "27", "MAIN MENU", "", "0,"}));
  ASSERT_TRUE(WaitForMenu(*session, language.prompt)) << session->ScreenText();
  // The names are checked with the labels already drawn, so a label that starts too early and
  // covers a dash fails here.
  for (const auto& [column, name] : kKeyNames) {
    EXPECT_EQ(session->Text(23, column, CellsOf(name)), name) << "\n" << session->ScreenText();
  }
  // Each label starts in the cell after its key's dash: "F2-" fills columns 16 to 18 and its label
  // starts at 19; "F10-" fills 67 to 70 and its label starts at 71.
  for (const Placed& label : language.labels) {
    EXPECT_EQ(session->Text(label.row, label.column, CellsOf(label.text)), label.text) << label << "\n"
                                                                                       << session->ScreenText();
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Languages, MainScreenLanguage,
    ::testing::Values(
        LanguageCase{"English", "E", kEnglishPrompt,
                     {{23, 9, "Help"}, {23, 19, "Add "}, {23, 31, "Delete"}, {23, 43, "Modify"},
                      {23, 55, "Utilities"}, {23, 71, "Quit"}}},
        LanguageCase{"French", "F", kFrenchPrompt,
                     {{23, 9, "Aide"}, {23, 19, "Ajouter"}, {23, 31, "Effacer"},
                      {23, 43, "Modifier"}, {23, 55, "Utilitaires"}, {23, 71, "Fin"}}},
        // Only 'E' chooses English: a lower-case e gives the French texts.
        LanguageCase{"LowerCaseE", "e", kFrenchPrompt, {{23, 9, "Aide"}, {23, 71, "Fin"}}}),
    [](const ::testing::TestParamInfo<LanguageCase>& param) { return std::string(param.param.name); });
// clang-format on

struct Coloured {
  int row;
  int column;
  int foreground;  // PC colour numbers
  int background;
};

std::ostream& operator<<(std::ostream& out, const Coloured& cell) {
  return out << "row " << cell.row << " column " << cell.column;
}

// A PC attribute byte is background times 16 plus foreground, so 113 = 7 * 16 + 1. The bright
// white cells change the foreground to 15 and keep background 7.
TEST_F(MainScreen, DrawsInMainColorWithTheLettersAndKeyNamesInBrightWhite) {
  // mainColor 113: blue (1) on light grey (7).
  auto session = Start(DefaultConfigFile());
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  // clang-format off
  const std::vector<Coloured> expected = {
      {1, 1, 1, 7},    // frame
      {3, 36, 1, 7},   // title1
      {6, 10, 1, 7},   // rule
      {7, 3, 15, 7},  {7, 6, 15, 7}, {7, 8, 15, 7},    // "   A -"
      {19, 42, 15, 7}, {19, 44, 15, 7},                // "Z - "
      {7, 10, 1, 7},  {7, 46, 1, 7},                   // blank definitions
      {21, 6, 1, 7},                                   // prompt
      {23, 6, 15, 7}, {23, 8, 15, 7}, {23, 67, 15, 7}, {23, 70, 15, 7},  // "F1-", "F10-"
      {23, 9, 1, 7},  {23, 71, 1, 7},                  // labels "Help", "Quit"
      {12, 80, 1, 7},                                  // the blank last column
  };
  // clang-format on
  for (const Coloured& cell : expected) {
    Cell shown = session->CellAt(cell.row, cell.column);
    // PC and ANSI number their colours differently (blue is 1 on the PC and 4 in ANSI), so the PC
    // number is converted before the comparison.
    EXPECT_EQ(shown.foreground, PcColour(cell.foreground)) << cell << "\n" << session->ScreenText();
    EXPECT_EQ(shown.background, PcColour(cell.background)) << cell;
    EXPECT_FALSE(shown.blink) << cell;
    EXPECT_FALSE(shown.reverse) << cell;
  }
}

TEST_F(MainScreen, WritesTheLettersInMainColorOnAMonochromeScreen) {
  SessionOptions monochrome;
  monochrome.setEnvironment["NO_COLOR"] = "1";
  auto session = Start(DefaultConfigFile(), kVeldorin, monochrome);
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  // The title serves as the reference, so the test doesn't depend on which colours or attributes
  // the monochrome screen uses.
  Cell title = session->CellAt(3, 36);
  for (Position place : {Position{7, 6}, Position{19, 42}, Position{23, 6}}) {
    Cell letter = session->CellAt(place.row, place.column);
    EXPECT_EQ(letter.foreground, title.foreground) << place;
    EXPECT_EQ(letter.background, title.background);
    EXPECT_EQ(letter.bold, title.bold);
    EXPECT_EQ(letter.underline, title.underline);
    EXPECT_EQ(letter.reverse, title.reverse);
  }
  // Without this check the comparisons above would also pass if title and letters were both bright
  // white.
  EXPECT_NE(session->CellAt(7, 6).foreground, PcColour(15));
}

TEST_F(MainScreen, ParksTheCursorOnThePromptRow) {
  auto session = Start(DefaultConfigFile());
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  // The position is polled, so a moment with the cursor elsewhere does not fail the test. Column
  // 29 lies two cells past the prompt's last character in column 27.
  EXPECT_TRUE(session->WaitFor([&] {
    return session->Cursor() == Position{21, 29};
  })) << session->Cursor().row
      << "," << session->Cursor().column;
}

TEST_F(MainScreen, F10ClearsTheTerminalInItsOwnColoursAndEndsWithCodeZero) {
  auto session = Start(DefaultConfigFile());
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  session->PressFunction(10);
  std::optional<ExitStatus> status = session->WaitForExit();
  // An empty status means that the program did not end in time; the test must stop before reading
  // through it.
  ASSERT_TRUE(status.has_value()) << session->ScreenText();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  // A blank row adds just its line end to the text, so 25 blank rows give 25 line ends.
  EXPECT_EQ(session->ScreenText(), std::string(25, '\n'));
  // The PC's screen cleared to light grey on black is the terminal cleared in its own colours.
  for (Position place : {Position{1, 1}, Position{3, 36}, Position{7, 6}, Position{13, 40}, Position{23, 9},
                         Position{24, 80}, Position{25, 40}}) {
    Cell cell = session->CellAt(place.row, place.column);
    // A cell painted light grey on black could look the same, but its colour kind would not be
    // Default.
    EXPECT_EQ(cell.foreground.kind, ColourKind::Default) << place;
    EXPECT_EQ(cell.background.kind, ColourKind::Default) << place;
  }
  EXPECT_EQ(session->Cursor(), (Position{1, 1})) << "where the shell's prompt follows";
  EXPECT_FALSE(session->AlternateScreen());
  // The menu shares the terminal's one screen, as it shared the PC's: it never asks for the
  // alternate one.
  const std::string& received = session->Received();
  // Finding the banner first proves that the output was captured; otherwise the three searches
  // below would pass on an empty string.
  ASSERT_NE(received.find("V E L D O R I N"), std::string::npos);
  EXPECT_EQ(received.find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(received.find("\x1b[?1047h"), std::string::npos);
  EXPECT_EQ(received.find("\x1b[?47h"), std::string::npos);
}

TEST_F(MainScreen, CtrlCAndUnboundExtendedKeysDoNothing) {
  auto session = Start(DefaultConfigFile());
  ASSERT_TRUE(WaitForMenu(*session)) << session->ScreenText();
  auto screenBesidesClock = [&] {
    std::string text;
    for (int row = 1; row <= 25; ++row) {
      // Row 21 also holds the clock, whose change would look like a reaction to a key. Its first
      // 30 columns, with the prompt, are added back at the end.
      if (row != 21) text += session->RowText(row) + "\n";
    }
    return text + session->Text(21, 1, 30);
  };
  const std::string before = screenBesidesClock();
  session->PressCtrl('c');
  // The pauses keep the keys apart, so that each arrives by itself and has time to show an effect.
  session->Pump(200ms);
  session->PressFunction(6);
  session->Pump(200ms);
  session->Press(Key::Up);
  session->Pump(200ms);
  session->PressFunction(11);
  session->WaitForQuiet();
  EXPECT_TRUE(session->Running());
  EXPECT_EQ(screenBesidesClock(), before);
  // An unchanged screen could also come from a hung program; a normal exit on F10 shows that it
  // still reads keys.
  session->PressFunction(10);
  std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << session->ScreenText();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

TEST_F(MainScreen, AColourThatIsNoNumberEndsWithRunTimeError106) {
  // The second line, "113a", is the colour. No menu is awaited, as the program is expected to end
  // by itself.
  auto session = Start("E\r\n113a\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n");
  std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << session->ScreenText();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 106);
  std::optional<Position> report = session->Find("Runtime error 106 at ");
  ASSERT_TRUE(report.has_value()) << session->ScreenText();
  // At column 1 of a line of its own at the bottom, never inside a box; the shell's prompt
  // comes on the line after it.
  EXPECT_EQ(report->column, 1) << session->ScreenText();
  // The last row but one, 24 on a 25-row screen, which leaves the bottom row for the shell's
  // prompt.
  EXPECT_EQ(report->row, session->Rows() - 1) << session->ScreenText();
  std::string line = session->RowText(report->row);
  // Cuts the blanks that pad the row. The report was found on this row, so text remains and back()
  // has a character to read.
  line.erase(line.find_last_not_of(' ') + 1);
  EXPECT_EQ(line.back(), '.') << line;
  EXPECT_FALSE(session->AlternateScreen());
}

}  // namespace
}  // namespace e2e
