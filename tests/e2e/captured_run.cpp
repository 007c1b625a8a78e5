// A program run without a terminal (see captured_run.h).
#include "tests/e2e/captured_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace e2e {
namespace {

std::string ReadAll(int descriptor) {
  std::string text;
  char buffer[4096];
  ssize_t count;
  while ((count = read(descriptor, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(count));
  close(descriptor);
  return text;
}

}  // namespace

Captured RunCaptured(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                     const std::map<std::string, std::string>& environment, const PrivateSystem* privateSystem) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    const int input = open("/dev/null", O_RDONLY);
    dup2(input, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (privateSystem != nullptr && !EnterPrivateSystem(*privateSystem)) _exit(125);
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (char drive = 'A'; drive <= 'Z'; ++drive) unsetenv((std::string("VELDORIN_DRIVE_") + drive).c_str());
    // No settings file of the user running the tests, unless the test gives one.
    setenv("XDG_CONFIG_HOME", (directory / ".no-such-config").c_str(), 1);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    execv(words[0], words.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  // Both pipes are read to their end; the programs under test write little to standard error.
  Captured captured;
  captured.out = ReadAll(out[0]);
  captured.err = ReadAll(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  captured.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return captured;
}

}  // namespace e2e
