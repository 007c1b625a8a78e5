// The idle logout of a kiosk (idle_logout): the menu ends, as F10 ends it, once it has waited
// that long for a key without one, on the main screen, in the idle screen or in a dialogue; the
// time a program runs never counts and a dialogue left unfinished saves nothing. In virtual
// time on the fake machine's clock.
#include <gtest/gtest.h>

#include <string>

#include "hostfs/activity_log.h"
#include "tests/menu/menu_test.h"

namespace {

constexpr long kMinute = 60 * 1000;

class IdleLogoutTest : public MenuTest {
 protected:
  IdleLogoutTest() {
    WriteConfig();
    directory.Write("ARRAY.VLD", ArrayFile({{'A', "Tool", "C", "", "TOOL"}}));
    directory.Write("TOOL.sh", "echo tool\n");
    OpenActivityLog({directory.PathOf("activity.log")});
    LogSessionStart("");
  }
  ~IdleLogoutTest() override { OpenActivityLog({}); }

  RunOutcome RunWithIdleLogout(int minutes) {
    menu.idleLogoutMinutes = minutes;
    return RunMenu();
  }

  std::string Log() const { return directory.Read("activity.log"); }
};

// Fifteen minutes on the main screen, the idle screen among them (it starts at ten): the menu
// ends with exit code 0, the terminal left cleared as after F10, and the end is logged.
TEST_F(IdleLogoutTest, TheMenuEndsAfterThatManyMinutesWithoutAKey) {
  machine.After(60 * kMinute);
  const RunOutcome outcome = RunWithIdleLogout(15);
  ASSERT_TRUE(outcome.ended.has_value()) << "it ended by itself";
  EXPECT_EQ(outcome.ended->exitCode, 0);
  EXPECT_EQ(machine.ElapsedMs(), 15 * kMinute);
  EXPECT_EQ(ScreenText().find_first_not_of(" \n"), std::string::npos) << "cleared:\n" << ScreenText();
  EXPECT_NE(Log().find("end user="), std::string::npos) << Log();
  EXPECT_NE(Log().find(" reason=idle minutes=15 length="), std::string::npos) << Log();
}

// Every key starts the count again, even one that does nothing (a blank slot's letter).
TEST_F(IdleLogoutTest, EachKeyStartsTheCountAgain) {
  machine.After(9 * kMinute).Type("q").After(9 * kMinute).Type("r").After(60 * kMinute);
  const RunOutcome outcome = RunWithIdleLogout(15);
  ASSERT_TRUE(outcome.ended.has_value());
  EXPECT_EQ(machine.ElapsedMs(), (9 + 9 + 15) * kMinute);
}

// A program that runs for half an hour is never ended, and its time does not count: the count
// goes on only at the return prompt and on the main screen after it.
TEST_F(IdleLogoutTest, TheTimeAProgramRunsDoesNotCount) {
  machine.OnChild([this](const ChildRequest&) {
    machine.PassTime(30 * kMinute);
    return 0;
  });
  // The key at the return prompt comes 10 minutes after the program ended.
  machine.After(1 * kMinute).Type("a").After(40 * kMinute).Type(" ").After(60 * kMinute);
  const RunOutcome outcome = RunWithIdleLogout(15);
  ASSERT_TRUE(outcome.ended.has_value());
  EXPECT_EQ(machine.Children().size(), 1u);
  EXPECT_EQ(machine.ElapsedMs(), (1 + 30 + 10 + 15) * kMinute);
}

// The return prompt is a wait for a key like any other.
TEST_F(IdleLogoutTest, TheReturnPromptCountsAsWaiting) {
  machine.After(1 * kMinute).Type("a").After(60 * kMinute);
  const RunOutcome outcome = RunWithIdleLogout(5);
  ASSERT_TRUE(outcome.ended.has_value());
  EXPECT_EQ(machine.Children().size(), 1u);
  EXPECT_EQ(machine.ElapsedMs(), (1 + 5) * kMinute);
}

// An entry half typed in the add dialogue is dropped: ARRAY.VLD stays as it was.
TEST_F(IdleLogoutTest, ADialogueLeftUnfinishedSavesNothing) {
  const std::string entries = directory.Read("ARRAY.VLD");
  machine.Press("F2").Type("B").Type("Games").After(60 * kMinute);
  const RunOutcome outcome = RunWithIdleLogout(15);
  ASSERT_TRUE(outcome.ended.has_value());
  EXPECT_EQ(outcome.ended->exitCode, 0);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), entries);
  EXPECT_EQ(Log().find("save user="), std::string::npos) << Log();
}

TEST_F(IdleLogoutTest, OffUnlessTheSettingsAskForIt) {
  machine.After(3 * 60 * kMinute);
  const RunOutcome outcome = RunWithIdleLogout(0);
  EXPECT_FALSE(outcome.ended.has_value());
  EXPECT_TRUE(outcome.scriptEnded.has_value()) << "still waiting after three hours";
  EXPECT_EQ(Log().find("end user="), std::string::npos) << Log();
}

}  // namespace
