// The clock on the prompt row, the start of the idle screen, its creeping message, and the
// setup notice.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundations/console.h"
#include "menu/clock_idle.h"
#include "menu/main_screen.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"

namespace {

using ClockTest = MenuTest;

// Milliseconds in a minute, the unit in which the scripts' waits are counted.
constexpr long kMinute = 60 * 1000;

// Times of day on one fixed date, so the cases differ in nothing but hour, minute and second.
DateTime At(int hour, int minute, int second = 0) { return DateTime{1989, 12, 4, 1, hour, minute, second, 0}; }

// Hours are padded with a blank and minutes with a zero. Both languages fill 13 cells, but "Heure"
// is a letter longer than "Time", and the French text starts and ends one column further left.
TEST_F(ClockTest, TextsAndPlaces) {
  const struct {
    char language;
    DateTime time;
    int from, to;
    const char* shown;
  } cases[] = {
      {'E', At(0, 7), 62, 74, "Time  =  0:07"},
      {'E', At(23, 59), 62, 74, "Time  = 23:59"},
      {'F', At(14, 30), 61, 73, "Heure = 14h30"},
      {'F', At(9, 5), 61, 73, "Heure =  9h05"},
  };
  for (const auto& c : cases) {
    ResetConsole();
    menu.config.language = c.language;
    // The clock is drawn only when the minute differs from clockMinute, so each case starts from 0
    // and none may use minute 0.
    menu.clockMinute = 0;
    machine.SetTime(c.time);
    ActivateMenuWindow();
    ShowClock(c.language == 'E');
    EXPECT_EQ(ScreenCells(21, c.from, c.to), c.shown);
    EXPECT_EQ(menu.clockMinute, c.time.minute);
  }
}

TEST_F(ClockTest, DrawsOnlyWhenTheMinuteChanged) {
  ActivateMenuWindow();
  machine.SetTime(At(10, 0, 30));
  menu.clockMinute = 0;
  ShowClock(true);  // minute 0 is the minute last seen
  EXPECT_EQ(ScreenRow(21), "");
  MoveCursor(5, 5);
  ShowClock(true);
  EXPECT_EQ(CursorColumn(), 5) << "the cursor moves only when the clock is drawn";
  machine.SetTime(At(10, 1, 0));
  ShowClock(true);
  EXPECT_EQ(ScreenCells(21, 62, 74), "Time  = 10:01");
}

// The menu shows the clock at once when it starts, in minute 0 and in the first seconds of a
// minute as at any other time.
TEST_F(ClockTest, TheClockStandsAtOnceWhenTheMenuStarts) {
  for (const DateTime& start : {At(10, 0, 5), At(0, 0, 0), At(9, 41, 1)}) {
    FakeMachine fresh;
    UseMachine(fresh);
    WriteConfig();
    fresh.SetTime(start);
    fresh.After(100);
    RunMenu();
    char expected[16];
    std::snprintf(expected, sizeof expected, "Time  = %2d:%02d", start.hour, start.minute);
    EXPECT_EQ(ScreenCells(21, 62, 74), expected);
  }
  InstallMachine(&machine);
}

TEST_F(ClockTest, TheRunningMenuFollowsTheMinutes) {
  WriteConfig();
  // 9:05:50 plus the 20 seconds of waiting is 9:06:10, so the minute changes once while the menu
  // waits for a key.
  machine.SetTime(At(9, 5, 50));
  machine.After(20 * 1000);  // let 20 seconds pass, no key
  RunMenu();
  EXPECT_EQ(ScreenCells(21, 62, 74), "Time  =  9:06");
}

using IdleTest = MenuTest;

constexpr const char* kEnglishIdle = "Press a key to return to VELDORIN.";

// Whether the idle screen is showing: the message on row 13 of a cleared screen.
bool IdleScreenShown() { return ScreenRow(13).find("Press a key to return") != std::string::npos; }

// The seconds of the last key do not count. A key at 9:55:30 brings the idle screen at 10:05:00,
// after nine and a half minutes; that case also carries the minute past the hour, from 55 to 5.
TEST_F(IdleTest, StartsTenMinutesOnFromTheMinuteOfTheLastKey) {
  const struct {
    DateTime lastKey;
    long quietUntilJustBefore;  // ms from the last key to one second before the idle screen
  } cases[] = {
      {At(9, 55, 30), 9 * kMinute + 29 * 1000},  // idle screen at 10:05:00
      {At(9, 5, 0), 10 * kMinute - 1000},        // idle screen at 9:15:00
  };
  for (const auto& c : cases) {
    // Without the extra time the run stops one second before the idle screen is due; with 2000 ms
    // it stops one second after.
    for (const long extra : {0L, 2000L}) {
      FakeMachine fresh;
      UseMachine(fresh);
      WriteConfig();
      fresh.SetTime(c.lastKey);
      fresh.After(c.quietUntilJustBefore + extra);
      Run([] { RunMenuProgram(); });
      EXPECT_EQ(IdleScreenShown(), extra > 0)
          << c.lastKey.hour << ":" << c.lastKey.minute << ":" << c.lastKey.second << " +" << extra;
    }
  }
  // The loop's machines are gone by now, so the fixture's own is put back in use.
  InstallMachine(&machine);
}

TEST_F(IdleTest, TheMessageCreepsToTheRightEdgeThenStartsAgain) {
  const struct {
    char language;
    // The English message has 34 characters and 47 + 34 - 1 = 80; the French has 42 and 39 + 42 -
    // 1 = 80.
    int lastColumn;
    std::string message;
  } cases[] = {{'E', 47, kEnglishIdle}, {'F', 39, "Pressez une clé pour retourner à VELDORIN."}};
  // The last column puts the message's end exactly in column 80.
  for (const auto& c : cases) {
    // Stop the run during step k of the idle screen: the message then stands at column k.
    for (const int step : {1, 2, c.lastColumn, c.lastColumn + 1}) {
      FakeMachine fresh;
      UseMachine(fresh);
      WriteConfig(c.language);
      fresh.SetTime(At(9, 5, 0));
      // The idle screen starts at 9:15:00 and each step lasts 250 ms. The extra millisecond puts
      // the end of the run just inside the step: step 2 is reached at 250 ms and the run stops at
      // 251.
      fresh.After(10 * kMinute + 250L * (step - 1) + 1);
      Run([] { RunMenuProgram(); });
      // One step past the last column the message is back at column 1.
      const int column = step == c.lastColumn + 1 ? 1 : step;
      std::string expected = std::string(static_cast<size_t>(column - 1), ' ') + c.message;
      EXPECT_EQ(ScreenRow(13), expected) << c.language << " step " << step;
      EXPECT_EQ(ScreenRow(12), "");
      EXPECT_EQ(ScreenRow(14), "");
      EXPECT_TRUE(CellsHaveAttribute(13, 1, 80, 10)) << "light green on black";
    }
  }
  InstallMachine(&machine);
}

TEST_F(IdleTest, MonochromeIdleScreenIsLightGrey) {
  machine.SetMonochrome(true);
  ResetConsole();
  WriteConfig();
  // Eleven minutes are enough whatever the second of the start, because the idle screen comes at
  // most ten minutes after the last key.
  machine.After(11 * kMinute);
  RunMenu();
  ASSERT_TRUE(IdleScreenShown());
  EXPECT_TRUE(CellsHaveAttribute(13, 1, 80, 7));
}

TEST_F(IdleTest, AKeyEndsItRestoresTheScreenAndActsAsAChoice) {
  WriteConfig();
  directory.Write("ARRAY.VLD", ArrayFile({{'B', "Editor", "C", "", "ED"}}));
  directory.Write("ED.sh", "true\n");
  // The key arrives when the idle screen has been up for about a minute. Had it only ended that
  // screen, no child would have been started.
  machine.After(11 * kMinute).Type("b");
  machine.Press("Enter");  // the key at the return prompt
  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.scriptEnded);
  ASSERT_EQ(machine.Children().size(), 1u) << "the key that ended the idle screen launched B";
  EXPECT_FALSE(IdleScreenShown());
  EXPECT_EQ(ScreenCells(8, 3, 16), "   B - Editor ");
  EXPECT_EQ(ScreenCells(21, 62, 74), "Time  =  9:16") << "the clock as it was redrawn after the idle screen";
}

using SetupNoticeTest = MenuTest;

TEST_F(SetupNoticeTest, ShownWhenTheConfigurationIsMissing) {
  const RunOutcome outcome = RunMenu();  // no VELDORIN.VLD, no key: the notice waits
  ASSERT_TRUE(outcome.scriptEnded);
  EXPECT_EQ(ScreenCells(9, 10, 70), "╔═════════════════════ Setup message ══════════════════════╗ ");
  EXPECT_EQ(ScreenCells(10, 12, 68), " File VELDORIN.VLD was not found. Default screen and     ");
  EXPECT_EQ(ScreenCells(11, 12, 68), " colors are presently being used. Suggest you run        ");
  EXPECT_EQ(ScreenCells(12, 12, 68), " SETUPVLD.EXE .                                          ");
  EXPECT_EQ(ScreenCells(14, 12, 68), " Press any key...                                        ");
  EXPECT_TRUE(CellsHaveAttribute(12, 12, 68, 27)) << "in the help colour";
}

TEST_F(SetupNoticeTest, AnExtendedKeyClosesItWholeAndStartsNothing) {
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Shell", "C", "", "SH"}}));
  directory.Write("SH.sh", "true\n");
  machine.Press("F7");  // its scan code 65 is the code of 'A'
  machine.Press("Enter");
  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.scriptEnded);
  EXPECT_EQ(machine.Children().size(), 0u) << "the key closed the notice and did nothing more";
  EXPECT_EQ(ScreenRow(9), "║    C -                                 P -                                  ║")
      << "the main screen is back";
}

TEST_F(SetupNoticeTest, NotShownWhenTheFileExists) {
  WriteConfig();
  RunMenu();
  // Row 9 is where the notice has its title when it is shown.
  EXPECT_EQ(ScreenRow(9).find("Setup message"), std::string::npos);
}

}  // namespace
