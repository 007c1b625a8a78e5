// Child programs on Linux: exit status, a program that cannot start, the working directory,
// default signal dispositions in the child, a child that stops, and the environment lookup.
#include "host/child.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// Gives -1 when the shell did not start, otherwise what WaitForProcess makes of its end. The
// script is one argument after -c, so $$ in it is the very process waited for.
int RunScript(const std::string& script, const std::string& directory = "") {
  const pid_t process = StartProcess({"/bin/sh", "-c", script}, directory, ChildStreams{});
  return process < 0 ? -1 : WaitForProcess(process);
}

TEST(Child, GivesTheExitStatus) {
  EXPECT_EQ(RunScript("exit 0"), 0);
  EXPECT_EQ(RunScript("exit 3"), 3);
  // The shell kills itself, so there is no exit status to pass on: death by signal 9 reads as 128
  // + 9 = 137.
  EXPECT_EQ(RunScript("kill -KILL $$"), 128 + SIGKILL);
}

TEST(Child, AProgramThatCannotStartGivesMinusOne) {
  EXPECT_EQ(StartProcess({"/nonexistent/program"}, "", ChildStreams{}), -1);
  EXPECT_EQ(StartProcess({}, "", ChildStreams{}), -1);
}

// A temporary directory of its own for each test, removed at the end.
class ChildFiles : public ::testing::Test {
 protected:
  // The mode is set after the write because the file must exist first, and it replaces the
  // permissions the write left. The full path returned serves as argv[0].
  std::string File(const std::string& name, const std::string& text, std::filesystem::perms mode) const {
    directory_.Write(name, text);
    std::filesystem::permissions(directory_.PathOf(name), mode);
    return directory_.PathOf(name);
  }
  std::string Read(const std::string& name) const { return directory_.Read(name); }
  std::string Directory() const { return directory_.Path(); }

 private:
  TempDir directory_;
};

// Mode 0700; kReadable is 0600, without the execute bit that starting a file needs.
constexpr auto kExecutable = std::filesystem::perms::owner_all;
constexpr auto kReadable = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Unlike RunScript it puts no shell in front: argv goes to StartProcess as it stands, so the
// file's own first line and mode decide what happens.
int RunFile(const std::vector<std::string>& argv, const std::string& directory, int* error = nullptr) {
  const pid_t process = StartProcess(argv, directory, ChildStreams{}, error);
  return process < 0 ? -1 : WaitForProcess(process);
}

TEST_F(ChildFiles, AHashBangLineChoosesTheInterpreter) {
  // [[ ]] is no POSIX shell's: only bash runs this to the end.
  const std::string script = File("bashy", "#!/bin/bash\n[[ -n x ]] && echo \"$0 $1\" > out\n", kExecutable);
  EXPECT_EQ(RunFile({script, "one"}, Directory()), 0);
  EXPECT_EQ(Read("out"), script + " one\n");
}

TEST_F(ChildFiles, AnExecutableWithoutAHashBangLineRunsUnderTheShell) {
  const std::string script = File("plain", "echo \"$0 $1 $2\" > out\n", kExecutable);
  // "a b" must arrive as one argument. Split in two it would fill $1 and $2, and the output would
  // end in "a b" without the c.
  EXPECT_EQ(RunFile({script, "a b", "c"}, Directory()), 0);
  EXPECT_EQ(Read("out"), script + " a b c\n");
}

TEST_F(ChildFiles, AProgramThatCannotStartGivesTheHostsReason) {
  // The broken script exists and is executable, yet it gives ENOENT like the missing file, because
  // its interpreter is what cannot be found.
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {File("data", "echo no\n", kReadable), EACCES},
      {Directory(), EACCES},
      {File("broken", "#!/nonexistent/interpreter\n", kExecutable), ENOENT},
      {Directory() + "/missing", ENOENT},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so an error left by the one before cannot pass for this one's.
    int error = 0;
    EXPECT_EQ(RunFile({c.path}, Directory(), &error), -1) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
}

TEST(Child, StartsInTheWorkingDirectory) {
  const TempDir directory;
  EXPECT_EQ(RunScript("pwd -P > where", directory.Path()), 0);
  // pwd -P prints the path with symbolic links resolved, so the expected path is made canonical
  // too.
  EXPECT_EQ(directory.Read("where"), std::filesystem::canonical(directory.Path()).string() + "\n");
}

TEST(Child, GetsDefaultSignalDispositions) {
  // Ignored here, yet the child dies of it: ignored signals are not handed down.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  sigaction(SIGUSR1, &ignore, &saved);
  // Were the ignored signal inherited, kill would do nothing and the script would reach exit 0.
  EXPECT_EQ(RunScript("kill -USR1 $$; exit 0"), 128 + SIGUSR1);
  // Dispositions belong to the whole test process, so the old one is put back for the tests that
  // follow.
  sigaction(SIGUSR1, &saved, nullptr);
}

// A stopped shell gets to exit 5 only once something continues it.
TEST(Child, AChildThatStopsIsContinued) { EXPECT_EQ(RunScript("kill -STOP $$; exit 5"), 5); }

TEST(Child, EnvironmentNamesMatchExactlyFirstThenInAnyCase) {
  setenv("VLD_TEST_Mixed", "mixed", 1);
  EXPECT_EQ(EnvironmentVariable("VLD_TEST_MIXED"), "mixed");
  EXPECT_EQ(EnvironmentVariable("vld_test_mixed"), "mixed");
  // Two names now differ only in case, and each lookup must find its own spelling.
  setenv("VLD_TEST_MIXED", "upper", 1);
  EXPECT_EQ(EnvironmentVariable("VLD_TEST_MIXED"), "upper");
  EXPECT_EQ(EnvironmentVariable("VLD_TEST_Mixed"), "mixed");
  EXPECT_EQ(EnvironmentVariable("VLD_TEST_ABSENT"), "");
  unsetenv("VLD_TEST_Mixed");
  unsetenv("VLD_TEST_MIXED");
}

TEST(Child, ProgramDirectoryHoldsTheRunningExecutable) {
  const std::string directory = ExecutableDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(std::filesystem::path(directory), std::filesystem::canonical("/proc/self/exe").parent_path());
}

}  // namespace
