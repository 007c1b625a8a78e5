// The language of each edition: what it takes from VELDORIN.VLD, its defaults when the file is
// missing, the letter it hands to the setup program and the language it holds afterwards, and
// the idle screen's message.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/console.h"
#include "tests/editions/edition_test.h"

namespace {

using LanguageTest = EditionTest;

constexpr long kMinute = 60 * 1000;

// The main screen's language-bound rows: title, long date, clock, prompt and key labels.
void ExpectMainScreen(const LanguageTexts& texts, const std::string& title1, const std::string& context) {
  EXPECT_EQ(Trimmed(ScreenCells(3, 2, 78)), title1) << context;
  EXPECT_EQ(Trimmed(ScreenCells(5, 2, 78)), texts.date) << context;
  EXPECT_EQ(ScreenCells(21, 61, 74), texts.clock) << context;
  EXPECT_EQ(ScreenCells(21, 3, 27), texts.menuPrompt) << context;
  EXPECT_EQ(ScreenRow(23), texts.keyLabels) << context;
}

TEST_F(LanguageTest, TheFilesLetterDecidesOnlyInTheBilingualEdition) {
  for (const char fileLetter : {'E', 'F', 'e', 'X'}) {
    FakeMachine run;
    UseMachine(run);
    WriteConfig(fileLetter, 113, 27, "TITLE ONE");
    run.After(1000);
    ASSERT_TRUE(RunMenu().scriptEnded);
    const std::string context = std::string("line 1 \"") + fileLetter + "\"";
    EXPECT_EQ(menu.config.language, LanguageAfterReading(fileLetter)) << context;
    ExpectMainScreen(TextsOf(LanguageAfterReading(fileLetter)), "TITLE ONE", context);
    EXPECT_EQ(ScreenRow(9).find("Setup message"), std::string::npos) << "no setup notice with the file";
  }
  InstallMachine(&machine);
}

TEST_F(LanguageTest, WithoutTheFileTheEditionsDefaultsAndTheEnglishSetupNotice) {
  const EditionExpectations& edition = ThisEdition();
  // No key: the run stops while the notice waits for its key.
  ASSERT_TRUE(RunMenu().scriptEnded);
  EXPECT_EQ(menu.config.language, edition.languageWithoutFile);
  EXPECT_EQ(menu.config.title1, edition.title1WithoutFile);
  EXPECT_EQ(ScreenCells(9, 10, 70), "╔═════════════════════ Setup message ══════════════════════╗ ");
  EXPECT_EQ(InnerRow(10), " File VELDORIN.VLD was not found. Default screen and");
  EXPECT_EQ(InnerRow(11), " colors are presently being used. Suggest you run");
  EXPECT_EQ(InnerRow(12), " SETUPVLD.EXE .");
  EXPECT_EQ(InnerRow(14), " Press any key...");

  // Once the notice has taken its key, the main screen in the edition's language.
  FakeMachine dismissed;
  UseMachine(dismissed);
  dismissed.Type(" ").After(1000);
  ASSERT_TRUE(RunMenu().scriptEnded);
  ExpectMainScreen(TextsOf(edition.languageWithoutFile), edition.title1WithoutFile, "no VELDORIN.VLD");
  InstallMachine(&machine);
}

// Utility 5 hands the setup program a language letter; the child here saves VELDORIN.VLD as
// the setup program does, with `saved` as line 1 ('\0': the letter it was given).
TEST_F(LanguageTest, TheSetupProgramGetsTheEditionsLetterAndTheLanguageIsReadAgain) {
  const struct {
    char fileLetter;
    char saved;
  } cases[] = {{'E', '\0'}, {'F', '\0'}, {'E', 'F'}, {'F', 'E'}};
  for (const auto& c : cases) {
    FakeMachine run;
    UseMachine(run);
    WriteConfig(c.fileLetter);
    directory.Write("SETUPVLD.sh", "exit 0\n");
    std::string given;
    run.OnChild([&](const ChildRequest& request) {
      given = request.argv.back();
      WriteConfig(c.saved != '\0' ? c.saved : given.at(0), 113, 27, "SAVED BY SETUP");
      return 0;
    });
    run.Press("F5").Type("5").After(1000);
    ASSERT_TRUE(RunMenu().scriptEnded);
    const std::string context = std::string("file \"") + c.fileLetter + "\", saved \"" + c.saved + "\"";
    ASSERT_EQ(run.Children().size(), 1u) << context;
    EXPECT_EQ(given, std::string(1, kBilingual ? c.fileLetter : kEdition)) << context;
    const char fileNow = directory.Read("VELDORIN.VLD").at(0);
    if (c.saved == '\0') {
      EXPECT_EQ(fileNow, given.at(0)) << context << ": the setup program saved its letter";
    }
    EXPECT_EQ(menu.config.language, LanguageAfterReading(fileNow)) << context;
    const LanguageTexts& texts = TextsOf(LanguageAfterReading(fileNow));
    EXPECT_EQ(Trimmed(ScreenCells(3, 2, 78)), "SAVED BY SETUP") << context;
    EXPECT_EQ(Trimmed(ScreenCells(5, 2, 78)), texts.date) << context;
    EXPECT_EQ(ScreenCells(21, 3, 27), texts.menuPrompt) << context;
  }
  InstallMachine(&machine);
}

TEST_F(LanguageTest, TheIdleMessageCreepsToTheRightEdgeInTheEditionsLanguage) {
  for (const char fileLetter : {'E', 'F'}) {
    const LanguageTexts& texts = TextsOf(LanguageAfterReading(fileLetter));
    // Stopped during step k of the idle screen, the message stands at column k; the step
    // after the last column starts again at column 1.
    for (const int step : {1, texts.idleLastColumn, texts.idleLastColumn + 1}) {
      FakeMachine run;
      UseMachine(run);
      WriteConfig(fileLetter);
      run.SetTime(DateTime{1989, 12, 4, 1, 9, 5, 0, 0});
      run.After(10 * kMinute + 250L * (step - 1) + 1);
      RunMenu();
      const int column = step == texts.idleLastColumn + 1 ? 1 : step;
      EXPECT_EQ(ScreenRow(13), std::string(static_cast<size_t>(column - 1), ' ') + texts.idleMessage)
          << "line 1 \"" << fileLetter << "\", step " << step;
    }
  }
  InstallMachine(&machine);
}

}  // namespace
