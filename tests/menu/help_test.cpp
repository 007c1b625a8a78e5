// The F1 help window and the text-file viewer: what a help file of each shape shows.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/console.h"
#include "menu/add_item.h"
#include "menu/help.h"
#include "menu/main_screen.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"

namespace {

using HelpTest = MenuTest;

// The 11 rows of the help window's inner area (absolute columns 12 to 68, rows 9 to 19).
std::vector<std::string> HelpRows() {
  std::vector<std::string> rows;
  for (int row = 9; row <= 19; ++row) {
    std::string text = ScreenCells(row, 12, 68);
    // On a blank row the search finds nothing and returns npos; adding 1 wraps it to 0, and the
    // whole row is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

// Numbered lines, each filled with dots to exactly `width` characters and ended with CR LF. The
// width must be no less than the number text with its blank, as the subtraction is unsigned and
// would wrap.
std::string Lines(int from, int to, size_t width) {
  std::string text;
  for (int i = from; i <= to; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    line += std::string(width - line.size(), '.');
    text += line + "\r\n";
  }
  return text;
}

// One such line without its two line-end characters, as a row of the window shows it.
std::string Line(int i, size_t width) {
  std::string line = Lines(i, i, width);
  return line.substr(0, line.size() - 2);
}

TEST_F(HelpTest, HelpFiles) {
  const std::string seventy = std::string(57, 'a') + std::string(13, 'b');
  const std::string hundred = std::string(57, 'c') + std::string(23, 'd') + std::string(20, 'X');
  const struct {
    const char* name;
    std::optional<std::string> file;
    std::vector<std::string> rows;
  } cases[] = {
      {"none", std::nullopt, {"File does not exist. Press a key..."}},
      {"empty", "", {}},
      {"ten lines",
       Lines(1, 10, 56),
       {Line(1, 56), Line(2, 56), Line(3, 56), Line(4, 56), Line(5, 56), Line(6, 56), Line(7, 56), Line(8, 56),
        Line(9, 56), Line(10, 56), ""}},
      {"fifteen lines",
       Lines(1, 15, 56),
       {Line(6, 56), Line(7, 56), Line(8, 56), Line(9, 56), Line(10, 56), Line(11, 56), Line(12, 56), Line(13, 56),
        Line(14, 56), Line(15, 56), ""}},
      {"57 characters", std::string(57, 'x') + "\r\nnext\r\n", {std::string(57, 'x'), "", "next"}},
      {"70 characters", seventy + "\r\n", {std::string(57, 'a'), std::string(13, 'b')}},
      {"100 characters", hundred + "\r\nafter\r\n", {std::string(57, 'c'), std::string(23, 'd'), "after"}},
      {"no final line end", "first\r\nlast", {"first", "last"}},
      {"lone line feeds", "one\ntwo\n", {"one", "two"}},
  };
  for (const auto& c : cases) {
    ResetConsole();
    if (c.file) {
      directory.Write("HELP.VLD", *c.file);
    } else {
      std::remove(directory.PathOf("HELP.VLD").c_str());
    }
    ActivateMenuWindow();
    // No key: the run stops while the window waits for its key, so the window can be read.
    const RunOutcome outcome = Run([] { ShowHelp(); });
    ASSERT_TRUE(outcome.scriptEnded) << c.name;
    std::vector<std::string> expected = c.rows;
    expected.resize(11);
    EXPECT_EQ(HelpRows(), expected) << c.name;
  }
}

TEST_F(HelpTest, TheWindowWaitsWithTheCursorParkedThenPutsTheScreenBack) {
  WriteConfig();
  directory.Write("HELP.VLD", "Press a letter to run its program.\r\n");
  machine.Press("F1");
  const RunOutcome waiting = RunMenu();
  ASSERT_TRUE(waiting.scriptEnded);
  EXPECT_EQ(ScreenCells(8, 36, 43), "═ Help ═");
  EXPECT_EQ(ScreenCells(9, 12, 45), "Press a letter to run its program.");
  EXPECT_TRUE(CellsHaveAttribute(9, 12, 68, 27));
  EXPECT_EQ(Console().cursorX, 31);
  EXPECT_EQ(Console().cursorY, 18);
}

TEST_F(HelpTest, ClosingKeyIsDroppedAndTheMainScreenComesBackExactly) {
  WriteConfig();
  machine.After(1000);
  const RunOutcome first = RunMenu();
  ASSERT_TRUE(first.scriptEnded);
  const std::string mainScreen = ScreenText();

  FakeMachine second;
  // The second run starts on a new machine at the same time of day as the first, so the clock in
  // the two screens can agree.
  UseMachine(second);
  second.Press("F1").Type("z").After(1000);
  Run([] { RunMenuProgram(); });
  EXPECT_EQ(ScreenText(), mainScreen);
  EXPECT_EQ(CursorColumn(), 28);
  EXPECT_EQ(CursorRow(), 20);
  InstallMachine(&machine);
}

TEST_F(HelpTest, FrenchHelpReadsAide) {
  WriteConfig('F');
  directory.Write("HELP.VLD", "english\r\n");
  directory.Write("AIDE.VLD",
                  "fran\x87"
                  "ais\r\n");  // ç in code page 437
  machine.Press("F1");
  RunMenu();
  EXPECT_EQ(ScreenCells(8, 36, 43), "═ Aide ═");
  EXPECT_EQ(ScreenCells(9, 12, 19), "français");
}

TEST_F(HelpTest, ControlBytesInAHelpFileAreGlyphs) {
  WriteConfig();
  directory.Write("HELP.VLD",
                  "\x1b[2J\x07"
                  "bell\r\n");
  machine.Press("F1");
  RunMenu();
  EXPECT_EQ(ScreenCells(9, 12, 20), "←[2J•bell");
}

// The help files of both sample sets as their windows show them: the F1 window (absolute rows
// 9 to 19) and the add dialogue's help (rows 3 to 14), 57 columns each. Every line of a file
// stands on a row of its own, in order from the first row, none wrapped onto the next row and
// none scrolled out of view; the row below the last line stays free.
struct SampleHelp {
  const char* path;  // below the samples' directory
  bool addHelp;      // shown by F2 rather than F1
};
constexpr SampleHelp kSampleHelp[] = {
    {"HELP.VLD", false},   {"AIDE.VLD", false},       {"ADDHELP.VLD", true},
    {"ADDAIDE.VLD", true}, {"kiosk/HELP.VLD", false}, {"kiosk/AIDE.VLD", false},
};

std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST_F(HelpTest, TheSampleHelpFilesFitTheirWindows) {
  WriteConfig();
  for (const SampleHelp& sample : kSampleHelp) {
    std::ifstream file(std::string(VELDORIN_SAMPLES_DIR) + "/" + sample.path, std::ios::binary);
    ASSERT_TRUE(file) << sample.path;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<std::string> lines = LinesOf(bytes);
    ASSERT_FALSE(lines.empty()) << sample.path << " has CR LF line ends";
    // Under the English names, which are the ones an English screen opens.
    directory.Write(sample.addHelp ? "ADDHELP.VLD" : "HELP.VLD", bytes);
    ResetConsole();
    ResetMenuState();
    ActivateMenuWindow();
    Run([&] { sample.addHelp ? AddItem() : ShowHelp(); });
    const int firstRow = sample.addHelp ? 3 : 9;
    const int lastRow = sample.addHelp ? 14 : 19;
    ASSERT_LT(static_cast<int>(lines.size()), lastRow - firstRow + 1) << sample.path << ": too many lines";
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string row = ScreenCells(firstRow + static_cast<int>(i), 12, 68);
      row.erase(row.find_last_not_of(' ') + 1);
      EXPECT_EQ(row, Utf8(lines[i])) << sample.path << ", line " << i + 1;
    }
    EXPECT_EQ(ScreenCells(firstRow + static_cast<int>(lines.size()), 12, 68), std::string(57, ' '))
        << sample.path << ": the row below its last line";
  }
}

}  // namespace
