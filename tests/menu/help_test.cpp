// The F1 help window and the text-file viewer: what a help file of each shape shows.
#include <cstdio>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "foundations/console.h"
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
  // Of the 100 characters the first 80 are shown, 57 in one row and 23 in the next. The twenty X
  // must not appear anywhere.
  const std::string hundred = std::string(57, 'c') + std::string(23, 'd') + std::string(20, 'X');
  const struct {
    const char* name;
    std::optional<std::string> file;
    std::vector<std::string> rows;
  } cases[] = {
      {"none", std::nullopt, {"File does not exist. Press a key..."}},
      {"empty", "", {}},
      {"ten lines", Lines(1, 10, 56),
       {Line(1, 56), Line(2, 56), Line(3, 56), Line(4, 56), Line(5, 56), Line(6, 56), Line(7, 56), Line(8, 56),
        Line(9, 56), Line(10, 56), ""}},
      {"fifteen lines", Lines(1, 15, 56),
       {Line(6, 56), Line(7, 56), Line(8, 56), Line(9, 56), Line(10, 56), Line(11, 56), Line(12, 56),
        Line(13, 56), Line(14, 56), Line(15, 56), ""}},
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
      // Takes away any help file left by an earlier case, so the order of the cases does not
      // matter.
      std::remove(directory.PathOf("HELP.VLD").c_str());
    }
    ActivateMenuWindow();
    // No key: the run stops while the window waits for its key, so the window can be read.
    const RunOutcome outcome = Run([] { ShowHelp(); });
    ASSERT_TRUE(outcome.scriptEnded) << c.name;
    std::vector<std::string> expected = c.rows;
    // Rows a case does not name are expected to be blank.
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
  // Both files exist, so a menu that read the wrong one would show the English text.
  directory.Write("HELP.VLD", "english\r\n");
  directory.Write("AIDE.VLD", "fran\x87" "ais\r\n");  // ç in code page 437
  machine.Press("F1");
  RunMenu();
  EXPECT_EQ(ScreenCells(8, 36, 43), "═ Aide ═");
  EXPECT_EQ(ScreenCells(9, 12, 19), "français");
}

TEST_F(HelpTest, ControlBytesInAHelpFileAreGlyphs) {
  WriteConfig();
  // Escape and bell have to appear as the characters ← and •, with the screen not cleared and
  // "[2J" left as plain text. The literal is split because the b of "bell" is a hexadecimal digit.
  directory.Write("HELP.VLD", "\x1b[2J\x07" "bell\r\n");
  machine.Press("F1");
  RunMenu();
  EXPECT_EQ(ScreenCells(9, 12, 20), "←[2J•bell");
}

TEST_F(HelpTest, TheSampleHelpFilesFitTheWindow) {
  for (const char* name : {"HELP.VLD", "AIDE.VLD"}) {
    // Opened as binary so that the CR characters reach the check of the line ends below.
    std::ifstream sample(std::string(VELDORIN_SAMPLES_DIR) + "/" + name, std::ios::binary);
    ASSERT_TRUE(sample) << name;
    const std::string bytes((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    // Each sample is stored under the English name, because the menu language is not switched
    // here.
    directory.Write("HELP.VLD", bytes);
    ResetConsole();
    ActivateMenuWindow();
    Run([] { ShowHelp(); });
    const std::string firstLine = bytes.substr(0, bytes.find("\r\n"));
    // The file's first line is still in the top row only if nothing has scrolled, which means the
    // text fits.
    EXPECT_EQ(HelpRows().front(), Utf8(firstLine)) << name << " scrolled";
    EXPECT_EQ(HelpRows().back(), "") << name << ": the last row stays free";
    EXPECT_EQ(bytes.find('\n', 0) - 1, bytes.find('\r', 0)) << name << " has CR LF line ends";
  }
}

}  // namespace
