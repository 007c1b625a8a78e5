// The save lock of a shared directory: a lock file made exclusively, whose holder is known by
// its host, process and start time. Held by a process of this host that runs, it is waited
// for; by one that has ended, it is taken over at once; by another host, once it has stood
// unchanged for a while. Only its own holder removes it, and a program's end leaves none.
#include "hostfs/save_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostfs/host_identity.h"
#include "tests/support/forked.h"
#include "tests/support/lock_files.h"
#include "tests/support/temp_dir.h"

namespace {

// The locks' clock in these tests: it stands still until a test moves it on.
long clockMs = 0;
long ClockMs() { return clockMs; }

// Another host's lock is stale after 300 ms of that clock; the program's own is 10 s.
constexpr host::SaveLockRules kQuickRules{300, ClockMs};

class SaveLockTest : public ::testing::Test {
 protected:
  std::string Lock() const { return dir.Read(".vldlock"); }
  TempDir dir;
};

TEST_F(SaveLockTest, TheLockFileNamesItsHolderAndGoesWithIt) {
  {
    host::SaveLock lock(dir.Path());
    ASSERT_TRUE(lock.TryTake());
    host::SaveLockHolder holder;
    ASSERT_TRUE(host::ParseSaveLockFile(Lock(), holder)) << Lock();
    const host::HostIdentity& self = host::ThisHost();
    EXPECT_EQ(holder.bootId, self.bootId);
    EXPECT_EQ(holder.pidNamespace, self.pidNamespace);
    EXPECT_EQ(holder.pid, getpid());
    EXPECT_EQ(holder.startTime, host::ProcessStartTime(getpid()));
    EXPECT_EQ(holder.nonce.size(), 32u);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".vldlock"})) << "nothing else is left beside it";
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{}) << "released when the lock goes";
}

// Two programs of this host: the second waits for the first (here, a child that holds the lock).
TEST_F(SaveLockTest, AHolderOfThisHostThatRunsIsWaitedFor) {
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    host::SaveLock lock(dir.Path());
    const bool taken = lock.TryTake();
    [[maybe_unused]] const ssize_t told = write(ready[1], taken ? "y" : "n", 1);
    char byte = 0;
    [[maybe_unused]] const ssize_t waited = read(done[0], &byte, 1);
    _exit(0);
  }
  char taken = 0;
  ASSERT_EQ(read(ready[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');
  {
    host::SaveLock lock(dir.Path(), kQuickRules);
    EXPECT_FALSE(lock.TryTake());
    clockMs += 400;
    EXPECT_FALSE(lock.TryTake()) << "a running holder of this host is never taken over";
  }
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  host::SaveLock lock(dir.Path(), kQuickRules);
  EXPECT_TRUE(lock.TryTake()) << "free once the holder let go";
}

TEST_F(SaveLockTest, AHolderOfThisHostThatHasEndedIsTakenOverAtOnce) {
  for (const std::string& stale :
       {LockOfAnEndedProcess(),
        // Its number taken by another process since: another start.
        LockFileHeldBy(host::ThisHost().bootId, host::ThisHost().pidNamespace, getppid(), "1")}) {
    dir.Write(".vldlock", stale);
    host::SaveLock lock(dir.Path());
    EXPECT_TRUE(lock.TryTake());
    EXPECT_NE(Lock(), stale);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".vldlock"})) << "the stale one is gone, not set aside";
  }
}

TEST_F(SaveLockTest, AnotherHostsLockIsTakenOverOnlyAfterStandingUnchanged) {
  dir.Write(".vldlock", LockOfAnotherHost("aaaa"));
  host::SaveLock lock(dir.Path(), kQuickRules);
  EXPECT_FALSE(lock.TryTake());
  clockMs += 250;
  // That host's holder is still there: it took the lock again, so the lock changed.
  dir.Write(".vldlock", LockOfAnotherHost("bbbb"));
  clockMs += 100;
  EXPECT_FALSE(lock.TryTake()) << "the time counts from the last change";
  clockMs += 299;
  EXPECT_FALSE(lock.TryTake()) << "not yet its whole time";
  clockMs += 1;
  EXPECT_TRUE(lock.TryTake());
  host::SaveLockHolder holder;
  ASSERT_TRUE(host::ParseSaveLockFile(Lock(), holder));
  EXPECT_EQ(holder.pid, getpid());
}

// The time adds up over several saves, each of which gives up after its own short wait.
TEST_F(SaveLockTest, TheTimeAnotherHostsLockStoodAddsUpAcrossSaves) {
  dir.Write(".vldlock", LockOfAnotherHost());
  {
    host::SaveLock first(dir.Path(), kQuickRules);
    EXPECT_FALSE(first.TryTake());
  }
  EXPECT_EQ(Lock(), LockOfAnotherHost()) << "a save that gave up leaves another's lock alone";
  clockMs += 400;
  host::SaveLock second(dir.Path(), kQuickRules);
  EXPECT_TRUE(second.TryTake());
}

// Another host may take a lock over once it has stood for its time: a holder that kept it that
// long (here, half of the test's short time) reads it before removing it.
TEST_F(SaveLockTest, ALockIsRemovedOnlyByItsOwnHolder) {
  host::SaveLock lock(dir.Path(), kQuickRules);
  ASSERT_TRUE(lock.TryTake());
  clockMs += 200;
  // Thought gone, it was taken over meanwhile by another program.
  dir.Write(".vldlock", LockOfAnotherHost());
  lock.Release();
  EXPECT_EQ(Lock(), LockOfAnotherHost());
  host::RemovePendingSaveLock();
  EXPECT_EQ(Lock(), LockOfAnotherHost()) << "nor at the program's end";
}

TEST_F(SaveLockTest, AProgramEndedBySignalLeavesNoLock) {
  host::SaveLock lock(dir.Path());
  ASSERT_TRUE(lock.TryTake());
  host::RemovePendingSaveLock();  // as the signal handlers and the end of the program do
  EXPECT_FALSE(dir.Exists(".vldlock"));
  lock.Release();
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// A link, a directory or an unreadable file in the lock file's place is nobody's lock that can
// be asked after: it counts as another host's, and is moved out of the way (never followed,
// never written into) once it has stood unchanged.
TEST_F(SaveLockTest, SomethingElseInTheLockFilesPlaceIsNeverFollowed) {
  dir.Write("target", "kept");
  ASSERT_EQ(symlink(dir.PathOf("target").c_str(), dir.PathOf(".vldlock").c_str()), 0);
  host::SaveLock lock(dir.Path(), kQuickRules);
  EXPECT_FALSE(lock.TryTake());
  clockMs += 400;
  EXPECT_TRUE(lock.TryTake());
  EXPECT_EQ(dir.Read("target"), "kept");
  struct stat st {};
  ASSERT_EQ(lstat(dir.PathOf(".vldlock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(SaveLockTest, TheDirectorysFlockIsTakenTooForOlderProgramsOfThisHost) {
  host::SaveLock lock(dir.Path());
  ASSERT_TRUE(lock.TryTake());
  const int older = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(older, 0);
  EXPECT_NE(flock(older, LOCK_EX | LOCK_NB), 0) << "an older program's save waits";
  lock.Release();
  EXPECT_EQ(flock(older, LOCK_EX | LOCK_NB), 0);
  // And one that holds it keeps this one waiting, lock file or not.
  host::SaveLock waiting(dir.Path());
  EXPECT_FALSE(waiting.TryTake());
  EXPECT_FALSE(dir.Exists(".vldlock")) << "no lock file while the flock is not had";
  close(older);
  EXPECT_TRUE(waiting.TryTake());
}

// Root writes into a read-only directory: the lock is then tried as nobody.
TEST_F(SaveLockTest, InADirectoryThatCannotBeWrittenThereIsNothingToWaitFor) {
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  const int result = RunForked(
      [&] {
        host::SaveLock lock(dir.Path());
        return lock.TryTake() ? 0 : 1;
      },
      geteuid() == 0);
  chmod(dir.Path().c_str(), 0700);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

TEST_F(SaveLockTest, AtStartWhatEndedProgramsOfThisHostLeftIsRemoved) {
  struct Left {
    std::string name, text;
    bool removed;
  };
  const std::vector<Left> left = {
      {".vldlock", LockOfAnEndedProcess(), true},
      {".vldlock.1111", LockOfAnEndedProcess(), true},        // set aside by a takeover, or being made
      {".vldlock.2222", "veldorin save lock\nnonce=", true},  // cut short: nobody waits for it
      {".vldlock.3333", LockOfAnotherHost(), false},          // another host's, being made
      {".vldlock.4444", LockOfARunningProcess(), false},
  };
  for (const Left& file : left) dir.Write(file.name, file.text);
  host::RemoveLeftoverSaveLocks(dir.Path());
  for (const Left& file : left) EXPECT_EQ(dir.Exists(file.name), !file.removed) << file.name;

  for (const std::string& kept : {LockOfARunningProcess(), LockOfAnotherHost()}) {
    dir.Write(".vldlock", kept);
    host::RemoveLeftoverSaveLocks(dir.Path());
    EXPECT_EQ(Lock(), kept) << "a lock of a program that may still run stays";
  }
}

TEST_F(SaveLockTest, TheNamesOfTheLockAndItsCompanions) {
  EXPECT_TRUE(host::IsSaveLockFileName(".vldlock"));
  EXPECT_TRUE(host::IsSaveLockFileName(".vldlock.0123456789abcdef"));
  EXPECT_FALSE(host::IsSaveLockFileName(".vldlocked"));
  EXPECT_FALSE(host::IsSaveLockFileName("vldlock"));
  host::SaveLockHolder holder;
  EXPECT_FALSE(host::ParseSaveLockFile("veldorin save lock\nnonce=12\nboot=x\n", holder)) << "cut short";
  EXPECT_FALSE(host::ParseSaveLockFile("something else\n", holder));
  EXPECT_TRUE(host::ParseSaveLockFile(LockOfAnotherHost(), holder));
  EXPECT_EQ(holder.bootId, "another-boot");
  EXPECT_EQ(holder.pid, 1234);
}

}  // namespace
