// Menus on one directory: saves go one at a time under the save lock, and a lock that someone
// holds on purpose (the directory's flock, or a lock file) delays a save by 2 s at most; the
// bytes are looked at again before the rename and read back after it; a file that cannot be
// read again refuses the save; owners and modes stay; and a menu on its main screen shows what
// another program saved, at once where the directory is watched, within a second where it is
// looked at.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/config.h"
#include "foundations/console.h"
#include "foundations/dos.h"
#include "hostfs/files.h"
#include "menu/edit_items.h"
#include "menu/item_table.h"
#include "menu/main_screen.h"
#include "menu/utilities.h"
#include "tests/menu/shared_menus.h"
#include "tests/support/forked.h"
#include "tests/support/lock_files.h"

namespace {

constexpr uid_t kNobody = 65534;

const Entry kCalc{'A', "Calc", "C", "\\CALC", "CALC"};
const Entry kWords{'B', "Words", "C", "\\WP", "WP"};
const Entry kGames{'G', "Games", "C", "\\GAMES", "PLAY"};

using SharedDirectoryTest = SharedMenusTest;

TEST_F(SharedDirectoryTest, TwoMenusDeletingOneEntryEachBothDeletionsStay) {
  directory.Write("ARRAY.VLD", ArrayFile({kCalc, kWords, kGames}));
  OtherMenu first = StartMenu();
  OtherMenu second = StartMenu();
  // Each through the delete dialogue, as a user does it.
  machine.Type("a");
  As(first, [] { ASSERT_TRUE(RunToItsEnd(DeleteItem).returned); });
  machine.Type("b");
  As(second, [] { ASSERT_TRUE(RunToItsEnd(DeleteItem).returned); });
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kGames}));
  // The second menu's screen shows the first one's deletion too.
  As(second, [] { EXPECT_EQ(ScreenCells(7, 10, 39), std::string(30, ' ')); });
}

TEST_F(SharedDirectoryTest, DifferentSlotsKeepBothChangesAndTheSameSlotTakesTheLaterOne) {
  directory.Write("ARRAY.VLD", ArrayFile({kCalc, kWords}));
  OtherMenu first = StartMenu();
  OtherMenu second = StartMenu();
  As(first, [] { Put(ItemOf(kGames)); });
  As(second, [] { Put(ItemOf({'B', "Letters", "D", "\\LETTERS", "WRITE"})); });
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kCalc, {'B', "Letters", "D", "\\LETTERS", "WRITE"}, kGames}));
  As(second, [] {
    EXPECT_EQ(SlotOf('G').definition, "Games") << "the table holds what the file holds";
    EXPECT_EQ(menu.itemsAsRead[6].definition, "Games");
  });

  As(first, [] { Put(ItemOf({'B', "Novels", "C", "\\NOVELS", "WRITE"})); });
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kCalc, {'B', "Novels", "C", "\\NOVELS", "WRITE"}, kGames}))
      << "for one slot the later save wins";
}

TEST_F(SharedDirectoryTest, ASortSortsTheEntriesTheFileHoldsNow) {
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Words", "C", "\\WP", "WP"}, {'B', "Calc", "C", "\\CALC", "CALC"}}));
  OtherMenu first = StartMenu();
  OtherMenu sorter = StartMenu();
  As(first, [] { Put(MenuItem{'C', "Accounts", 'C', "\\ACC", "ACC"}); });
  machine.Type("6");  // the sort leaves the utilities menu by itself
  As(sorter, [] { ASSERT_TRUE(RunToItsEnd(UtilitiesMenu).returned); });
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({{'A', "Accounts", "C", "\\ACC", "ACC"},
                                                    {'B', "Calc", "C", "\\CALC", "CALC"},
                                                    {'C', "Words", "C", "\\WP", "WP"}}));
}

TEST_F(SharedDirectoryTest, TenMenusSavingAtOnceLoseNoChange) {
  directory.Write("ARRAY.VLD", ArrayFile({}));
  constexpr int kMenus = 10;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> menus;
  for (int i = 0; i < kMenus; ++i) {
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(go[1]);
      const RunOutcome outcome = RunToItsEnd([&] {
        StartMenu();  // every menu has read the file before any of them saves
        char byte = 0;
        if (read(go[0], &byte, 1) != 0) _exit(3);
        for (int round = 0; round < 5; ++round) {
          const auto letter = static_cast<uint8_t>('A' + i);
          Put(MenuItem{letter, "Menu " + std::to_string(i) + " round " + std::to_string(round), 'C', "\\M", "M"});
        }
      });
      _exit(outcome.returned ? 0 : 1);
    }
    menus.push_back(child);
  }
  close(go[0]);
  close(go[1]);  // all start at once
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (const pid_t child : menus) {
    int status = -1;
    while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) usleep(10000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "menu process " << child;
  }
  ResetMenuState();
  LoadItems();
  for (int i = 0; i < kMenus; ++i) {
    EXPECT_EQ(SlotOf(static_cast<uint8_t>('A' + i)).definition, "Menu " + std::to_string(i) + " round 4");
  }
}

// A lock held on purpose by a program that only reads the directory, by a writer that does not
// let go, or a lock file that a program of this host or of another holds: the save waits 2 s
// with a line saying so, then goes ahead, and loses nothing. A lock file is never removed by a
// save that did not make it.
TEST_F(SharedDirectoryTest, ALockThatIsNotLetGoDelaysASaveByTwoSecondsAtMost) {
  struct Holder {
    const char* label;
    int flockKind;         // or 0
    std::string lockFile;  // or ""
  };
  const std::vector<Holder> holders = {
      {"the directory's flock, held by a reader", LOCK_SH, ""},
      {"the directory's flock, held by a writer", LOCK_EX, ""},
      {"a lock file of a process of this host that runs", 0, LockOfARunningProcess()},
      {"a lock file of another host, standing for less than 10 s", 0, LockOfAnotherHost()},
  };
  for (const Holder& holder : holders) {
    SCOPED_TRACE(holder.label);
    directory.Write("ARRAY.VLD", ArrayFile({kCalc}));
    StartMenu();
    const int directoryFd = open(directory.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directoryFd, 0);
    if (holder.flockKind != 0) {
      ASSERT_EQ(flock(directoryFd, holder.flockKind), 0);
    }
    if (!holder.lockFile.empty()) directory.Write(".vldlock", holder.lockFile);
    std::string noticeSeen;
    machine.OnPresent([&](const uint8_t*) {
      const std::string bottom = ScreenRow(25);
      if (bottom.find("waiting") != std::string::npos) noticeSeen = bottom;
    });
    const auto start = std::chrono::steady_clock::now();
    const RunOutcome outcome = Run([] { Put(ItemOf(kWords)); });
    const auto waited = std::chrono::steady_clock::now() - start;
    machine.OnPresent({});
    close(directoryFd);
    EXPECT_TRUE(outcome.returned);
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::seconds(10)) << "a bound against hanging, not a speed figure";
    EXPECT_NE(noticeSeen.find("Another program is saving the menu"), std::string::npos) << noticeSeen;
    EXPECT_EQ(ScreenRow(25).find("waiting"), std::string::npos) << "the line goes when the wait ends";
    EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kCalc, kWords}));
    EXPECT_EQ(directory.Read(".vldlock"), holder.lockFile) << "another's lock file stays as it was";
    unlink(directory.PathOf(".vldlock").c_str());
  }
}

// The lock file of a program of this host that has ended (killed in the middle of a save) is
// taken over at once: no wait, no notice, and nothing of it is left afterwards.
TEST_F(SharedDirectoryTest, TheLockFileOfAnEndedProgramOfThisHostIsTakenOverAtOnce) {
  directory.Write("ARRAY.VLD", ArrayFile({kCalc}));
  directory.Write(".vldlock", LockOfAnEndedProcess());
  StartMenu();
  bool noticed = false;
  machine.OnPresent([&](const uint8_t*) { noticed = noticed || ScreenRow(25).find("waiting") != std::string::npos; });
  ASSERT_TRUE(Run([] { Put(ItemOf(kWords)); }).returned);
  machine.OnPresent({});
  EXPECT_FALSE(noticed);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kCalc, kWords}));
  EXPECT_EQ(directory.Names(), (std::vector<std::string>{"ARRAY.VLD"}));
}

// What a file's stamp tells apart is what it holds: a file of the same size with the same times
// (as another host's rename looks through sshfs, whose times have whole seconds and whose inode
// numbers are its own) has another stamp; the same bytes written again have the same.
TEST_F(SharedDirectoryTest, AFileStampIsWhatItHoldsNotItsTimes) {
  directory.Write("ARRAY.VLD", "first\r\n");
  struct stat first {};
  ASSERT_EQ(stat(directory.PathOf("ARRAY.VLD").c_str(), &first), 0);
  const std::string before = host::FileStamp(directory.PathOf("ARRAY.VLD"));
  directory.Write("ARRAY.VLD", "later\r\n");
  const timespec times[2] = {first.st_atim, first.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, directory.PathOf("ARRAY.VLD").c_str(), times, 0), 0);
  const std::string after = host::FileStamp(directory.PathOf("ARRAY.VLD"));
  EXPECT_NE(after, before);
  directory.Write("ARRAY.VLD", "later\r\n");
  EXPECT_EQ(host::FileStamp(directory.PathOf("ARRAY.VLD")), after) << "the same bytes again";
  EXPECT_EQ(host::FileStamp(directory.PathOf("MISSING.VLD")), "");
}

TEST_F(SharedDirectoryTest, AFileChangedBetweenTheReadAndTheRenameIsNotReplaced) {
  directory.Write("ARRAY.VLD", "first\r\n");
  std::string bytes, stamp;
  ASSERT_EQ(host::ReadWholeFile(directory.PathOf("ARRAY.VLD"), bytes, &stamp), 0);
  directory.Write("ARRAY.VLD", "later\r\n");  // the same size
  EXPECT_EQ(host::ReplaceWholeFile(directory.PathOf("ARRAY.VLD"), "mine\r\n", &stamp), host::kFileChangedMeanwhile);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), "later\r\n");
  std::string fresh;
  ASSERT_EQ(host::ReadWholeFile(directory.PathOf("ARRAY.VLD"), bytes, &fresh), 0);
  EXPECT_EQ(host::ReplaceWholeFile(directory.PathOf("ARRAY.VLD"), "mine\r\n", &fresh), 0);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), "mine\r\n");
}

// A program that ignores the save lock renames its own file over ARRAY.VLD right after this
// save's rename: the read-back sees it, and this menu's change goes into what that program
// wrote, so that both stay.
TEST_F(SharedDirectoryTest, AFileReplacedRightAfterTheRenameGetsTheChangeAgain) {
  directory.Write("ARRAY.VLD", ArrayFile({kCalc}));
  StartMenu();
  int replaced = 0;
  host::SetAfterReplaceHook([&](const std::string&) {
    if (replaced++ > 0) return;
    directory.Write("racer.tmp", ArrayFile({kCalc, kGames}));
    rename(directory.PathOf("racer.tmp").c_str(), directory.PathOf("ARRAY.VLD").c_str());
  });
  const RunOutcome outcome = Run([] { Put(ItemOf(kWords)); });
  host::SetAfterReplaceHook({});
  ASSERT_TRUE(outcome.returned);
  EXPECT_EQ(replaced, 2) << "written again once";
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kCalc, kWords, kGames}));
  EXPECT_EQ(SlotOf('G').definition, "Games") << "the table shows the file";
}

// A program that replaces the file after every rename, without the lock: after a bounded
// number of tries the save ends with run-time error 5, and what that program wrote stays.
TEST_F(SharedDirectoryTest, AFileThatKeepsBeingReplacedEndsTheSaveWithError5AndKeepsTheOthersChange) {
  directory.Write("ARRAY.VLD", ArrayFile({kCalc}));
  StartMenu();
  int replaced = 0;
  host::SetAfterReplaceHook([&](const std::string&) {
    directory.Write("racer.tmp", ArrayFile({kCalc, {'G', "Games " + std::to_string(++replaced), "C", "", "G"}}));
    rename(directory.PathOf("racer.tmp").c_str(), directory.PathOf("ARRAY.VLD").c_str());
  });
  const RunOutcome outcome = Run([] { Put(ItemOf(kWords)); });
  host::SetAfterReplaceHook({});
  ASSERT_TRUE(outcome.ended.has_value());
  EXPECT_EQ(outcome.ended->exitCode, 5);
  EXPECT_NE(outcome.ended->finalText.find("which another program kept replacing"), std::string::npos)
      << outcome.ended->finalText;
  EXPECT_EQ(replaced, 20);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kCalc, {'G', "Games 20", "C", "", "G"}}));
  EXPECT_EQ(directory.Names(), (std::vector<std::string>{"ARRAY.VLD"})) << "no lock, no temporary left";
}

TEST_F(SharedDirectoryTest, AFileThatCannotBeReadAgainRefusesTheSaveAndNothingIsWritten) {
  directory.Write("ARRAY.VLD", ArrayFile({kCalc}));
  StartMenu();
  // The menu read the file; now it may no longer read it (root reads everything, so the
  // save runs as nobody, in a directory nobody may write in, on nobody's own file).
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(chown(directory.PathOf("ARRAY.VLD").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(directory.Path().c_str(), 0777), 0);
  }
  ASSERT_EQ(chmod(directory.PathOf("ARRAY.VLD").c_str(), 0200), 0);
  const int result = RunForkedWithin(
      [] {
        const RunOutcome outcome = RunToItsEnd([] { Put(ItemOf(kWords)); });
        return outcome.ended && outcome.ended->exitCode == 5 ? 0 : 1;
      },
      asRoot, 10);
  chmod(directory.PathOf("ARRAY.VLD").c_str(), 0644);
  chmod(directory.Path().c_str(), 0700);
  EXPECT_EQ(result, 0) << "run-time error 5";
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kCalc})) << "never a table of this change alone";
}

TEST_F(SharedDirectoryTest, ARootSaveKeepsTheFilesOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file another owner takes root";
  for (const char* name : {"ARRAY.VLD", "VELDORIN.VLD"}) {
    SCOPED_TRACE(name);
    directory.Write(name, std::string(name) == "ARRAY.VLD" ? ArrayFile({kCalc}) : "E\r\n113\r\n27\r\nT\r\n\r\n0,\r\n");
    ASSERT_EQ(chown(directory.PathOf(name).c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(directory.PathOf(name).c_str(), 0640), 0);
    StartMenu();
    if (std::string(name) == "ARRAY.VLD") {
      ASSERT_TRUE(Run([] { Put(ItemOf(kWords)); }).returned);
    } else {
      ASSERT_TRUE(Run([] { SaveConfig(MenuConfig{'F', 31, 78, "NEW", "", "0,"}); }).returned);
    }
    struct stat after {};
    ASSERT_EQ(stat(directory.PathOf(name).c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNobody);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(directory.Read(name).find(std::string(name) == "ARRAY.VLD" ? "Words" : "NEW"), std::string::npos);
  }
}

TEST_F(SharedDirectoryTest, TheSetupProgramKeepsWhatAnotherProgramSavedInTheFieldsItLeftAlone) {
  directory.Write("VELDORIN.VLD", "E\r\n113\r\n27\r\nMAIN MENU\r\nFloor 2\r\n0,\r\n");
  MenuConfig asLoaded;
  LoadSetupConfig(asLoaded, false);
  MenuConfig mine = asLoaded;
  mine.language = 'F';
  mine.title1 = "ACCOUNTS";
  // Meanwhile another setup program saved new colours and a printer string.
  directory.Write("VELDORIN.VLD", "E\r\n31\r\n78\r\nMAIN MENU\r\nFloor 2\r\n27,69,\r\n");
  ASSERT_TRUE(Run([&] { SaveConfig(mine, ChangedConfigFields(mine, asLoaded, false, false)); }).returned);
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), "F\r\n31\r\n78\r\nACCOUNTS\r\nFloor 2\r\n27,69,\r\n");

  // On a monochrome screen the colours are written when the monochrome question was answered
  // in this run, and otherwise kept as the file holds them at the save.
  for (const bool answered : {true, false}) {
    directory.Write("VELDORIN.VLD", "E\r\n31\r\n78\r\nMAIN MENU\r\n\r\n0,\r\n");
    LoadSetupConfig(asLoaded, true);
    mine = asLoaded;
    directory.Write("VELDORIN.VLD", "E\r\n30\r\n79\r\nOTHER\r\n\r\n0,\r\n");
    ASSERT_TRUE(Run([&] { SaveConfig(mine, ChangedConfigFields(mine, asLoaded, true, answered)); }).returned);
    EXPECT_EQ(directory.Read("VELDORIN.VLD"),
              answered ? "E\r\n7\r\n112\r\nOTHER\r\n\r\n0,\r\n" : "E\r\n30\r\n79\r\nOTHER\r\n\r\n0,\r\n");
  }
}

TEST_F(SharedDirectoryTest, TheMainScreenShowsWhatAnotherProgramSavedAsSoonAsItIsSaved) {
  directory.Write("ARRAY.VLD", ArrayFile({kCalc}));
  WriteConfig();
  machine.SetTime(DateTime{1989, 12, 4, 1, 9, 5, 0, 0});
  machine.ChangeFilesAt(5000, [&] { directory.Write("ARRAY.VLD", ArrayFile({kCalc, kGames})); });
  machine.ChangeFilesAt(9000, [&] { WriteConfig('E', 113, 27, "SECOND FLOOR"); });
  machine.After(20000);
  ASSERT_TRUE(RunMenu().scriptEnded.has_value());
  EXPECT_EQ(machine.WatchedDirectory(), directory.Path());
  EXPECT_EQ(machine.ChangeWakeUps(), 2) << "each change ends the wait at once, not at the next minute";
  EXPECT_NE(ScreenText().find("Games"), std::string::npos);
  EXPECT_NE(ScreenText().find("SECOND FLOOR"), std::string::npos);
}

TEST_F(SharedDirectoryTest, AChangeSavedWhileADialogueIsOpenShowsWhenTheMainScreenIsBack) {
  directory.Write("ARRAY.VLD", ArrayFile({kCalc}));
  WriteConfig();
  machine.Press("F1");  // the help window waits for a key
  machine.ChangeFilesAt(3000, [&] { directory.Write("ARRAY.VLD", ArrayFile({kCalc, kGames})); });
  machine.After(5000).Type("x");
  ASSERT_TRUE(RunMenu().scriptEnded.has_value());
  EXPECT_NE(ScreenText().find("Games"), std::string::npos);
  EXPECT_EQ(machine.ChangeWakeUps(), 0) << "the help window's wait is no main screen";
}

// Where not every change of the directory is reported (a network file system, or no watch at
// all), the main screen looks at its files every second: another host's change, here a file of
// the same size, shows within a second of its save.
TEST_F(SharedDirectoryTest, WithoutAWatchTheFilesAreLookedAtEverySecond) {
  directory.Write("ARRAY.VLD", ArrayFile({kCalc}));
  WriteConfig();
  machine.SetCanWatch(false);
  machine.ChangeFilesAt(3300, [&] { directory.Write("ARRAY.VLD", ArrayFile({{'A', "Cola", "C", "\\CALC", "CALC"}})); });
  std::string before, within;
  machine.ChangeFilesAt(3200, [&] { before = ScreenText(); });
  machine.ChangeFilesAt(4300, [&] { within = ScreenText(); });
  machine.After(10000);
  ASSERT_TRUE(RunMenu().scriptEnded.has_value());
  EXPECT_NE(before.find("Calc"), std::string::npos);
  EXPECT_NE(within.find("Cola"), std::string::npos) << within;
  EXPECT_EQ(machine.ChangeWakeUps(), 0);
}

// At rest a watched menu wakes only for the clock's minute; one that must look at its files
// wakes every second, and does nothing else.
TEST_F(SharedDirectoryTest, AtRestAWatchedMenuWakesOnceAMinuteAndALookingOneEverySecond) {
  directory.Write("ARRAY.VLD", ArrayFile({kCalc}));
  WriteConfig();
  for (const bool canWatch : {true, false}) {
    SCOPED_TRACE(canWatch ? "watched" : "looked at");
    FakeMachine quiet;
    UseMachine(quiet);
    quiet.SetCanWatch(canWatch);
    quiet.After(3 * 60 * 1000);
    ASSERT_TRUE(RunMenu().scriptEnded.has_value());
    if (canWatch) {
      EXPECT_LE(quiet.Waits(), 4) << "one a minute, and the first";
    } else {
      EXPECT_GE(quiet.Waits(), 180);
      EXPECT_LE(quiet.Waits(), 184);
    }
    UseMachine(machine);
  }
}

}  // namespace
