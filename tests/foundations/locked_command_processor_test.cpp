// The command processor of a locked menu: a program that someone other than root could have put
// in the entry's directory (the system's temporary directory here, drive C:), as a name, as
// name.sh or in another case, is passed over for the search path's; a program named by a path
// must be root's alone; a directory of the search path that is not is passed over; and when
// nothing is left the command is refused and runs nothing. Unlocked, the same files run.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "hostfs/program_trust.h"
#include "tests/support/drive_test.h"
#include "tests/support/roots_alone_dir.h"

namespace {

using Argv = std::vector<std::string>;

class LockedCommandProcessor : public DriveTest {
 protected:
  void SetUp() override {
    std::string whyNot;
    trusted = MakeRootsAloneDir(whyNot);
    if (trusted == nullptr) GTEST_SKIP() << whyNot;
    WriteProgram(*trusted, "bin/ls", "#!/bin/sh\necho the real ls\n");
    WriteProgram(*trusted, "app/tool", "#!/bin/sh\n");
    if (!host::WhyProgramNotRootsAlone(trusted->PathOf("bin/ls")).empty())
      GTEST_SKIP() << "/bin/sh is not root's alone";
    host::MapDrive('D', trusted->Path());
    machine.SetEnvironment("PATH", trusted->PathOf("bin"));
    dir.MakeDirectory("TMP");
  }
  void TearDown() override { LockCommandProcessor(false); }

  void Plant(const std::string& name) const {
    dir.Write(name, "#!/bin/sh\necho planted\n");
    chmod(dir.PathOf(name).c_str(), 0755);
  }

  // What runs for the command in the entry's directory, locked or not; {} when nothing does.
  Argv Runs(bool locked, const std::string& directory, const std::string& command) {
    LockCommandProcessor(locked);
    const size_t before = machine.Children().size();
    last = RunCommandIn(directory, command);
    return machine.Children().size() > before ? machine.Children().back().request.argv : Argv{};
  }

  std::unique_ptr<TempDir> trusted;
  CommandOutcome last;
};

TEST_F(LockedCommandProcessor, AProgramPlantedInTheEntrysDirectoryIsPassedOverForTheSearchPaths) {
  struct Case {
    const char* planted;
    Argv unlocked;  // what runs without the lock
  };
  const std::vector<Case> cases = {
      {"TMP/ls", {dir.PathOf("TMP/ls"), "-la"}},
      {"TMP/ls.sh", {dir.PathOf("TMP/ls.sh"), "-la"}},
      {"TMP/LS", {dir.PathOf("TMP/LS"), "-la"}},
      {"TMP/Ls.SH", {dir.PathOf("TMP/Ls.SH"), "-la"}},
  };
  for (const Case& c : cases) {
    Plant(c.planted);
    EXPECT_EQ(Runs(false, "C:\\TMP", "ls -la"), c.unlocked) << c.planted;
    EXPECT_EQ(Runs(true, "C:\\TMP", "ls -la"), (Argv{trusted->PathOf("bin/ls"), "-la"})) << c.planted;
    EXPECT_EQ(last.result, CommandResult::Ran) << c.planted;
    std::remove(dir.PathOf(c.planted).c_str());
  }
}

// The lookup that passed over the planted files says which, and why.
TEST_F(LockedCommandProcessor, ItNamesEveryFileItPassedOver) {
  Plant("TMP/ls");
  Plant("TMP/ls.sh");
  LockCommandProcessor(true);
  const CommandProgram found = FindCommandProgram("C:\\TMP", "ls", trusted->PathOf("bin"));
  EXPECT_EQ(found.hostPath, trusted->PathOf("bin/ls"));
  ASSERT_EQ(found.passedOver.size(), 2u);
  EXPECT_EQ(found.passedOver[0].hostPath, dir.PathOf("TMP/ls"));
  EXPECT_EQ(found.passedOver[1].hostPath, dir.PathOf("TMP/ls.sh"));
  EXPECT_NE(found.passedOver[0].why.find("/tmp is writable by group or others"), std::string::npos)
      << found.passedOver[0].why;
}

// A path names one file: it runs when it is root's alone, else nothing runs.
TEST_F(LockedCommandProcessor, AProgramNamedByAPathMustBeRootsAloneItself) {
  Plant("TMP/tool");
  EXPECT_EQ(Runs(true, "C:\\TMP", "C:\\TMP\\TOOL"), Argv{});
  EXPECT_EQ(last.result, CommandResult::NotRootsAlone);
  EXPECT_EQ(last.program, "C:\\TMP\\TOOL");
  EXPECT_NE(last.why.find(dir.PathOf("TMP/tool") + ": /tmp is writable"), std::string::npos) << last.why;
  EXPECT_EQ(Runs(true, "C:\\TMP", dir.PathOf("TMP/tool")), Argv{}) << "a host path";
  EXPECT_EQ(last.result, CommandResult::NotRootsAlone);
  EXPECT_EQ(Runs(true, "C:\\TMP", "sub\\tool"), Argv{}) << "nothing there: not even looked for on the path";
  EXPECT_EQ(last.result, CommandResult::NotFound);
  EXPECT_EQ(Runs(true, "D:\\APP", "TOOL go"), (Argv{trusted->PathOf("app/tool"), "go"})) << "a directory of root's";
  EXPECT_EQ(Runs(true, "C:\\TMP", "D:\\APP\\TOOL"), (Argv{trusted->PathOf("app/tool")}));
  EXPECT_EQ(Runs(false, "C:\\TMP", "C:\\TMP\\TOOL"), (Argv{dir.PathOf("TMP/tool")})) << "unlocked";
}

// A directory of the search path that others may write is passed over like any other file
// there; when nothing is left, the command is refused and the screen shows nothing of it.
TEST_F(LockedCommandProcessor, ADirectoryOfTheSearchPathThatOthersMayWriteIsPassedOver) {
  TempDir writable;
  writable.Write("ls", "#!/bin/sh\necho planted\n");
  chmod(writable.PathOf("ls").c_str(), 0755);
  machine.SetEnvironment("PATH", writable.Path() + ":" + trusted->PathOf("bin"));
  EXPECT_EQ(Runs(true, "C:\\TMP", "ls"), (Argv{trusted->PathOf("bin/ls")}));
  EXPECT_EQ(Runs(false, "C:\\TMP", "ls"), (Argv{writable.PathOf("ls")}));

  machine.SetEnvironment("PATH", writable.Path());
  MoveCursor(1, 1);
  EXPECT_EQ(Runs(true, "C:\\TMP", "ls"), Argv{});
  EXPECT_EQ(last.result, CommandResult::NotRootsAlone);
  EXPECT_EQ(last.program, "C:\\TMP\\ls");
  EXPECT_EQ(CellCharacter(1, 1), ' ') << "the menu says it: not \"Bad command or file name\"";
  EXPECT_EQ(Runs(true, "C:\\TMP", "nothing-of-that-name"), Argv{});
  EXPECT_EQ(last.result, CommandResult::NotFound) << "nothing at all is still a bad command";
}

// A .sh file without the execute bit is run by /bin/sh, locked too, when it is root's alone.
TEST_F(LockedCommandProcessor, AScriptOfRootsRunsByShellAsUnlocked) {
  trusted->Write("app/report.sh", "echo report\n");
  chmod(trusted->PathOf("app/report.sh").c_str(), 0644);
  EXPECT_EQ(Runs(true, "D:\\APP", "report"), (Argv{"/bin/sh", trusted->PathOf("app/report.sh")}));
}

}  // namespace
