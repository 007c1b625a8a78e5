// The setup program's command line before any terminal is touched: which words answer at once,
// which start the setup, which show the notice and which are a usage error; and the notice as
// the text written where no terminal shows it.
#include "setup/command_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CommandCase {
  std::vector<std::string> words;
  SetupAction action;
  std::string offending;
};

TEST(SetupCommandWords, OnlyTheFirstWordCountsAndAnUnknownOneIsAUsageError) {
  const CommandCase cases[] = {
      {{}, SetupAction::ShowNotice, ""},
      {{""}, SetupAction::ShowNotice, ""},
      {{"?"}, SetupAction::ShowNotice, ""},
      {{"?", "e"}, SetupAction::ShowNotice, ""},
      {{"e"}, SetupAction::RunSetup, ""},
      {{"F", "x"}, SetupAction::RunSetup, ""},
      {{"-h"}, SetupAction::ShowHelp, ""},
      {{"--help", "x"}, SetupAction::ShowHelp, ""},
      {{"--version"}, SetupAction::ShowVersion, ""},
      {{"x"}, SetupAction::UsageError, "x"},
      {{"EN", "e"}, SetupAction::UsageError, "EN"},
      {{"-help"}, SetupAction::UsageError, "-help"},
      {{"e", "--help"}, SetupAction::RunSetup, ""},
  };
  for (const CommandCase& c : cases) {
    const SetupCommand command = ParseSetupCommand(c.words);
    std::string described;
    for (const std::string& word : c.words) described += " '" + word + "'";
    EXPECT_EQ(command.action, c.action) << described;
    EXPECT_EQ(command.offending, c.offending) << described;
  }
}

TEST(SetupCommandWords, TheNoticeAsTextHasTheScreensEighteenRowsInUtf8) {
  std::string expected = "\nSETUPVLD requires one of the following parameters: \n\n";
  expected += "      E : english version\n      F : french version\n      ? : this help notice\n\n";
  expected += "Example : setupvld e (will provide english version)\n\n";
  for (int i = 0; i < 51; ++i) expected += "═";
  expected += "\n\nSETUPVLD requiert un des paramètres suivants:\n\n";
  expected += "      E : version anglaise\n      F : version française\n      ? : le présent avis\n\n";
  expected += "Exemple : setupvld f (pour accéder la version française)\n";
  EXPECT_EQ(HelpNoticeText(), expected);
}

TEST(SetupCommandWords, TheUsageErrorNamesTheWordInBothLanguages) {
  EXPECT_EQ(SetupUsageErrorText("setupvld", "EN"), "setupvld: unknown parameter 'EN' / paramètre inconnu\n");
}

}  // namespace
