// The setup program in a real terminal: the help notice it leaves standing, the colour chart
// and its prompts, the file it saves on Esc, what the menu program shows after a run by hand,
// and a run through utility 5 of the menu, after which the menu shows what was saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The cell colours of a PC attribute byte (blink aside).
struct Attribute {
  Colour foreground;
  Colour background;
};

// Bits 0 to 3 pick the foreground and bits 4 to 6 the background; bit 7 is masked off. 113 is
// 0x71, so foreground 1 and background 7, which PcColour turns into palette entries 19 and 248. 27
// is 0x1B, foreground 11 on background 1, entries 87 and 19.
Attribute AttributeOf(int attribute) { return {PcColour(attribute & 15), PcColour((attribute >> 4) & 7)}; }

::testing::AssertionResult CellHasAttribute(const TerminalSession& session, int row, int column, int attribute) {
  Cell cell = session.CellAt(row, column);
  Attribute expected = AttributeOf(attribute);
  // A blinking cell fails even when both colours match, because the attribute wanted has no way to
  // ask for blinking.
  if (cell.foreground == expected.foreground && cell.background == expected.background && !cell.blink) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "row " << row << " column " << column << " \"" << cell.text
                                       << "\": foreground " << cell.foreground << ", background " << cell.background
                                       << (cell.blink ? ", blinking" : "") << "; attribute " << attribute << " wanted";
}

// The texts of the setup program that the tests type against, by language.
struct SetupTexts {
  const char* name;
  // Row and column of the prompt's first cell, both counted from 1. The two languages differ in
  // the column, so a menu drawn in the wrong language or place does not satisfy SetupMenuShown.
  Position menuPromptAt;
  std::string menuPrompt;
  std::string windowTitle;
  std::string mainColourPrompt;
  std::string helpColourPrompt;
  std::string firstTitlePrompt;
  std::string secondTitlePrompt;
};

// The test cases below keep a pointer to this object and to the French one rather than a copy, so
// both have to live as long as the registered tests do.
const SetupTexts kEnglishSetup{"English",
                               {16, 22},
                               "     Your choice <1 - 4> : ",
                               "VELDORIN Setup - ESC to quit",
                               "MAIN MENU Choice <1..127> : ",
                               "HELP MENU Choice <1..127> : ",
                               "Input 1st line <ex: Company Name> : ",
                               "Input 2nd line <ex: Dept. Name>   : "};
const SetupTexts kFrenchSetup{"French",
                              {16, 17},
                              "        Votre choix <1 - 4> : ",
                              "Configuration VELDORIN - ESC pour terminer",
                              "MEMU PRINCIPAL - Choix <1..127>    : ",
                              "MENU D'AIDE - Choix <1..127>       : ",
                              "Inscrivez la 1ère ligne <ex: nom de la compagnie> :",
                              "Inscrivez la 2ème ligne <ex: nom du service>      :"};

// The prompt shows that the menu has been drawn, and the quiet after it that nothing more is
// coming, so the caller can send its next key. TypeColours and TypeTitles end here, which lets
// their calls follow one another directly.
bool SetupMenuShown(TerminalSession& session, const SetupTexts& texts) {
  return session.WaitForTextAt(texts.menuPromptAt.row, texts.menuPromptAt.column, texts.menuPrompt) &&
         session.WaitForQuiet();
}

// Choice 1 on a colour screen: both colours typed at their prompts.
bool TypeColours(TerminalSession& session, const SetupTexts& texts, int mainColor, int helpColor) {
  // The setup menu must already be standing. Both numbers have to lie between 1 and 127: the
  // prompt asks again for anything else, the next text waited for would then not come, and the
  // result would be false.
  session.Send("1");
  if (!session.WaitForText(texts.mainColourPrompt) || !session.WaitForQuiet()) return false;
  session.Send(std::to_string(mainColor) + "\r");
  if (!session.WaitForText(texts.helpColourPrompt) || !session.WaitForQuiet()) return false;
  session.Send(std::to_string(helpColor) + "\r");
  return SetupMenuShown(session, texts);
}

// Choice 2: both title lines typed.
bool TypeTitles(TerminalSession& session, const SetupTexts& texts, const std::string& title1,
                const std::string& title2) {
  // The setup menu must already be standing here too. An empty title sends Enter alone, as
  // UtilityFive does for the second line.
  session.Send("2");
  if (!session.WaitForText(texts.firstTitlePrompt) || !session.WaitForQuiet()) return false;
  session.Send(title1 + "\r");
  if (!session.WaitForText(texts.secondTitlePrompt) || !session.WaitForQuiet()) return false;
  session.Send(title2 + "\r");
  return SetupMenuShown(session, texts);
}

// No status in time, an end that is not a normal exit and a code other than 0 all give the same
// false, so the callers add the screen's text to the failure.
bool EndedWithCodeZero(TerminalSession& session) {
  std::optional<ExitStatus> status = session.WaitForExit();
  return status.has_value() && status->exited && status->code == 0;
}

// Column where the menu program starts a centred title of `length` characters.
int CentredColumn(int length) { return 2 + (78 - length) / 2; }

// Looks at the key row, which reads the same in both languages, so it serves English and French
// menus alike. WaitForMainScreen also wants the prompt, which is English unless the caller passes
// another.
bool MainScreenShown(TerminalSession& session) { return session.WaitForTextAt(23, 6, "F1-") && session.WaitForQuiet(); }

std::unique_ptr<TerminalSession> Start(const TempDir& directory, const std::string& program,
                                       std::vector<std::string> arguments = {}, bool monochrome = false) {
  SessionOptions options = ProgramOptions(directory, program, std::move(arguments));
  // ProgramOptions lists NO_COLOR among the variables to remove, so a monochrome start relies on a
  // value in setEnvironment winning over that list.
  if (monochrome) options.setEnvironment["NO_COLOR"] = "1";
  auto session = std::make_unique<TerminalSession>(options);
  // An EXPECT, because googletest's ASSERT macros return without a value and cannot be used in a
  // function that returns a pointer. The session comes back even when the start failed, and the
  // caller's next wait then ends the test.
  EXPECT_TRUE(session->Started()) << session->StartError();
  return session;
}

class SetupProgram : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so no test sees another's files. As a member it
  // also outlives the sessions, which are local to the test bodies and therefore end before the
  // directory goes.
  TempDir directory;
};

// --- The help notice -------------------------------------------------------------------------

struct NoticeCase {
  const char* name;
  std::vector<std::string> arguments;
  // 0 when the notice was asked for or no word was given, 2 when a word was not understood.
  int exitCode = 0;
  std::string belowNotice;  // what stands on row 19 after the program ended
};

// googletest finds this overload through the namespace of its argument, so it must stay in the
// same namespace as NoticeCase. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const NoticeCase& notice, std::ostream* out) { *out << notice.name; }

class HelpNotice : public SetupProgram, public ::testing::WithParamInterface<std::tuple<NoticeCase, bool>> {};

TEST_P(HelpNotice, StandsOnTheTerminalAfterTheEndAndLeavesTheFileAsItWas) {
  const auto& [notice, withFile] = GetParam();
  // Bytes the setup program would never write: LF line ends, a colour beyond a byte.
  const std::string file = "F\n300\n-1\nHAND MADE\n\n27,\n";
  if (withFile) directory.Write("VELDORIN.VLD", file);
  auto session = Start(directory, kSetupvld, notice.arguments);
  // No key is sent before this wait: the program has to print the notice and end by itself.
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value() && status->exited) << session->ScreenText();
  EXPECT_EQ(status->code, notice.exitCode);

  // Rows that are missing here are expected to be blank. The list must stay in ascending order,
  // because the loop below walks through it once and a row out of order would never be matched.
  const std::vector<std::pair<int, std::string>> rows = {
      {2, "SETUPVLD requires one of the following parameters: "},
      {4, "      E : english version"},
      {5, "      F : french version"},
      {6, "      ? : this help notice"},
      {8, "Example : setupvld e (will provide english version)"},
      {10, Repeat("═", 51)},
      {12, "SETUPVLD requiert un des paramètres suivants:"},
      {14, "      E : version anglaise"},
      {15, "      F : version française"},
      {16, "      ? : le présent avis"},
      {18, "Exemple : setupvld f (pour accéder la version française)"},
  };
  std::string expected;
  // Builds all 25 rows, each ended by a newline. Row 1 is not in the list and gives a bare
  // newline, row 2 takes the first entry and moves `next` on to the entry for row 4, row 3 is
  // blank again, and so on.
  for (int row = 1, next = 0; row <= 25; ++row) {
    if (next < static_cast<int>(rows.size()) && rows[next].first == row) {
      // The screen text it is compared with carries no trailing blanks, so the closing space of
      // the row 2 entry has to go.
      std::string text = rows[next++].second;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      expected += text;
    }
    // Row 19 has no entry in the list, so a usage error's line is all that can stand there; for
    // the other cases the string is empty and the row stays blank.
    if (row == 19) expected += notice.belowNotice;
    expected += "\n";
  }
  EXPECT_EQ(session->ScreenText(), expected);
  // Text returns the cells with their blanks, which the trimmed comparison above leaves out: 51
  // characters including the closing space, and one blank cell after them.
  EXPECT_EQ(session->Text(2, 1, 52), rows[0].second + " ");
  // A usage error's line stands under the notice; the cursor then starts the row below it.
  EXPECT_EQ(session->Cursor(), (Position{notice.belowNotice.empty() ? 19 : 20, 1}));
  // Attribute 7 is light grey on black, palette entries 248 and 16. One cell from each language's
  // half of the notice is looked at.
  EXPECT_TRUE(CellHasAttribute(*session, 2, 1, 7));
  EXPECT_TRUE(CellHasAttribute(*session, 12, 20, 7));
  EXPECT_GE(session->Bells(), 1);
  // A terminal drops what was drawn on the alternate screen when a program leaves it, so a notice
  // meant to remain has to be written on the normal one.
  EXPECT_FALSE(session->AlternateScreen());

  if (withFile) {
    EXPECT_EQ(directory.Read("VELDORIN.VLD"), file);
  } else {
    EXPECT_FALSE(directory.Exists("VELDORIN.VLD"));
  }
  // Nothing else was written beside it, not even a temporary file.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory.Path())) ++entries;
  EXPECT_EQ(entries, withFile ? 1 : 0);
}

// Five parameter cases, each with and without a file in the directory, make ten runs.
INSTANTIATE_TEST_SUITE_P(
    Parameters, HelpNotice,
    ::testing::Combine(
        ::testing::Values(NoticeCase{"None", {}, 0, ""}, NoticeCase{"QuestionMark", {"?"}, 0, ""},
                          NoticeCase{"QuestionMarkThenE", {"?", "e"}, 0, ""},
                          // Words the notice does not name show it as a usage error.
                          NoticeCase{"OtherLetter", {"x"}, 2, "setupvld: unknown parameter 'x' / paramètre inconnu"},
                          NoticeCase{"LongerWord", {"EN"}, 2, "setupvld: unknown parameter 'EN' / paramètre inconnu"}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<NoticeCase, bool>>& param) {
      // googletest wants these names unique, so the file flag has to be part of them, as in
      // QuestionMarkWithFile and QuestionMarkWithoutFile.
      return std::string(std::get<0>(param.param).name) + (std::get<1>(param.param) ? "WithFile" : "WithoutFile");
    });

// --- Esc at once ------------------------------------------------------------------------------

struct SaveCase {
  const char* name;
  std::vector<std::string> arguments;
  bool monochrome;
  // No value means that no file is written before the run, which is not the same as starting from
  // an empty file.
  std::optional<std::string> fileBefore;
  const SetupTexts* texts;
  // Compared byte for byte, line ends included.
  std::string fileAfter;
};

void PrintTo(const SaveCase& save, std::ostream* out) { *out << save.name; }

class EscAtOnce : public SetupProgram, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(EscAtOnce, SavesTheFileClearsTheScreenAndEndsWithCodeZero) {
  const SaveCase& save = GetParam();
  if (save.fileBefore) directory.Write("VELDORIN.VLD", *save.fileBefore);
  auto session = Start(directory, kSetupvld, save.arguments, save.monochrome);
  ASSERT_TRUE(session->WaitForText(save.texts->windowTitle)) << session->ScreenText();
  ASSERT_TRUE(SetupMenuShown(*session, *save.texts)) << session->ScreenText();
  session->Send(keys::kEsc);
  ASSERT_TRUE(EndedWithCodeZero(*session)) << session->ScreenText();
  // Read after the process has ended, so that the save is complete and cannot be caught halfway.
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), save.fileAfter);
  // 25 bare newlines are 25 blank rows: the setup window is gone from the terminal.
  EXPECT_EQ(session->ScreenText(), std::string(25, '\n'));
  // VELDORIN.VLD is the one entry allowed. printer.out would count as well, since ProgramOptions
  // points the printer into this directory, and a run that prints nothing must not create it.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory.Path())) ++entries;
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

// Without a file the saved one holds defaults that depend on the screen: 113 (blue on light grey)
// and 27 in colour, 112 (black on light grey) and 7 (light grey on black) in monochrome. The empty
// fifth line is the second title.
INSTANTIATE_TEST_SUITE_P(Runs, EscAtOnce,
                         ::testing::Values(SaveCase{"LowerCaseEWithoutFile",
                                                    {"e"},
                                                    false,
                                                    std::nullopt,
                                                    &kEnglishSetup,
                                                    ConfigFile({"E", "113", "27", "MAIN MENU", "", "0,"})},
                                           // Only the first word counts.
                                           SaveCase{"TwoWordsBeginningWithF",
                                                    {"f", "e"},
                                                    false,
                                                    std::nullopt,
                                                    &kFrenchSetup,
                                                    ConfigFile({"F", "113", "27", "MAIN MENU", "", "0,"})},
                                           SaveCase{"MonochromeWithoutFile",
                                                    {"E"},
                                                    true,
                                                    std::nullopt,
                                                    &kEnglishSetup,
                                                    ConfigFile({"E", "112", "7", "MAIN MENU", "", "0,"})},
                                           // The language line is the run's; a colour beyond a byte and the LF line
                                           // ends are kept as the file held them.
                                           SaveCase{"FileWithLfLineEnds",
                                                    {"F"},
                                                    false,
                                                    std::string("E\n300\n-1\nHAND MADE\nSECOND\n27,\n"),
                                                    &kFrenchSetup,
                                                    std::string("F\n300\n-1\nHAND MADE\nSECOND\n27,\n")}),
                         [](const ::testing::TestParamInfo<SaveCase>& param) { return std::string(param.param.name); });

// --- The colour chart -------------------------------------------------------------------------

TEST_F(SetupProgram, ColourChartShowsEveryAttributeInItselfAndThePromptsAskAgainForBadNumbers) {
  directory.Write("VELDORIN.VLD", DefaultConfigFile());
  auto session = Start(directory, kSetupvld, {"e"});
  ASSERT_TRUE(SetupMenuShown(*session, kEnglishSetup)) << session->ScreenText();
  session->Send("1");
  ASSERT_TRUE(session->WaitForTextAt(20, 1, kEnglishSetup.mainColourPrompt) && session->WaitForQuiet())
      << session->ScreenText();

  EXPECT_EQ(session->Text(2, 5, 65), "          Menu colors               │          Couleurs des menus")
      << session->ScreenText();
  // Each chart row is one background and each column of five cells one foreground. Attribute 27
  // stands at row 5 + 1 = 6, column 1 + 5 * 11 = 56; attribute 127 at row 12, columns 76 to 80, so
  // the chart fills the width exactly.
  for (int attribute = 0; attribute < 128; ++attribute) {
    const int row = 5 + attribute / 16;
    const int column = 1 + 5 * (attribute % 16);
    // Five characters and the terminating zero; numbers up to 127 fit the three digits, so nothing
    // is cut off.
    char sample[6];
    std::snprintf(sample, sizeof sample, " %3d ", attribute);
    EXPECT_EQ(session->Text(row, column, 5), sample) << session->ScreenText();
    // The blanks around the number are checked too, since the background has to fill the whole
    // sample.
    for (int cell = 0; cell < 5; ++cell) EXPECT_TRUE(CellHasAttribute(*session, row, column + cell, attribute));
  }
  // The chart's eight rows end at 12, and the row under them stays empty.
  EXPECT_EQ(session->RowText(13), std::string(80, ' '));
  EXPECT_EQ(session->Text(16, 1, 41), "If you choose no. 27, your foreground   │");
  EXPECT_EQ(session->Text(17, 1, 41), "will be cyan on a blue background.      │");
  // The current colour in its own attribute across the whole row.
  EXPECT_EQ(session->Text(19, 1, 31), "Current main menu color   : 113");
  EXPECT_TRUE(CellHasAttribute(*session, 19, 1, 113));
  EXPECT_TRUE(CellHasAttribute(*session, 19, 80, 113));
  EXPECT_TRUE(CellHasAttribute(*session, 20, 1, 7));
  // The prompt takes 28 cells from column 1, so typing starts in column 29.
  EXPECT_EQ(session->Cursor(), (Position{20, 29}));

  // 0 is asked again on the next row; Enter alone moves down without a new prompt.
  session->Send("0\r");
  ASSERT_TRUE(session->WaitForTextAt(21, 1, kEnglishSetup.mainColourPrompt)) << session->ScreenText();
  session->Send("\r");
  ASSERT_TRUE(session->WaitFor([&] { return session->Cursor() == Position{22, 1}; })) << session->ScreenText();
  // Typed on row 22, where Enter alone left the cursor without a prompt; 128 is the first number
  // above the range, and the question comes back on row 23.
  session->Send("128\r");
  ASSERT_TRUE(session->WaitForTextAt(23, 1, kEnglishSetup.mainColourPrompt)) << session->ScreenText();
  // The leading number counts and the words after it are ignored: the file read at the end of the
  // test holds 30. Being accepted, it leads on to the help colour on rows 24 and 25.
  session->Send("30 yellow on blue\r");
  ASSERT_TRUE(session->WaitForTextAt(25, 1, kEnglishSetup.helpColourPrompt) && session->WaitForQuiet())
      << session->ScreenText();
  // The digits begin in column 1, which confirms that no prompt was drawn on this row.
  EXPECT_EQ(session->Text(22, 1, 4), "128 ");
  EXPECT_EQ(session->Text(24, 1, 30), "Current help screen color : 27");
  EXPECT_TRUE(CellHasAttribute(*session, 24, 80, 27));
  // Text that is no number is asked again like a number out of range; the screen scrolls.
  session->Send("blue\r");
  // The question stood on row 25, the last one, so Enter moves everything up by one: the answered
  // line is now on row 24 and the new prompt on row 25. The chart's first row has moved from 5 to
  // 4 in the same way.
  ASSERT_TRUE(session->WaitForTextAt(24, 1, kEnglishSetup.helpColourPrompt + "blue")) << session->ScreenText();
  ASSERT_TRUE(session->WaitForTextAt(25, 1, kEnglishSetup.helpColourPrompt)) << session->ScreenText();
  EXPECT_EQ(session->Text(4, 1, 5), "   0 ") << "the chart scrolls with the prompts";
  // The highest number the prompt accepts.
  session->Send("127\r");
  ASSERT_TRUE(SetupMenuShown(*session, kEnglishSetup)) << session->ScreenText();
  session->Send(keys::kEsc);
  ASSERT_TRUE(EndedWithCodeZero(*session)) << session->ScreenText();
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), ConfigFile({"E", "30", "127", "MAIN MENU", "", "0,"}));
}

// --- A run by hand, then the menu program ------------------------------------------------------

TEST_F(SetupProgram, ColoursTitlesAndPrinterStringSavedByHandAreWhatTheMenuShowsAndSends) {
  // All six lines differ from what the run is to save, so a line the setup program failed to
  // replace shows up in the comparison.
  directory.Write("VELDORIN.VLD", ConfigFile({"F", "113", "27", "OLD TITLE", "OLD SECOND", "0,"}));
  auto setup = Start(directory, kSetupvld, {"e"});
  ASSERT_TRUE(SetupMenuShown(*setup, kEnglishSetup)) << setup->ScreenText();
  // 30: yellow on blue; 78: yellow on red.
  ASSERT_TRUE(TypeColours(*setup, kEnglishSetup, 30, 78)) << setup->ScreenText();
  ASSERT_TRUE(TypeTitles(*setup, kEnglishSetup, "Payroll Department", "Second floor")) << setup->ScreenText();
  setup->Send("3");
  ASSERT_TRUE(setup->WaitForTextAt(8, 1, "Configuration string : ") && setup->WaitForQuiet()) << setup->ScreenText();
  // Typed without a comma at the end; the saved line has one. The three decimal numbers are the
  // bytes 0x1B, 0x13 and 0x0F that the printer file must then begin with.
  setup->Send("27,19,15\r");
  // Choice 3 waits for a key before its menu comes back, unlike choice 4 below.
  ASSERT_TRUE(setup->WaitForText("Press any key...") && setup->WaitForQuiet()) << setup->ScreenText();
  setup->Send(" ");
  ASSERT_TRUE(SetupMenuShown(*setup, kEnglishSetup)) << setup->ScreenText();
  // Choice 4 sends the new string and the English test line with the setup program's line ends,
  // and comes back without a pause.
  const std::string tested = "\x1b\x13\x0f" + std::string("VELDORIN makes it easy....") + "\r\n\n\r\r\n";
  setup->Send("4");
  // Another process fills the file, so its length is polled until the whole of the expected output
  // can be there. The bytes themselves are compared at the end of the test.
  ASSERT_TRUE(setup->WaitFor([&] { return directory.Read("printer.out").size() >= tested.size(); }))
      << setup->ScreenText();
  ASSERT_TRUE(SetupMenuShown(*setup, kEnglishSetup)) << setup->ScreenText();
  setup->Send(keys::kEsc);
  ASSERT_TRUE(EndedWithCodeZero(*setup)) << setup->ScreenText();
  // An ASSERT, since the menu started next reads this file and its checks mean nothing if the
  // content is wrong.
  ASSERT_EQ(directory.Read("VELDORIN.VLD"),
            ConfigFile({"E", "30", "78", "Payroll Department", "Second floor", "27,19,15,"}));

  auto menu = Start(directory, kVeldorin);
  ASSERT_TRUE(MainScreenShown(*menu)) << menu->ScreenText();
  // 18 characters are centred from column 2 + (78 - 18) / 2 = 32, and the 12 of the second line
  // from column 35.
  EXPECT_EQ(menu->Text(3, CentredColumn(18), 18), "Payroll Department") << menu->ScreenText();
  EXPECT_EQ(menu->Text(4, CentredColumn(12), 12), "Second floor");
  EXPECT_EQ(menu->Text(21, 3, 25), "   Your choice <A - Z> : ") << "the file's letter is E now";
  EXPECT_TRUE(CellHasAttribute(*menu, 1, 1, 30));
  EXPECT_TRUE(CellHasAttribute(*menu, 3, CentredColumn(18), 30));
  EXPECT_TRUE(CellHasAttribute(*menu, 23, 9, 30));
  // 0x1F keeps background 1 of the main colour, 30 or 0x1E, and raises the foreground from 14 to
  // 15.
  EXPECT_TRUE(CellHasAttribute(*menu, 7, 6, 0x1F)) << "letters in bright white on the main background";
  // The dialogue windows in helpColor.
  menu->PressFunction(5);
  ASSERT_TRUE(menu->WaitForTextAt(19, 12, " Your choice <1 - 8> : ") && menu->WaitForQuiet()) << menu->ScreenText();
  EXPECT_TRUE(CellHasAttribute(*menu, 7, 10, 78));
  EXPECT_TRUE(CellHasAttribute(*menu, 9, 14, 78));
  // Utility 1 sends the string the setup program stored.
  menu->Send("1");
  ASSERT_TRUE(menu->WaitFor([&] { return directory.Read("printer.out").size() >= 3; })) << menu->ScreenText();
  ASSERT_TRUE(menu->WaitForTextAt(19, 12, " Your choice <1 - 8> : ") && menu->WaitForQuiet()) << menu->ScreenText();
  menu->Send(keys::kEsc);
  // The utilities window has ESC in its title, so the word's disappearance shows that the window
  // has closed. F10 is sent after that, when the main screen takes the keys again.
  ASSERT_TRUE(menu->WaitFor([&] { return !menu->Find("ESC").has_value(); })) << menu->ScreenText();
  menu->PressFunction(10);
  ASSERT_TRUE(EndedWithCodeZero(*menu)) << menu->ScreenText();
  // Both programs wrote to the same file: the setup program's test output must still be there,
  // with the menu's three bytes added after it.
  EXPECT_EQ(directory.Read("printer.out"), tested + "\x1b\x13\x0f");
}

TEST_F(SetupProgram, TestPrinterWithAPrinterThatCannotBeOpenedListsTheReasonsAndTakesAnyKey) {
  // This directory is never created, so the printer file inside it cannot be opened. The last
  // check makes sure that the program did not create it either.
  const std::filesystem::path offline = directory.PathOf("offline");
  SessionOptions options = ProgramOptions(directory, kSetupvld, {"f"});
  // Has to be set before the session is constructed, because the program starts with the
  // environment it finds in the options. Start offers no way to change this one, hence the session
  // built by hand.
  options.setEnvironment["VELDORIN_LPT1"] = (offline / "printer.out").string();
  TerminalSession setup(options);
  ASSERT_TRUE(setup.Started()) << setup.StartError();
  ASSERT_TRUE(SetupMenuShown(setup, kFrenchSetup)) << setup.ScreenText();
  // Counted before the choice, so that a bell rung earlier cannot pass for the one that goes with
  // the message.
  const int bellsBefore = setup.Bells();
  setup.Send("4");
  ASSERT_TRUE(setup.WaitForTextAt(8, 1, "Pressez une clé...") && setup.WaitForQuiet()) << setup.ScreenText();
  // The message fills rows 1 to 8. The 18 newlines after it end row 8 and the 17 blank rows below,
  // which makes 25.
  const std::string expected =
      "Soit que votre imprimante :\n\n"
      " - n'est pas en marche.\n - est déjà occupée.\n - n'a plus de papier.\n - n'existe pas.\n\n"
      "Pressez une clé..." +
      std::string(18, '\n');
  EXPECT_EQ(setup.ScreenText(), expected);
  EXPECT_GT(setup.Bells(), bellsBefore);
  setup.Send("x");
  ASSERT_TRUE(SetupMenuShown(setup, kFrenchSetup)) << setup.ScreenText();
  setup.Send(keys::kEsc);
  ASSERT_TRUE(EndedWithCodeZero(setup)) << setup.ScreenText();
  EXPECT_FALSE(std::filesystem::exists(offline));
}

// --- Utility 5 of the menu --------------------------------------------------------------------

enum class SetupPlace { WorkingDirectory, BesideTheMenu };

struct UtilityFiveCase {
  const char* name;
  const char* program;
  // First line of the file before the run. For the single-language editions it is deliberately the
  // other language's letter, so that savedLetter shows which one was handed over.
  const char* languageLine;
  SetupPlace place;
  const SetupTexts* setupTexts;
  std::string savedLetter;
  std::string menuPrompt;    // the main screen's prompt after the run
  std::string choicePrompt;  // the utilities window's, absolute row 19, column 12
};

void PrintTo(const UtilityFiveCase& run, std::ostream* out) { *out << run.name; }

class UtilityFive : public SetupProgram, public ::testing::WithParamInterface<UtilityFiveCase> {
 protected:
  void SetUp() override { SetupProgram::SetUp(); }
};

const std::string kEnglishMenuPrompt = "   Your choice <A - Z> : ";
const std::string kFrenchMenuPrompt = "   Votre choix <A - Z> : ";

TEST_P(UtilityFive, RunsTheSetupProgramInTheMenusLanguageAndTheMenuShowsWhatItSaved) {
  const UtilityFiveCase& run = GetParam();
  directory.Write("VELDORIN.VLD", ConfigFile({run.languageLine, "113", "27", "BEFORE", "", "0,"}));
  std::string menuProgram = run.program;
  if (run.place == SetupPlace::BesideTheMenu) {
    // An installed pair: the menu finds setupvld beside its own executable.
    const std::filesystem::path bin = directory.PathOf("bin");
    std::filesystem::create_directory(bin);
    // The copy is called veldorin whichever edition is under test. In this case the working
    // directory itself holds no setupvld, so the one in bin is what the menu has to find.
    std::filesystem::copy_file(run.program, bin / "veldorin");
    std::filesystem::copy_file(kSetupvld, bin / "setupvld");
    menuProgram = (bin / "veldorin").string();
  } else {
    // Here the menu runs from its build path, and the working directory offers the setup program
    // through a link of the expected name.
    std::filesystem::create_symlink(kSetupvld, directory.PathOf("setupvld"));
  }
  auto menu = Start(directory, menuProgram);
  ASSERT_TRUE(MainScreenShown(*menu)) << menu->ScreenText();
  menu->PressFunction(5);
  ASSERT_TRUE(menu->WaitForTextAt(19, 12, run.choicePrompt) && menu->WaitForQuiet()) << menu->ScreenText();
  menu->Send("5");
  // The setup program runs in the menu's own terminal, so from here until its Esc the same session
  // shows and feeds the setup program.
  ASSERT_TRUE(menu->WaitForText(run.setupTexts->windowTitle)) << menu->ScreenText();
  ASSERT_TRUE(SetupMenuShown(*menu, *run.setupTexts)) << menu->ScreenText();
  ASSERT_TRUE(TypeColours(*menu, *run.setupTexts, 30, 78)) << menu->ScreenText();
  ASSERT_TRUE(TypeTitles(*menu, *run.setupTexts, "AFTER SETUP", "")) << menu->ScreenText();
  // Ends the setup program, not the menu. No further key is sent before the main screen is
  // awaited, so a run that ends with code 0 must return without a pause.
  menu->Send(keys::kEsc);

  // The menu reads the file again and draws its main screen from it.
  ASSERT_TRUE(menu->WaitForTextAt(3, CentredColumn(11), "AFTER SETUP")) << menu->ScreenText();
  ASSERT_TRUE(MainScreenShown(*menu)) << menu->ScreenText();
  // The letter is the language of the run. The French edition starts from a file with E and must
  // leave F behind.
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), ConfigFile({run.savedLetter, "30", "78", "AFTER SETUP", "", "0,"}));
  EXPECT_EQ(menu->Text(21, 3, 25), run.menuPrompt) << menu->ScreenText();
  // The second title was left empty, so the row is just the frame: two border cells with 77 blanks
  // between them and one blank after, 80 in all.
  EXPECT_EQ(menu->RowText(4), "║" + std::string(77, ' ') + "║ ");
  EXPECT_TRUE(CellHasAttribute(*menu, 3, CentredColumn(11), 30));
  EXPECT_TRUE(CellHasAttribute(*menu, 12, 40, 30));
  EXPECT_FALSE(menu->Find("ESC").has_value()) << "the utilities window is closed";
  EXPECT_TRUE(menu->Running());
  // Opened a second time to see the new help colour: 78 has to replace the 27 the menu started
  // with.
  menu->PressFunction(5);
  ASSERT_TRUE(menu->WaitForTextAt(19, 12, run.choicePrompt) && menu->WaitForQuiet()) << menu->ScreenText();
  EXPECT_TRUE(CellHasAttribute(*menu, 19, 14, 78));
  menu->Send(keys::kEsc);
  ASSERT_TRUE(menu->WaitFor([&] { return !menu->Find("ESC").has_value(); })) << menu->ScreenText();
  menu->PressFunction(10);
  ASSERT_TRUE(EndedWithCodeZero(*menu)) << menu->ScreenText();
}

// The bilingual edition offers eight utilities and the single-language ones seven, since the
// eighth switches the language. Each edition's expected prompts follow from that, and both places
// for the setup program occur in both languages.
INSTANTIATE_TEST_SUITE_P(
    Editions, UtilityFive,
    ::testing::Values(UtilityFiveCase{"BilingualEnglish", kVeldorin, "E", SetupPlace::BesideTheMenu, &kEnglishSetup,
                                      "E", kEnglishMenuPrompt, " Your choice <1 - 8> : "},
                      UtilityFiveCase{"BilingualFrench", kVeldorin, "F", SetupPlace::WorkingDirectory, &kFrenchSetup,
                                      "F", kFrenchMenuPrompt, " Votre choix <1 - 8> : "},
                      // A single-language edition hands the setup program its own letter, whatever the file held.
                      UtilityFiveCase{"FrenchEdition", kVeldorinFr, "E", SetupPlace::BesideTheMenu, &kFrenchSetup, "F",
                                      kFrenchMenuPrompt, " Votre choix <1 - 7> : "},
                      UtilityFiveCase{"EnglishEdition", kVeldorinEn, "F", SetupPlace::WorkingDirectory, &kEnglishSetup,
                                      "E", kEnglishMenuPrompt, " Your choice <1 - 7> : "}),
    [](const ::testing::TestParamInfo<UtilityFiveCase>& param) { return std::string(param.param.name); });

// Without a setup program utility 5 says so in the utilities window, in the language the screen
// speaks, until a key; the main screen then stands as it was. The configuration is not read
// again, so a switch of utility 8 to French stays.
TEST_F(SetupProgram, UtilityFiveWithoutTheSetupProgramSaysSoAndTheScreenKeepsItsLanguage) {
  directory.Write("VELDORIN.VLD", ConfigFile({"E", "113", "27", "BEFORE", "", "0,"}));
  auto menu = Start(directory, kVeldorin);
  ASSERT_TRUE(MainScreenShown(*menu)) << menu->ScreenText();
  menu->PressFunction(5);
  ASSERT_TRUE(menu->WaitForTextAt(19, 12, " Your choice <1 - 8> : ") && menu->WaitForQuiet()) << menu->ScreenText();
  // Changes the language on the screen, while the first line of the file is still E. That
  // difference is what the checks at the end depend on.
  menu->Send("8");
  ASSERT_TRUE(menu->WaitForTextAt(21, 3, kFrenchMenuPrompt) && menu->WaitForQuiet()) << menu->ScreenText();
  menu->PressFunction(5);
  ASSERT_TRUE(menu->WaitForTextAt(19, 12, " Votre choix <1 - 8> : ") && menu->WaitForQuiet()) << menu->ScreenText();
  menu->Send("5");
  ASSERT_TRUE(menu->WaitForTextAt(9, 12, " Programme SETUPVLD introuvable. Pressez une clé..."));
  ASSERT_TRUE(menu->WaitForQuiet()) << menu->ScreenText();
  EXPECT_TRUE(menu->Find("Utilitaires - ESC pour terminer").has_value()) << menu->ScreenText();
  // 27 is the help colour from the file, so the message belongs to the window and is not loose
  // output on the terminal.
  EXPECT_TRUE(CellHasAttribute(*menu, 9, 13, 27));
  menu->Send(" ");
  ASSERT_TRUE(menu->WaitFor([&] { return !menu->Find("ESC").has_value(); }) && menu->WaitForQuiet())
      << menu->ScreenText();
  // Had the file been read again, its E would have brought the English prompt back.
  EXPECT_EQ(menu->Text(21, 3, 25), kFrenchMenuPrompt) << menu->ScreenText();
  EXPECT_EQ(menu->Text(3, CentredColumn(6), 6), "BEFORE");
  EXPECT_FALSE(menu->Find("introuvable").has_value()) << menu->ScreenText();
  EXPECT_FALSE(menu->Find("Bad command").has_value()) << menu->ScreenText();
  EXPECT_TRUE(menu->Running());
  menu->PressFunction(10);
  ASSERT_TRUE(EndedWithCodeZero(*menu)) << menu->ScreenText();
}

TEST_F(SetupProgram, UtilityFiveLeavesAFailedSetupProgramsReportStandingUntilAKey) {
  directory.Write("VELDORIN.VLD", ConfigFile({"E", "113", "27", "BEFORE", "", "0,"}));
  // A setup program whose save fails ends with the run-time error report and its number.
  directory.Write("setupvld.sh", "printf 'Runtime error 101 at VELDORIN.VLD, while writing.'\nexit 101\n");
  auto menu = Start(directory, kVeldorin);
  ASSERT_TRUE(MainScreenShown(*menu)) << menu->ScreenText();
  menu->PressFunction(5);
  ASSERT_TRUE(menu->WaitForTextAt(19, 12, " Your choice <1 - 8> : ") && menu->WaitForQuiet()) << menu->ScreenText();
  menu->Send("5");
  // A status other than 0 makes the menu stop for a key, where the successful runs of UtilityFive
  // return directly; otherwise the redrawn screen would wipe out the report.
  ASSERT_TRUE(menu->WaitForText("Press any key to return to VELDORIN...")) << menu->ScreenText();
  ASSERT_TRUE(menu->WaitForQuiet());
  const std::optional<Position> report = menu->Find("Runtime error 101 at VELDORIN.VLD, while writing.");
  ASSERT_TRUE(report.has_value()) << menu->ScreenText();
  // The line that says how it ended stands between the report and the prompt.
  EXPECT_EQ(menu->Find("The program ended with status 101."), (Position{report->row + 1, 1})) << menu->ScreenText();
  // With the report on row r, the status line is on r + 1 and this prompt on r + 2, with no blank
  // row between. The prompt was waited for above, so Find has a position to give.
  EXPECT_EQ(menu->Find("Press any key to return to VELDORIN...")->row, report->row + 2) << menu->ScreenText();
  menu->Send(" ");
  ASSERT_TRUE(MainScreenShown(*menu)) << menu->ScreenText();
  // The main screen must replace the report completely once the key has been pressed.
  EXPECT_FALSE(menu->Find("Runtime error").has_value()) << menu->ScreenText();
  menu->PressFunction(10);
  ASSERT_TRUE(EndedWithCodeZero(*menu)) << menu->ScreenText();
}

}  // namespace
}  // namespace e2e
