// The utilities window of each edition: its frame, choices and prompt, what "8" does, the
// waiting message of the backup count, and what the printer utilities print and say.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/console.h"
#include "tests/editions/edition_test.h"

namespace {

using EditionUtilitiesTest = EditionTest;

// The first row inside the utilities window's frame.
int InnerTop() { return ThisEdition().utilitiesTop + 1; }

// The number of rows ties the frame to its text: the bottom edge is fixed on row 20, so a window
// whose top edge is on row 10 would need exactly 20 - 10 - 1 = 9 texts. The ASSERT on that count
// leaves only this helper, so the calling test carries on after it fails.
void ExpectUtilitiesWindow(char language, const std::string& context) {
  const EditionExpectations& edition = ThisEdition();
  const LanguageTexts& texts = TextsOf(language);
  const int top = edition.utilitiesTop;
  EXPECT_EQ(ScreenCells(top, 10, 10), "╔") << context;
  EXPECT_NE(ScreenRow(top).find(texts.utilitiesTitle), std::string::npos) << context << ": " << ScreenRow(top);
  EXPECT_EQ(ScreenCells(20, 10, 10), "╚") << context;
  EXPECT_NE(ScreenCells(top - 1, 10, 10), "╔") << context << ": the frame starts on row " << top;
  const std::vector<std::string> rows = UtilitiesRows(language);
  ASSERT_EQ(rows.size(), static_cast<size_t>(20 - top - 1)) << "the rows fill the inner window";
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(InnerRow(top + 1 + static_cast<int>(i)), rows[i]) << context << ", inner row " << i + 1;
  }
  // The cursor is counted from the first row inside the window, not from the top of the screen.
  // The prompt is the last inner row, so its number there is rows.size(), while on the screen it
  // stands on row 19.
  EXPECT_EQ(CursorRow(), static_cast<int>(rows.size())) << context << ": the cursor stays on the prompt";
  EXPECT_EQ(CursorColumn(), 24) << context;
}

TEST_F(EditionUtilitiesTest, TheWindowItsChoicesAndItsPrompt) {
  for (const char fileLetter : {'E', 'F'}) {
    // Each letter gets a fresh machine, so keys and output of one pass cannot reach the next.
    FakeMachine run;
    UseMachine(run);
    WriteConfig(fileLetter);
    run.Press("F5").After(1000);
    ASSERT_TRUE(RunMenu().scriptEnded);
    ExpectUtilitiesWindow(LanguageAfterReading(fileLetter), std::string("line 1 \"") + fileLetter + "\"");
  }
  // The last `run` ended with its loop pass, so the fixture's own machine is put back in its
  // place.
  InstallMachine(&machine);
}

TEST_F(EditionUtilitiesTest, EightSwitchesTheLanguageOnlyInTheBilingualEdition) {
  const EditionExpectations& edition = ThisEdition();
  WriteConfig('E');
  // Taken before the keys are queued, as the picture that the Esc run below must restore.
  const std::string before = QuietMainScreen();
  machine.Press("F5").Type("8").After(1000);
  ASSERT_TRUE(RunMenu().scriptEnded);
  if (edition.eightSwitchesLanguage) {
    EXPECT_EQ(menu.config.language, 'F');
    EXPECT_EQ(ScreenCells(21, 3, 27), kFrench.menuPrompt) << "the window closed on the French main screen";
  } else {
    EXPECT_EQ(menu.config.language, kEdition);
    ExpectUtilitiesWindow(kEdition, "after 8");
  }
  EXPECT_TRUE(machine.Children().empty());
  EXPECT_TRUE(machine.PrinterBytes().empty());

  // Esc after "8" closes the window of a single-language edition and puts the screen back.
  if (!edition.eightSwitchesLanguage) {
    // The first run stopped with the window still open, so the Esc case starts over on a machine
    // of its own. No keys left at the end shows that both the "8" and the Esc were taken.
    FakeMachine escape;
    UseMachine(escape);
    escape.Press("F5").Type("8").Press("Esc").After(1000);
    ASSERT_TRUE(RunMenu().scriptEnded);
    EXPECT_EQ(ScreenText(), before);
    EXPECT_EQ(escape.KeysLeft(), 0u);
    InstallMachine(&machine);
  }
}

TEST_F(EditionUtilitiesTest, TheBackupCountsWaitingMessage) {
  for (const char fileLetter : {'E', 'F'}) {
    FakeMachine run;
    UseMachine(run);
    WriteConfig(fileLetter);
    run.Press("F5").Type("4").After(1000);
    ASSERT_TRUE(RunMenu().scriptEnded);  // the count waits for its key
    const char language = LanguageAfterReading(fileLetter);
    // The French waiting text differs between editions and so comes from the edition's
    // expectations, while the English one is shared. The size is checked before the two rows are
    // indexed.
    const std::vector<const char*>& wait = language == 'E' ? kEnglish.wait : ThisEdition().frenchWait;
    ASSERT_EQ(wait.size(), 2u);
    // InnerTop() is the first row inside the frame, so the message is expected on the second and
    // third inner rows.
    EXPECT_EQ(InnerRow(InnerTop() + 1), wait[0]) << "line 1 \"" << fileLetter << "\"";
    EXPECT_EQ(InnerRow(InnerTop() + 2), wait[1]) << "line 1 \"" << fileLetter << "\"";
  }
  InstallMachine(&machine);
}

TEST_F(EditionUtilitiesTest, TheTypedStringIsFollowedByTheTestLineOfTheEditionsLanguage) {
  for (const char fileLetter : {'E', 'F'}) {
    FakeMachine run;
    UseMachine(run);
    WriteConfig(fileLetter);
    run.Press("F5").Type("2").Type("12").Press("Enter").After(1000);
    ASSERT_TRUE(RunMenu().scriptEnded);
    const std::string testLine = TextsOf(LanguageAfterReading(fileLetter)).testLine;
    // The typed digits "12" reach the printer as the single byte 12, not as the characters '1' and
    // '2'. The bytes are compared as one sequence, so the order of code, test line and closing
    // line ends counts too.
    std::vector<uint8_t> expected = {12};
    expected.insert(expected.end(), testLine.begin(), testLine.end());
    expected.insert(expected.end(), {10, 13, 13, 10});
    EXPECT_EQ(run.PrinterBytes(), expected) << "line 1 \"" << fileLetter << "\"";
  }
  InstallMachine(&machine);
}

TEST_F(EditionUtilitiesTest, ANotReadyPrinterIsReportedInTheEditionsLanguage) {
  for (const char fileLetter : {'E', 'F'}) {
    FakeMachine run;
    UseMachine(run);
    WriteConfig(fileLetter);
    // The status has to be set before the run, since choice 1 must meet it before anything is
    // printed; the empty printer output below proves that it did.
    run.SetPrinterStatus(0x30);
    run.Press("F5").Type("1").After(1000);
    ASSERT_TRUE(RunMenu().scriptEnded);  // the message waits for Esc
    EXPECT_EQ(InnerRow(InnerTop() + 1), TextsOf(LanguageAfterReading(fileLetter)).printerNotReady)
        << "line 1 \"" << fileLetter << "\"";
    EXPECT_TRUE(run.PrinterBytes().empty());
  }
  InstallMachine(&machine);
}

}  // namespace
