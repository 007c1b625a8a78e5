// Saving ARRAY.VLD (the menu program) and VELDORIN.VLD (the setup program) under faults: the
// advisory lock that makes two programs on one directory take turns, a program killed at
// random moments while it saves over and over, a full disk and a current directory that has
// been removed. After each, the file on disk is the old one or the new one, whole, and no
// temporary file is left once the next program has started.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/config.h"
#include "foundations/dos.h"
#include "hostfs/files.h"
#include "menu/item_table.h"
#include "menu/menu_state.h"
#include "tests/menu/menu_test.h"
#include "tests/support/drive_test.h"
#include "tests/support/file_faults.h"

namespace {

std::vector<std::string> NamesIn(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* directory = opendir(path.c_str())) {
    while (const dirent* entry = readdir(directory)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(directory);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

int TemporariesIn(const std::string& path) {
  int count = 0;
  for (const std::string& name : NamesIn(path)) count += host::IsTemporaryFileName(name) ? 1 : 0;
  return count;
}

// Two tables and two configurations of different lengths, so that a mixture of old and new,
// or a file cut short, reads as neither.
std::string TableVariant(int variant) {
  std::string bytes;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const bool used = variant == 1 || letter % 3 == 0;
    const std::string definition = used ? std::string(variant == 0 ? 12 : 30, letter) : " ";
    const std::string directory = !used ? " " : variant == 0 ? "\\OLD" : "\\NEW\\" + std::string(30, 'd');
    const std::string program = !used ? " " : variant == 0 ? "OLD" : std::string(25, 'p');
    bytes += std::string(1, letter) + "\r\n" + definition + "\r\n" + (used ? "C" : " ") + "\r\n" + directory + "\r\n" +
             program + "\r\n";
  }
  return bytes;
}

// Saves a whole table through the update that every save of ARRAY.VLD goes through, whatever
// the file held.
void SaveTable(int variant) {
  UpdateFile("ARRAY.VLD", "", [variant](TextFile&, TextFile& output) {
    CreateForWriting(output, "ARRAY.VLD");
    WriteText(output, TableVariant(variant));
    return true;
  });
}

MenuConfig ConfigVariant(int variant) {
  return variant == 0 ? MenuConfig{'E', 113, 27, "OLD TITLE", "", "0,"}
                      : MenuConfig{'F', 31, 78, std::string(200, 'T'), std::string(200, 't'), "27,69,"};
}

struct Saved {
  const char* file;
  std::function<void(int)> save;  // writes the variant's file
};

const Saved kArrayFile{"ARRAY.VLD", SaveTable};
const Saved kConfigFile{"VELDORIN.VLD", [](int variant) { SaveConfig(ConfigVariant(variant)); }};

void PrintTo(const Saved& saved, std::ostream* out) { *out << saved.file; }

std::string FileName(const ::testing::TestParamInfo<Saved>& param) {
  return param.param.file == kArrayFile.file ? "ItemFile" : "ConfigFile";
}

class SaveFaultsTest : public DriveTest {
 protected:
  SaveFaultsTest() { ResetMenuState(); }

  // The bytes each variant writes, made by saving it here.
  std::vector<std::string> VariantBytes(const Saved& saved) {
    std::vector<std::string> bytes;
    for (int variant = 0; variant < 2; ++variant) {
      saved.save(variant);
      bytes.push_back(dir.Read(saved.file));
    }
    return bytes;
  }
};

class LockTest : public SaveFaultsTest, public ::testing::WithParamInterface<Saved> {};

// The fake machine of a save that waits for another program: the first wait writes a byte to
// `told`, so that the test knows the save is waiting for the lock.
class TellingMachine : public FakeMachine {
 public:
  explicit TellingMachine(int told) : told_(told) {}
  void WaitForOtherProgram(int ms) override {
    if (told_ >= 0) {
      [[maybe_unused]] const ssize_t written = write(told_, "w", 1);
      close(told_);
      told_ = -1;
    }
    FakeMachine::WaitForOtherProgram(ms);
  }

 private:
  int told_;
};

TEST_P(LockTest, AReplacementWaitsWhileAnotherProgramHoldsTheDirectoryLock) {
  const Saved& saved = GetParam();
  const std::vector<std::string> bytes = VariantBytes(saved);
  saved.save(0);

  // This test stands for the other program: it holds the lock a replacement takes.
  const int lock = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  int waiting[2];
  ASSERT_EQ(pipe(waiting), 0);
  std::fflush(nullptr);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(waiting[0]);
    TellingMachine telling(waiting[1]);
    InstallMachine(&telling);
    const RunOutcome outcome = Run([&] { saved.save(1); });
    _exit(outcome.returned ? 0 : 1);
  }
  close(waiting[1]);
  // A save that does not wait ends without a word: the pipe then reads as closed.
  pollfd told{waiting[0], POLLIN, 0};
  char byte = 0;
  const bool waits = poll(&told, 1, 10000) == 1 && read(waiting[0], &byte, 1) == 1;
  close(waiting[0]);
  EXPECT_TRUE(waits) << "the save did not wait for the lock";
  int status = 0;
  EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the save went on without the lock";
  EXPECT_EQ(dir.Read(saved.file), bytes[0]);
  EXPECT_EQ(TemporariesIn(dir.Path()), 0) << "nothing is written before the lock is taken";

  flock(lock, LOCK_UN);
  close(lock);
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Read(saved.file), bytes[1]);
  EXPECT_EQ(TemporariesIn(dir.Path()), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LockTest, ::testing::Values(kArrayFile, kConfigFile), FileName);

TEST_F(SaveFaultsTest, AProgramKilledAtRandomMomentsWhileSavingLeavesOldOrNewFilesWhole) {
  const std::vector<std::string> items = VariantBytes(kArrayFile);
  const std::vector<std::string> configs = VariantBytes(kConfigFile);
  const std::set<std::string> itemsAllowed(items.begin(), items.end());
  const std::set<std::string> configsAllowed(configs.begin(), configs.end());

  constexpr int kRounds = 200;
  std::mt19937 random(20240917);
  std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
  int killedWithTemporary = 0;
  std::set<std::string> itemsSeen;
  for (int round = 0; round < kRounds; ++round) {
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    std::fflush(nullptr);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // Saves both files over and over until it is killed; says so after the first pair.
      close(started[0]);
      Run([&] {
        for (int variant = 0;; variant ^= 1) {
          kArrayFile.save(variant);
          kConfigFile.save(variant);
          if (started[1] >= 0) {
            [[maybe_unused]] const ssize_t written = write(started[1], "s", 1);
            close(started[1]);
            started[1] = -1;
          }
        }
      });
      _exit(1);  // a save failed
    }
    close(started[1]);
    char byte = 0;
    ASSERT_EQ(read(started[0], &byte, 1), 1) << "the writer did not save";
    close(started[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself in round " << round;

    const std::string item = dir.Read("ARRAY.VLD");
    ASSERT_TRUE(itemsAllowed.count(item))
        << "round " << round << ": ARRAY.VLD is neither old nor new (" << item.size() << " bytes)";
    ASSERT_TRUE(configsAllowed.count(dir.Read("VELDORIN.VLD"))) << "round " << round;
    itemsSeen.insert(item);
    killedWithTemporary += TemporariesIn(dir.Path()) > 0 ? 1 : 0;

    // The next program to start clears what the killed one left.
    RemoveLeftoverTemporaryFiles();
    ASSERT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"ARRAY.VLD", "VELDORIN.VLD"}))
        << "round " << round << dir.Read(".vldlock");
  }
  // Evidence that the kills fell inside saves and that the saves went on between kills.
  EXPECT_GT(killedWithTemporary, 0);
  EXPECT_EQ(itemsSeen.size(), 2u);
  std::printf("kill rounds: %d, killed while a temporary file existed: %d\n", kRounds, killedWithTemporary);
}

// ARRAY.VLD on a full disk is among the item table's tests.
TEST_F(SaveFaultsTest, AConfigurationSavedOnAFullDiskEndsWithError101AndLeavesTheOldFileAlone) {
  SmallFilesystem disk(64);
  if (!disk.Active()) GTEST_SKIP() << "mounting a small file system needs root";
  host::MapDrive('D', disk.Path());
  host::StartAtHostDirectory(disk.Path());
  kConfigFile.save(0);
  const std::string old = ReadFileBytes(disk.Path() + "/VELDORIN.VLD");
  disk.Fill();
  const RunOutcome outcome = Run([&] { kConfigFile.save(1); });
  host::StartAtHostDirectory(dir.Path());
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.ended->exitCode, 101);
  EXPECT_EQ(outcome.ended->finalText.rfind("Runtime error 101 at VELDORIN.VLD", 0), 0u) << outcome.ended->finalText;
  EXPECT_EQ(ReadFileBytes(disk.Path() + "/VELDORIN.VLD"), old);
  EXPECT_EQ(NamesIn(disk.Path()), (std::vector<std::string>{"VELDORIN.VLD", "filler"}));
}

class RemovedDirectoryTest : public SaveFaultsTest, public ::testing::WithParamInterface<Saved> {};

TEST_P(RemovedDirectoryTest, ASaveIntoARemovedCurrentDirectoryEndsWithTheErrorReportAndLeavesNothing) {
  const Saved& saved = GetParam();
  dir.MakeDirectory("WORK");
  ASSERT_TRUE(host::StartAtHostDirectory(dir.PathOf("WORK")));
  saved.save(0);
  ASSERT_EQ(unlink(dir.PathOf(std::string("WORK/") + saved.file).c_str()), 0);
  ASSERT_EQ(rmdir(dir.PathOf("WORK").c_str()), 0);

  const RunOutcome outcome = Run([&] { saved.save(1); });
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.ended->exitCode, 3);
  EXPECT_EQ(outcome.ended->finalText,
            std::string("Runtime error 3 at ") + saved.file + ", in a directory that does not exist.\n");
  EXPECT_TRUE(NamesIn(dir.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, RemovedDirectoryTest, ::testing::Values(kArrayFile, kConfigFile), FileName);

TEST_F(SaveFaultsTest, TheReadersOfARemovedCurrentDirectoryFallBackToBlankSlotsAndDefaults) {
  dir.MakeDirectory("WORK");
  dir.Write("WORK/ARRAY.VLD", ArrayFile({{'A', "Gone", "C", "", "X"}}));
  dir.Write("WORK/VELDORIN.VLD", "F\r\n31\r\n78\r\nGONE\r\n\r\n0,\r\n");
  ASSERT_TRUE(host::StartAtHostDirectory(dir.PathOf("WORK")));
  ASSERT_EQ(unlink(dir.PathOf("WORK/ARRAY.VLD").c_str()), 0);
  ASSERT_EQ(unlink(dir.PathOf("WORK/VELDORIN.VLD").c_str()), 0);
  ASSERT_EQ(rmdir(dir.PathOf("WORK").c_str()), 0);

  MenuConfig config;
  bool missing = false;
  const RunOutcome outcome = Run([&] {
    missing = LoadConfig(config, MenuConfigRules{});
    ActivateMenuWindow();
    LoadItems();
  });
  EXPECT_TRUE(outcome.returned);
  EXPECT_TRUE(missing);
  EXPECT_EQ(config.title1, "MAIN MENU");
  EXPECT_TRUE(IsBlankSlot(SlotOf('A')));
}

}  // namespace
