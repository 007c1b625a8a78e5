// The programs' command lines as a shell user meets them: --help and --version answer on
// standard output and touch no file and no terminal (they run here with pipes, no terminal at
// all), an unknown word is a usage error with exit code 2, --check reports on the files, and a
// login shell's leading "-" starts the menu in the home directory.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/program_session.h"
#include "tests/e2e/terminal_bytes.h"

namespace e2e {
namespace {

// A file of the pattern the programs write while replacing a file, left by a writer that is
// gone: any start of a program that is not just answering removes it.
constexpr const char* kLeftover = ".vldtmp.2147483646.abcdef";

struct Captured {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(int descriptor) {
  std::string text;
  char buffer[4096];
  ssize_t count;
  while ((count = read(descriptor, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(count));
  close(descriptor);
  return text;
}

// Runs the program with pipes for its output and /dev/null as input, in `directory`.
Captured RunCaptured(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                     const std::map<std::string, std::string>& environment = {}) {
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
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (char drive = 'A'; drive <= 'Z'; ++drive) unsetenv((std::string("VELDORIN_DRIVE_") + drive).c_str());
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    execv(words[0], words.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Captured captured;
  captured.out = ReadAll(out[0]);
  captured.err = ReadAll(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  captured.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return captured;
}

std::vector<std::filesystem::path> Listing(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct Program {
  const char* path;
  std::string name;
  std::string version;
};

std::vector<Program> Programs() {
  return {{kVeldorin, "veldorin", "veldorin 1.2.0 (bilingual edition)\n"},
          {kVeldorinFr, "veldorin-fr", "veldorin-fr 1.2.0 (French edition)\n"},
          {kVeldorinEn, "veldorin-en", "veldorin-en 1.2.0 (English edition)\n"},
          {kSetupvld, "setupvld", "setupvld 1.2.0\n"}};
}

class CommandLine : public ::testing::Test {
 protected:
  ScratchDirectory directory;
};

TEST_F(CommandLine, HelpAndVersionAnswerOnStandardOutputAndTouchNothing) {
  directory.Write(kLeftover, "half written");
  directory.Write("VELDORIN.VLD", "not read\r\n");
  const auto before = Listing(directory.Path());
  for (const Program& program : Programs()) {
    if (!ProgramBuilt(program.path)) continue;
    const Captured version = RunCaptured({program.path, "--version"}, directory.Path());
    EXPECT_EQ(version.exitCode, 0) << program.name << version.err;
    EXPECT_EQ(version.out, program.version);
    EXPECT_EQ(version.err, "");
    const Captured help = RunCaptured({program.path, "--help"}, directory.Path());
    EXPECT_EQ(help.exitCode, 0) << program.name << help.err;
    EXPECT_TRUE(help.out.starts_with("Usage")) << help.out;
    EXPECT_NE(help.out.find(program.name), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
  }
  EXPECT_EQ(Listing(directory.Path()), before);
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), "not read\r\n");
}

// The French help and the report of --check hold accents and quoted glyphs of the files: in
// the locale's charset where it has them, a stand-in where it has not, never a foreign byte.
TEST_F(CommandLine, HelpAndCheckAnswerInTheLocalesCharset) {
  if (!ProgramBuilt(kVeldorinFr)) GTEST_SKIP() << "veldorin-fr is not built";
  directory.Write("VELDORIN.VLD", "E\r\n113x\r\n27\r\nMEN\x9a \xc9\xcd\xbb\r\n\r\n0,\r\n");
  struct LocaleCase {
    std::map<std::string, std::string> environment;
    Charset charset;
    std::string accented;  // "vérifie" in the charset
  };
  std::vector<LocaleCase> cases = {
      {{{"LC_ALL", "C.UTF-8"}}, Charset::Utf8, "v\xc3\xa9rifie"},
      {{{"LC_ALL", "C"}}, Charset::Ascii, "v?rifie"},
  };
  if (const Latin1Locale& latin1 = Latin1LocaleForTests(); !latin1.name.empty()) {
    LocaleCase latin{{{"LC_ALL", latin1.name}}, Charset::Latin1, "v\xe9rifie"};
    if (!latin1.path.empty()) latin.environment["LOCPATH"] = latin1.path;
    cases.push_back(latin);
  }
  for (const LocaleCase& c : cases) {
    const std::string locale = c.environment.at("LC_ALL");
    const Captured help = RunCaptured({kVeldorinFr, "--help"}, directory.Path(), c.environment);
    EXPECT_EQ(help.exitCode, 0) << locale;
    EXPECT_NE(help.out.find(c.accented), std::string::npos) << locale << "\n" << help.out;
    EXPECT_EQ(FirstByteOutsideCharset(help.out, c.charset), "") << locale;
    const Captured check = RunCaptured({kVeldorinFr, "--check"}, directory.Path(), c.environment);
    EXPECT_NE(check.out, "") << locale;
    EXPECT_EQ(FirstByteOutsideCharset(check.out, c.charset), "") << locale << "\n" << check.out;
    EXPECT_EQ(FirstByteOutsideCharset(check.err, c.charset), "") << locale << "\n" << check.err;
  }
}

TEST_F(CommandLine, AnyOtherWordIsAUsageErrorOfTheMenuProgram) {
  if (!ProgramBuilt(kVeldorin)) GTEST_SKIP() << "veldorin is not built in this tree yet";
  directory.Write(kLeftover, "half written");
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"-h"}, {"E"}, {"--help", "more"}, {"--check", "ARRAY.VLD"}, {""}}) {
    std::vector<std::string> argv{kVeldorin};
    argv.insert(argv.end(), words.begin(), words.end());
    const Captured captured = RunCaptured(argv, directory.Path());
    EXPECT_EQ(captured.exitCode, 2) << words.front();
    EXPECT_EQ(captured.out, "");
    EXPECT_NE(captured.err.find("veldorin: unknown argument '" + words.back() + "'"), std::string::npos)
        << captured.err;
    EXPECT_NE(captured.err.find("--help"), std::string::npos);
  }
  EXPECT_TRUE(directory.Exists(kLeftover));
  if (ProgramBuilt(kVeldorinFr)) {
    const Captured french = RunCaptured({kVeldorinFr, "-x"}, directory.Path());
    EXPECT_EQ(french.exitCode, 2);
    EXPECT_NE(french.err.find("argument inconnu"), std::string::npos) << french.err;
  }
}

TEST_F(CommandLine, CheckReportsOnTheFilesInTheCurrentDirectory) {
  if (!ProgramBuilt(kVeldorin)) GTEST_SKIP() << "veldorin is not built in this tree yet";
  directory.Write("VELDORIN.VLD", DefaultConfigFile());
  std::string array;
  for (char letter = 'A'; letter <= 'Z'; ++letter) array += std::string(1, letter) + "\r\n \r\n \r\n \r\n \r\n";
  directory.Write("ARRAY.VLD", array);
  Captured sound = RunCaptured({kVeldorin, "--check"}, directory.Path());
  EXPECT_EQ(sound.exitCode, 0) << sound.out << sound.err;
  EXPECT_EQ(sound.out, "VELDORIN.VLD and ARRAY.VLD: all is well\n");

  directory.Write("VELDORIN.VLD", ConfigFile({"E", "blue", "27", "MAIN MENU", "", "0,"}));
  const Captured broken = RunCaptured({kVeldorin, "--check"}, directory.Path());
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_TRUE(broken.out.starts_with("VELDORIN.VLD:2: the main colour 'blue' is not a number")) << broken.out;
  EXPECT_EQ(broken.err, "");
}

TEST_F(CommandLine, ALoginShellStartsInTheHomeDirectory) {
  if (!ProgramBuilt(kVeldorin)) GTEST_SKIP() << "veldorin is not built in this tree yet";
  std::filesystem::create_directories(directory.Path() / "home");
  std::filesystem::create_directories(directory.Path() / "bin");
  directory.Write("home/VELDORIN.VLD", ConfigFile({"E", "113", "27", "HOME MENU", "", "0,"}));
  directory.Write("bin/VELDORIN.VLD", ConfigFile({"E", "113", "27", "BIN MENU", "", "0,"}));
  const std::filesystem::path bin = directory.Path() / "bin";
  std::filesystem::create_symlink(kVeldorin, bin / "-veldorin");

  // As login(1) starts a shell: its name with a "-" before it, relative to where it starts.
  SessionOptions options = ProgramOptions(directory, "-veldorin");
  options.workingDirectory = bin;
  options.setEnvironment["HOME"] = (directory.Path() / "home").string();
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(session.WaitForTextAt(21, 3, "   Your choice <A - Z> : ")) << session.ScreenText();
  EXPECT_EQ(session.Text(3, 36, 9), "HOME MENU") << session.ScreenText();
  session.PressFunction(10);
  const std::optional<ExitStatus> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);
}

}  // namespace
}  // namespace e2e
