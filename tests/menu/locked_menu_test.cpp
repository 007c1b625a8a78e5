// A locked menu: the keys and utilities that would change the entries, the setup or leave the
// menu change nothing (ARRAY.VLD and VELDORIN.VLD stay byte for byte), the printer utilities,
// the backup count and the language switch stay; and the activity log's lines for a launch, a
// change saved and a refusal.
#include "menu/locked_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostfs/activity_log.h"
#include "hostfs/drives.h"
#include "tests/menu/menu_test.h"
#include "tests/support/roots_alone_dir.h"
#include "tests/support/screen_dump.h"

namespace {

class LockedMenuTest : public MenuTest {
 protected:
  LockedMenuTest() {
    WriteConfig();
    // Out of order on purpose: a sort would change the file.
    directory.Write("ARRAY.VLD",
                    ArrayFile({{'A', "Zebra files", "C", "", "TOOL"}, {'B', "Accounts", "C", "", "TOOL"}}));
    directory.Write("TOOL.sh", "echo tool\n");
    OpenActivityLog({directory.PathOf("activity.log")});
  }
  ~LockedMenuTest() override { OpenActivityLog({}); }

  std::string Log() const { return directory.Read("activity.log"); }

  // Runs the menu locked on `on` (installed) with the given keys, and checks that its files
  // are as they were.
  RunOutcome RunLocked(FakeMachine& on, const std::vector<std::string>& keys) {
    const std::string array = directory.Read("ARRAY.VLD");
    const std::string config = directory.Read("VELDORIN.VLD");
    for (const std::string& key : keys) {
      if (key.size() == 1) {
        on.Type(key);
      } else {
        on.Press(key);
      }
    }
    on.After(1000);
    menu.locked = true;
    const RunOutcome outcome = RunMenu();
    EXPECT_EQ(directory.Read("ARRAY.VLD"), array) << "ARRAY.VLD byte for byte";
    EXPECT_EQ(directory.Read("VELDORIN.VLD"), config) << "VELDORIN.VLD byte for byte";
    return outcome;
  }
};

// Each key that would open an editor of the entries rings the bell and leaves the main screen
// as it was.
TEST_F(LockedMenuTest, AddDeleteAndModifyRingTheBellAndChangeNothing) {
  const std::string quiet = QuietMainScreen();
  ASSERT_NE(quiet.find("Zebra files"), std::string::npos);
  struct Case {
    const char* key;
    const char* logged;
  };
  for (const Case& c : std::vector<Case>{{"F2", "what=add"}, {"F3", "what=delete"}, {"F4", "what=modify"}}) {
    FakeMachine keys;
    UseMachine(keys);
    const std::string logBefore = Log();
    const RunOutcome outcome = RunLocked(keys, {c.key});
    EXPECT_TRUE(outcome.scriptEnded) << c.key << ": still on the main screen";
    EXPECT_EQ(keys.Bells(), 1) << c.key;
    EXPECT_TRUE(keys.Children().empty()) << c.key;
    EXPECT_EQ(ScreenText(), quiet) << c.key;
    const std::string added = Log().substr(logBefore.size());
    EXPECT_NE(added.find("refused user="), std::string::npos) << c.key << added;
    EXPECT_NE(added.find(c.logged), std::string::npos) << c.key << added;
  }
  UseMachine(machine);
}

// Setup, sort and shell each show the notice in the utilities window and run nothing.
TEST_F(LockedMenuTest, SetupSortAndShellShowANoticeAndRunNothing) {
  machine.SetEnvironment("COMSPEC", "/bin/sh");
  for (const char* utility : {"5", "6", "7"}) {
    FakeMachine keys;
    UseMachine(keys);
    RunLocked(keys, {"F5", utility});
    EXPECT_TRUE(keys.Children().empty()) << "utility " << utility;
    EXPECT_NE(ScreenText().find("Not available: this menu is locked."), std::string::npos)
        << "utility " << utility << "\n"
        << ScreenText();
  }
  const std::string log = Log();
  for (const char* what : {"what=setup", "what=sort", "what=shell"}) {
    EXPECT_NE(log.find(what), std::string::npos) << log;
  }
  UseMachine(machine);
}

TEST_F(LockedMenuTest, TheNoticeIsInTheMenusLanguage) {
  WriteConfig('F');
  RunLocked(machine, {"F5", "6"});
  EXPECT_NE(ScreenText().find("Non disponible : ce menu est verrouillé."), std::string::npos) << ScreenText();
}

TEST_F(LockedMenuTest, AKeyAtTheNoticeGoesBackToTheChoicesAndEscLeaves) {
  RunLocked(machine, {"F5", "6", " ", "Esc"});
  EXPECT_EQ(ScreenText().find("Not available"), std::string::npos) << "the main screen is back";
  EXPECT_NE(ScreenText().find("Zebra files"), std::string::npos);
}

// The printer utilities, the backup count and the language switch still work.
TEST_F(LockedMenuTest, PrinterUtilitiesBackupCountAndLanguageSwitchStay) {
  RunLocked(machine, {"F5", "3", " "});
  EXPECT_EQ(machine.PrinterBytes(), std::vector<uint8_t>{12}) << "the form feed";

  FakeMachine language;
  UseMachine(language);
  RunLocked(language, {"F5", "8"});
  EXPECT_NE(ScreenText().find("MENU"), std::string::npos);
  EXPECT_NE(ScreenText().find("Votre choix <A - Z>"), std::string::npos) << ScreenText();

  FakeMachine count;
  UseMachine(count);
  RunLocked(count, {"F5", "4"});
  EXPECT_EQ(ScreenText().find("Not available"), std::string::npos) << ScreenText();
  UseMachine(machine);
}

// An entry whose program is root's alone still runs, and the launch is logged with its letter,
// program and exit status.
TEST_F(LockedMenuTest, ALaunchIsLoggedWithItsLetterProgramAndStatus) {
  std::string whyNot;
  const std::unique_ptr<TempDir> trusted = MakeRootsAloneDir(whyNot);
  if (trusted == nullptr) GTEST_SKIP() << whyNot;
  WriteProgram(*trusted, "TOOL", "#!/bin/sh\necho tool\n");
  host::MapDrive('D', trusted->Path());
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Zebra files", "D", "", "TOOL"}}));
  machine.OnChild([](const ChildRequest&) { return 7; });
  RunLocked(machine, {"a", " "});
  ASSERT_EQ(machine.Children().size(), 1u);
  EXPECT_EQ(machine.Children()[0].request.argv, std::vector<std::string>{trusted->PathOf("TOOL")});
  const std::string log = Log();
  EXPECT_NE(log.find("launch user="), std::string::npos) << log;
  EXPECT_NE(log.find(" dir=" + directory.Path()), std::string::npos) << log;
  EXPECT_NE(log.find(" letter=A program=D:\\TOOL status=7"), std::string::npos) << log;
}

// The entries' TOOL.sh lies in the system's temporary directory, where anyone could have put
// it: the locked menu runs nothing, says "Access denied" and logs why.
TEST_F(LockedMenuTest, AProgramOthersCouldChangeIsRefusedWithAccessDeniedAndLogged) {
  machine.SetEnvironment("PATH", "/nonexistent");
  RunLocked(machine, {"a"});
  EXPECT_TRUE(machine.Children().empty());
  EXPECT_NE(machine.TeletypeText().find("Access denied - C:\\TOOL"), std::string::npos) << machine.TeletypeText();
  const std::string log = Log();
  EXPECT_NE(log.find("refused user="), std::string::npos) << log;
  EXPECT_NE(
      log.find(" what=program letter=A program=C:\\TOOL why=\"" + directory.PathOf("TOOL.sh") + ": /tmp is writable"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find(" letter=A program=C:\\TOOL status=not-run"), std::string::npos) << log;

  // Unlocked, the same entry runs.
  FakeMachine unlocked;
  UseMachine(unlocked);
  unlocked.Type("a").Type(" ").After(1000);
  RunMenu();
  EXPECT_EQ(unlocked.Children().size(), 1u);
  UseMachine(machine);
}

TEST_F(LockedMenuTest, AnEntryThatCannotBeReachedIsLoggedAsNotRun) {
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Gone", "C", "\\GONE", "TOOL"}}));
  RunLocked(machine, {"a", " "});
  EXPECT_TRUE(machine.Children().empty());
  EXPECT_NE(Log().find(" letter=A program=C:\\GONE\\TOOL status=not-run"), std::string::npos) << Log();
}

// Unlocked, every change saved is logged with the file, the slot letter and what changed.
TEST_F(LockedMenuTest, EachChangeSavedIsLoggedWithTheFileTheSlotAndWhatChanged) {
  machine.Press("F2").Type("C").Type("Games\r").Type("C").Type("\r").Type("GAME\r");
  machine.Press("F4").Type("A").Type("1").Type("Zoo files\r").Press("Esc");
  machine.Press("F3").Type("B");
  machine.After(1000);
  RunMenu();
  const std::string log = Log();
  EXPECT_NE(log.find("save user="), std::string::npos) << log;
  EXPECT_NE(log.find(" file=ARRAY.VLD change=add letter=C definition.was=\"\" definition=Games drive.was=\"\" drive=C"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(" program=GAME"), std::string::npos) << log;
  EXPECT_NE(
      log.find(" file=ARRAY.VLD change=modify letter=A definition.was=\"Zebra files\" definition=\"Zoo files\"\n"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find(" file=ARRAY.VLD change=delete letter=B definition.was=Accounts definition=\"\""),
            std::string::npos)
      << log;
}

// A run-time error ends the run: its end line names the error and where it happened.
TEST_F(LockedMenuTest, ARunTimeErrorIsLoggedAsTheEndOfTheRun) {
  directory.Write("VELDORIN.VLD", "E\r\nblue\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n");
  LogSessionStart("");
  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.ended.has_value());
  EXPECT_EQ(outcome.ended->exitCode, 106);
  EXPECT_NE(Log().find(" reason=error error=106 at=\"VELDORIN.VLD, line 2"), std::string::npos) << Log();
}

TEST(ActivityLogField, QuotesWhatCouldBreakTheLine) {
  struct Case {
    const char* value;
    const char* field;
  };
  for (const Case& c : std::vector<Case>{{"C:\\WP\\WP", " p=C:\\WP\\WP"},
                                         {"C:\\MY DIR", " p=\"C:\\\\MY DIR\""},
                                         {"plain", " p=plain"},
                                         {"two words", " p=\"two words\""},
                                         {"", " p=\"\""},
                                         {"a\nfake=line", " p=\"a\\x0Afake=line\""},
                                         {"say \"hi\"", " p=\"say \\\"hi\\\"\""},
                                         {"caf\x82", " p=\"caf\\x82\""}}) {
    EXPECT_EQ(LogField("p", c.value), c.field) << c.value;
  }
}

TEST(ActivityLog, IsOffUnlessTheSettingsAskForIt) {
  OpenActivityLog({});
  EXPECT_FALSE(ActivityLogOn());
  LogActivity("launch");  // goes nowhere, and does not fail
  const std::vector<LogTargetProblem> problems = OpenActivityLog({"syslog"}, "/nonexistent/veldorin-test.sock");
  EXPECT_TRUE(ActivityLogOn()) << "on, though its one target cannot be written now";
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].target, "syslog");
  OpenActivityLog({});
}

}  // namespace
