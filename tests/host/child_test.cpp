// Child programs on Linux: exit status, a program that cannot start, the working directory,
// default signal dispositions in the child, a child that stops, and the environment lookup.
#include "foundations/host/child.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int RunScript(const std::string& script, const std::string& directory = "") {
  const pid_t process = StartProcess({"/bin/sh", "-c", script}, directory, ChildStreams{});
  return process < 0 ? -1 : WaitForProcess(process);
}

TEST(Child, GivesTheExitStatus) {
  EXPECT_EQ(RunScript("exit 0"), 0);
  EXPECT_EQ(RunScript("exit 3"), 3);
  EXPECT_EQ(RunScript("kill -KILL $$"), 128 + SIGKILL);
}

TEST(Child, AProgramThatCannotStartGivesMinusOne) {
  EXPECT_EQ(StartProcess({"/nonexistent/program"}, "", ChildStreams{}), -1);
  EXPECT_EQ(StartProcess({}, "", ChildStreams{}), -1);
}

TEST(Child, StartsInTheWorkingDirectory) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("vld_child_" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  EXPECT_EQ(RunScript("pwd -P > where", directory.string()), 0);
  std::ifstream in(directory / "where");
  std::string where;
  std::getline(in, where);
  EXPECT_EQ(where, std::filesystem::canonical(directory).string());
  std::filesystem::remove_all(directory);
}

TEST(Child, GetsDefaultSignalDispositions) {
  // Ignored here, yet the child dies of it: ignored signals are not handed down.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  sigaction(SIGUSR1, &ignore, &saved);
  EXPECT_EQ(RunScript("kill -USR1 $$; exit 0"), 128 + SIGUSR1);
  sigaction(SIGUSR1, &saved, nullptr);
}

TEST(Child, AChildThatStopsIsContinued) {
  EXPECT_EQ(RunScript("kill -STOP $$; exit 5"), 5);
}

TEST(Child, EnvironmentNamesMatchExactlyFirstThenInAnyCase) {
  setenv("VLD_TEST_Mixed", "mixed", 1);
  EXPECT_EQ(EnvironmentVariable("VLD_TEST_MIXED"), "mixed");
  EXPECT_EQ(EnvironmentVariable("vld_test_mixed"), "mixed");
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
  EXPECT_EQ(std::filesystem::path(directory),
            std::filesystem::canonical("/proc/self/exe").parent_path());
}

}  // namespace
