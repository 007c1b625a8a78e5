// The help files each edition opens: HELP.VLD and ADDHELP.VLD in English, AIDE.VLD and
// ADDAIDE.VLD in French. A single-language edition never opens the other language's pair,
// not even when its own is missing.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "foundations/console.h"
#include "tests/editions/edition_test.h"

namespace {

using HelpFilesTest = EditionTest;

// Each help file says its own name.
constexpr const char* kHelpFiles[] = {"HELP.VLD", "AIDE.VLD", "ADDHELP.VLD", "ADDAIDE.VLD"};

struct HelpWindow {
  const char* key;
  int firstRow;  // the first row inside its frame
};
// F1's window is framed at 10,8,70,20; the add dialogue's help at 10,2,70,15.
constexpr HelpWindow kF1Help = {"F1", 9};
constexpr HelpWindow kAddHelp = {"F2", 3};

TEST_F(HelpFilesTest, EachWindowShowsTheFileOfTheEditionsLanguage) {
  for (const char fileLetter : {'E', 'F'}) {
    const LanguageTexts& texts = TextsOf(LanguageAfterReading(fileLetter));
    for (const auto& [window, expectedFile] :
         {std::pair{kF1Help, texts.helpFile}, std::pair{kAddHelp, texts.addHelpFile}}) {
      FakeMachine run;
      UseMachine(run);
      WriteConfig(fileLetter);
      for (const char* name : kHelpFiles) directory.Write(name, std::string("this is ") + name + "\r\n");
      run.Press(window.key).After(1000);
      ASSERT_TRUE(RunMenu().scriptEnded);
      EXPECT_EQ(InnerRow(window.firstRow), std::string("this is ") + expectedFile)
          << window.key << ", line 1 \"" << fileLetter << "\"";
    }
  }
  InstallMachine(&machine);
}

TEST_F(HelpFilesTest, TheOtherLanguagesFilesAreNeverTakenInstead) {
  for (const char fileLetter : {'E', 'F'}) {
    const LanguageTexts& texts = TextsOf(LanguageAfterReading(fileLetter));
    for (const HelpWindow& window : {kF1Help, kAddHelp}) {
      FakeMachine run;
      UseMachine(run);
      WriteConfig(fileLetter);
      // Only the files of the language this run does not show.
      for (const char* name : kHelpFiles) {
        const bool own = std::string(name) == texts.helpFile || std::string(name) == texts.addHelpFile;
        if (own) {
          std::remove(directory.PathOf(name).c_str());
        } else {
          directory.Write(name, std::string("this is ") + name + "\r\n");
        }
      }
      run.Press(window.key).After(1000);
      ASSERT_TRUE(RunMenu().scriptEnded);
      EXPECT_EQ(InnerRow(window.firstRow), texts.missingFile) << window.key << ", line 1 \"" << fileLetter << "\"";
    }
  }
  InstallMachine(&machine);
}

}  // namespace
