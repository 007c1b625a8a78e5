// The programs' command lines as a shell user meets them: --help and --version answer on
// standard output in the edition's language and touch no file and no terminal (they run here
// with pipes, no terminal at all), an unknown word is a usage error with exit code 2, the setup
// program's help notice is text where there is no terminal, --check reports on the files, and
// a login shell's leading "-" starts the menu in the home directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/captured_run.h"
#include "tests/e2e/program_session.h"
#include "tests/e2e/terminal_bytes.h"

namespace e2e {
namespace {

// A file of the pattern the programs write while replacing a file, left by a writer that is
// gone: any start of a program that is not just answering removes it.
constexpr const char* kLeftover = ".vldtmp.2147483646.abcdef";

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
          {kVeldorinFr, "veldorin-fr", "veldorin-fr 1.2.0 (édition française)\n"},
          {kVeldorinEn, "veldorin-en", "veldorin-en 1.2.0 (English edition)\n"},
          {kSetupvld, "setupvld", "setupvld 1.2.0\n"}};
}

class CommandLine : public ::testing::Test {
 protected:
  TempDir directory;
};

TEST_F(CommandLine, HelpAndVersionAnswerOnStandardOutputAndTouchNothing) {
  directory.Write(kLeftover, "half written");
  directory.Write("VELDORIN.VLD", "not read\r\n");
  const auto before = Listing(directory.Path());
  for (const Program& program : Programs()) {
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

// One command line of one program, without a terminal: what it must end with and write.
struct AnswerCase {
  const char* path;
  std::vector<std::string> words;
  int exitCode;
  std::vector<std::string> out;  // texts standard output holds; empty: it stays empty
  std::vector<std::string> err;  // the same for standard error
};

constexpr const char* kNoticeFirstLine = "SETUPVLD requires one of the following parameters: \n";
constexpr const char* kNoticeFrenchLine = "Exemple : setupvld f (pour accéder la version française)\n";

std::vector<AnswerCase> AnswerCases() {
  return {
      {kVeldorin, {"--help"}, 0, {"Usage: veldorin [", "show this help", "HELP.VLD, AIDE.VLD"}, {}},
      {kVeldorinEn, {"--help"}, 0, {"Usage: veldorin-en [", "show this help", "HELP.VLD, ADDHELP.VLD"}, {}},
      {kVeldorinFr, {"--help"}, 0, {"Usage : veldorin-fr [", "affiche cette aide", "AIDE.VLD, ADDAIDE.VLD"}, {}},
      {kVeldorinEn, {"--version"}, 0, {"(English edition)"}, {}},
      {kVeldorinFr, {"--version"}, 0, {"(édition française)"}, {}},
      {kVeldorinEn, {"-h"}, 0, {"Usage: veldorin-en [", "show this help"}, {}},
      {kVeldorinFr, {"-h"}, 0, {"Usage : veldorin-fr [", "affiche cette aide"}, {}},
      {kVeldorin, {"-c"}, 2, {}, {"veldorin: '-c' needs a command", "Try 'veldorin --help'"}},
      {kVeldorinFr, {"-l", "-c"}, 2, {}, {"veldorin-fr : « -c » demande une commande", "veldorin-fr --help"}},
      {kVeldorin, {"--check", "--user"}, 2, {}, {"veldorin: '--user' needs a user name"}},
      {kVeldorin,
       {"--help"},
       0,
       {"--versions [DIR] | --restore ID [DIR]", "  --versions   list", "  --restore ID put"},
       {}},
      {kVeldorinFr, {"--help"}, 0, {"--versions [RÉP] | --restore ID [RÉP]", "  --restore ID remet"}, {}},
      {kVeldorin, {"--restore"}, 2, {}, {"veldorin: '--restore' needs a version id"}},
      {kVeldorinFr, {"--restore"}, 2, {}, {"veldorin-fr : « --restore » demande l'identifiant d'une version"}},
      // Nothing kept here: nothing to list, and why; a version that is not there.
      {kVeldorin, {"--versions"}, 0, {}, {"veldorin: no earlier versions are kept (keep_versions is off)\n"}},
      {kVeldorin,
       {"--restore", "20260302T100500000Z-desk-7"},
       1,
       {},
       {"veldorin: no version '20260302T100500000Z-desk-7' in "}},
      // As every shell takes them: -l and --login before a command, a directory or nothing.
      {kVeldorin, {"-l", "-c", "echo $0"}, 0, {"sh\n"}, {}},
      {kVeldorin, {"--login", "-c", "exit 4"}, 4, {}, {}},
      {kVeldorin, {"-l"}, 1, {}, {"veldorin: standard input and output must be a terminal"}},
      {kSetupvld, {"--help"}, 0, {"Usage: setupvld E | F | ?", "Règle les couleurs"}, {}},
      {kSetupvld, {"-h"}, 0, {"Usage: setupvld E | F | ?"}, {}},
      {kSetupvld, {"--help", "x"}, 0, {"Usage: setupvld"}, {}},
      {kSetupvld, {"--version"}, 0, {"setupvld 1."}, {}},
      // The notice where no terminal can show it: on standard output, as text, with code 0.
      {kSetupvld, {}, 0, {kNoticeFirstLine, "═══", kNoticeFrenchLine}, {}},
      {kSetupvld, {"?"}, 0, {kNoticeFirstLine, kNoticeFrenchLine}, {}},
      {kSetupvld, {"?", "x"}, 0, {kNoticeFirstLine}, {}},
      // Any other first word is a usage error: the word named, the notice, code 2.
      {kSetupvld, {"x"}, 2, {}, {"setupvld: unknown parameter 'x'", kNoticeFirstLine, kNoticeFrenchLine}},
      {kSetupvld, {"EN", "e"}, 2, {}, {"setupvld: unknown parameter 'EN'", kNoticeFirstLine}},
      {kSetupvld, {"--helpme"}, 2, {}, {"unknown parameter '--helpme'"}},
      // A language needs the terminal: the reason on standard error.
      {kSetupvld, {"e"}, 1, {}, {"setupvld: "}},
  };
}

TEST_F(CommandLine, EveryProgramAndEditionAnswersWithoutATerminal) {
  directory.Write("VELDORIN.VLD", "not read\r\n");
  for (const AnswerCase& c : AnswerCases()) {
    std::vector<std::string> argv{c.path};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    std::string described = std::filesystem::path(c.path).filename().string();
    for (const std::string& word : c.words) described += " '" + word + "'";
    const Captured captured = RunCaptured(argv, directory.Path());
    EXPECT_EQ(captured.exitCode, c.exitCode) << described << "\n" << captured.out << captured.err;
    for (const auto& [written, wanted] : {std::pair{captured.out, c.out}, std::pair{captured.err, c.err}}) {
      if (wanted.empty()) {
        EXPECT_EQ(written, "") << described;
      }
      for (const std::string& text : wanted) {
        EXPECT_NE(written.find(text), std::string::npos) << described << " lacks \"" << text << "\":\n" << written;
      }
    }
  }
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), "not read\r\n");
}

// The French help and the report of --check hold accents and quoted glyphs of the files: in
// the locale's charset where it has them, a stand-in where it has not, never a foreign byte.
TEST_F(CommandLine, HelpAndCheckAnswerInTheLocalesCharset) {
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
  directory.Write(kLeftover, "half written");
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"-E"}, {"--help", "more"}, {"-h", "more"}, {"--check", "--help"}, {"sub", "more"}, {"sub", "-l"}, {""}}) {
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
  const Captured french = RunCaptured({kVeldorinFr, "-x"}, directory.Path());
  EXPECT_EQ(french.exitCode, 2);
  EXPECT_NE(french.err.find("argument inconnu"), std::string::npos) << french.err;
}

TEST_F(CommandLine, AMenuDirectoryThatCannotBeEnteredEndsTheProgramBeforeTheTerminal) {
  directory.Write(kLeftover, "half written");
  const Captured captured = RunCaptured({kVeldorin, directory.PathOf("missing")}, directory.Path());
  EXPECT_EQ(captured.exitCode, 2);
  EXPECT_EQ(captured.out, "");
  EXPECT_NE(captured.err.find("veldorin: cannot change to the menu directory"), std::string::npos) << captured.err;
  EXPECT_TRUE(directory.Exists(kLeftover)) << "nothing was started";
}

TEST_F(CommandLine, CheckReportsOnTheFilesInTheCurrentDirectory) {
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
  std::filesystem::create_directories(directory.PathOf("home"));
  std::filesystem::create_directories(directory.PathOf("bin"));
  directory.Write("home/VELDORIN.VLD", ConfigFile({"E", "113", "27", "HOME MENU", "", "0,"}));
  directory.Write("bin/VELDORIN.VLD", ConfigFile({"E", "113", "27", "BIN MENU", "", "0,"}));
  const std::filesystem::path bin = directory.PathOf("bin");
  std::filesystem::create_symlink(kVeldorin, bin / "-veldorin");

  // As login(1) starts a shell: its name with a "-" before it, relative to where it starts.
  SessionOptions options = ProgramOptions(directory, "-veldorin");
  options.workingDirectory = bin;
  options.setEnvironment["HOME"] = directory.PathOf("home");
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
