// Both programs need a terminal that can place the cursor: with a missing, empty or "dumb" TERM,
// or with standard input that is not a terminal, each says so in one line and ends with exit
// code 1, leaving the terminal and the directory as they were. (A type terminfo does not know is
// drawn all the same: terminal_fallback_test.)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/program_session.h"

extern char** environ;

namespace e2e {
namespace {

// One program to run. `name` is both the prefix its message must carry and the suffix of the
// test's name, so it may hold only letters, digits and underscores.
struct Program {
  const char* name;
  const char* path;
  std::vector<std::string> arguments;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

class TerminalRequired : public ::testing::TestWithParam<Program> {
 protected:
  TempDir directory;
};

// The program's output with the line ends it wrote, and nothing drawn.
void ExpectOneLineAndExit1(TerminalSession& session, const std::string& name, const std::string& about) {
  const std::optional<ExitStatus> status = session.WaitForExit();
  // A failed ASSERT leaves only this helper, not the test that called it, so callers put nothing
  // after it that relies on its success.
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 1);
  const std::string& output = session.Received();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(output.rfind(name + ": ", 0), 0u) << output;
  EXPECT_NE(output.find(about), std::string::npos) << output;
  // The first line feed must be the last byte: in "veldorin: x\n", 12 bytes long, it stands at 11.
  // Empty output would pass here, both sides being npos, but fails the prefix check above.
  EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << "nothing drawn: " << output;
  EXPECT_TRUE(session.LineSettingsCooked());
}

TEST_P(TerminalRequired, ADumbTerminalIsOneLineAndExitCode1) {
  SessionOptions options = ProgramOptions(directory, GetParam().path, GetParam().arguments);
  options.term = "dumb";
  TerminalSession session(options);
  ASSERT_TRUE(session.Started());
  ExpectOneLineAndExit1(session, GetParam().name, "terminal type 'dumb' cannot place the cursor");
}

TEST_P(TerminalRequired, AMissingOrEmptyTerminalTypeIsOneLineAndExitCode1) {
  // An unset variable and an empty one reach a program differently, as no entry and as an empty
  // string; both must give the same message.
  for (const bool empty : {false, true}) {
    SessionOptions options = ProgramOptions(directory, GetParam().path, GetParam().arguments);
    if (empty) {
      options.term = "";
    } else {
      options.unsetEnvironment.push_back("TERM");
    }
    TerminalSession session(options);
    ASSERT_TRUE(session.Started());
    ExpectOneLineAndExit1(session, GetParam().name, "the terminal type is not set (TERM)");
  }
}

TEST_P(TerminalRequired, StandardInputThatIsNotATerminalIsOneLineAndExitCode1) {
  int output[2];
  // Close-on-exec keeps both pipe ends out of the child; the copies made by dup2 below lose that
  // flag and stay open as its output.
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
  const std::string workingDirectory = directory.Path();
  std::vector<std::string> words = {GetParam().path};
  for (const std::string& word : GetParam().arguments) words.push_back(word);
  // Pointers are taken only once `words` is complete, since a later push_back could move the
  // strings and leave them dangling.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // This is the child's whole environment. TERM names a usable type, so the refusal comes from the
  // streams and not from the type.
  std::vector<std::string> environment = {"TERM=xterm-256color", "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go before the read loop, which would otherwise never see end of
  // file.
  close(output[1]);
  ASSERT_EQ(spawned, 0);
  std::string text;
  char buffer[4096];
  // Reading to the end before waitpid keeps a child with much to say from blocking on a full pipe.
  for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(output[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Both output streams share the pipe, so an exact match also rules out stray text on either. No
  // terminal sits between, so the line feed gains no carriage return.
  EXPECT_EQ(text, std::string(GetParam().name) + ": standard input and output must be a terminal\n");
  EXPECT_FALSE(directory.Exists("ARRAY.VLD"));
  EXPECT_FALSE(directory.Exists("VELDORIN.VLD"));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, TerminalRequired,
                         ::testing::Values(Program{"veldorin", kVeldorin, {}}, Program{"setupvld", kSetupvld, {"e"}}),
                         [](const ::testing::TestParamInfo<Program>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace e2e
