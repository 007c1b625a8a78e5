// The environment of a locked menu, from the first thing it does: a program it runs sees only
// what a login says of the user, the terminal and the session; a GCONV_PATH of the user's is
// never read by the menu itself (a gconv module that leaves a marker, with a Latin-1 locale,
// where iconv is used); a BASH_ENV of the user's never runs in a bash script; terminfo is not
// read from the user's own ~/.terminfo. Unlocked, the same user's variables reach all of it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/system_settings/system_settings_test.h"
#include "tests/e2e/terminal_bytes.h"

namespace e2e {
namespace {

class LockedEnvironment : public SystemSettings {
 protected:
  void SetUp() override {
    if (const std::string why = WhyNoPrivateSystem(); !why.empty()) GTEST_SKIP() << why;
    std::string whyNot;
    trusted = MakeRootsAloneDir(whyNot);
    if (trusted == nullptr) GTEST_SKIP() << whyNot;
    accounts = std::make_unique<TestAccounts>(directory);
    WriteSystemFile("menu_directory = " + PathOf("menu") + "\ndrive_D = " + trusted->Path() +
                    "\n[group frontdesk]\nlock = yes\n");
  }

  // Runs the entry of `letter` in the menu of `user`, with `environment` and the locale given,
  // and waits for its return prompt.
  void RunEntry(const TestUser& user, char letter, const std::map<std::string, std::string>& environment,
                const std::string& locale = "C.UTF-8",
                const std::vector<std::pair<std::string, std::string>>& binds = {}) {
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    options.workingDirectory = accounts->Home(user);
    options.setEnvironment["HOME"] = accounts->Home(user).string();
    for (const auto& [name, value] : environment) options.setEnvironment[name] = value;
    options.locale = locale;
    options.privateSystem = accounts->As(user, binds);
    TerminalSession session(options);
    ASSERT_TRUE(session.Started()) << session.StartError();
    ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
    session.Send(std::string(1, letter));
    ASSERT_TRUE(session.WaitForText("Press any key to return to VELDORIN...")) << session.ScreenText();
    session.Send(" ");
    ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
    session.PressFunction(10);
    ASSERT_TRUE(session.WaitForExit().has_value());
  }

  std::unique_ptr<TempDir> trusted;
  std::unique_ptr<TestAccounts> accounts;
};

std::map<std::string, std::string> VariablesOf(const std::string& envOutput) {
  std::map<std::string, std::string> variables;
  size_t start = 0;
  while (start < envOutput.size()) {
    const size_t end = std::min(envOutput.find('\n', start), envOutput.size());
    const std::string line = envOutput.substr(start, end - start);
    if (const size_t equals = line.find('='); equals != std::string::npos) {
      variables[line.substr(0, equals)] = line.substr(equals + 1);
    }
    start = end + 1;
  }
  return variables;
}

TEST_F(LockedEnvironment, AProgramOfALockedMenuSeesOnlyTheLoginsVariables) {
  WriteProgram(*trusted, "showenv", "#!/bin/sh\nenv > \"$HOME/env.txt\"\n");
  WriteRootsMenu(ArrayFile({{'A', "Environment", 'D', "", "showenv"}}));
  const std::map<std::string, std::string> users = {
      {"LD_LIBRARY_PATH", "/nonexistent/lib"},
      {"GCONV_PATH", "/nonexistent/gconv"},
      {"BASH_ENV", "/nonexistent/rc"},
      {"ENV", "/nonexistent/rc"},
      {"TERMINFO", "/nonexistent/ti"},
      {"TERMINFO_DIRS", "/nonexistent/ti"},
      {"COMSPEC", "/bin/false"},
      {"SHELL", "/bin/false"},
      {"PATH", "/nonexistent/bin:/usr/bin:/bin"},
      {"TZ", ":/nonexistent/zone"},
      {"SSH_CONNECTION", "10.0.0.2 50000 10.0.0.1 22"},
      {"SSH_TTY", "/dev/pts/9"},
      {"MAIL", "/var/mail/x"},
      {"COLORTERM", "truecolor"},
  };
  for (const TestUser* user : {&kDesk, &kAnne}) {
    RunEntry(*user, 'a', users);
    const std::map<std::string, std::string> seen = VariablesOf(
        directory.Read(std::filesystem::relative(accounts->Home(*user) / "env.txt", directory.Path()).string()));
    ASSERT_FALSE(seen.empty()) << user->name << ": the entry ran";
    if (user == &kAnne) {
      EXPECT_EQ(seen.at("GCONV_PATH"), "/nonexistent/gconv") << "unlocked, the user's own reach the program";
      EXPECT_EQ(seen.at("PATH"), "/nonexistent/bin:/usr/bin:/bin");
      continue;
    }
    for (const char* gone :
         {"LD_LIBRARY_PATH", "LD_PRELOAD", "GCONV_PATH", "BASH_ENV", "ENV", "TERMINFO", "TERMINFO_DIRS", "COMSPEC",
          "SHELL", "TZ", "FAKETIME", "XDG_CONFIG_HOME", "VELDORIN_LPT1"}) {
      EXPECT_EQ(seen.count(gone), 0u) << gone << " reached the program";
    }
    EXPECT_EQ(seen.at("PATH"), "/usr/local/bin:/usr/bin:/bin");
    for (const char* kept : {"SSH_CONNECTION", "SSH_TTY", "MAIL", "COLORTERM"})
      EXPECT_EQ(seen.at(kept), users.at(kept));
    EXPECT_EQ(seen.at("HOME"), accounts->Home(kDesk).string());
    EXPECT_EQ(seen.at("TERM"), "xterm-256color");
    EXPECT_EQ(seen.at("LC_ALL"), "C.UTF-8");
    EXPECT_EQ(seen.at("VELDORIN_DRIVE_D"), trusted->Path()) << "the drives of the system file";
  }
}

// The menu's own iconv in a Latin-1 locale, with a gconv directory of the user's that would
// load a module of theirs: unlocked it loads it (the trap works), locked it never reads it.
TEST_F(LockedEnvironment, AGconvPathOfTheUsersIsNeverReadByTheLockedMenu) {
  const Latin1Locale& latin1 = Latin1LocaleForTests();
  if (latin1.name.empty()) GTEST_SKIP() << "no ISO-8859-1 locale and none could be made (Debian package locales)";
  // The locale where the C library looks without LOCPATH (which the lock removes), in the
  // private system only: the system's own directory of locales with the Latin-1 one beside.
  const std::filesystem::path locales = directory.PathOf("locales");
  std::filesystem::copy("/usr/lib/locale", locales, std::filesystem::copy_options::recursive);
  const std::filesystem::path made =
      latin1.path.empty() ? std::filesystem::path() : std::filesystem::path(latin1.path) / latin1.name;
  if (!made.empty()) std::filesystem::copy(made, locales / latin1.name, std::filesystem::copy_options::recursive);
  const std::vector<std::pair<std::string, std::string>> binds = {{locales.string(), "/usr/lib/locale"}};
  WriteProgram(*trusted, "tool", "#!/bin/sh\necho tool ran\n");
  WriteRootsMenu(ArrayFile({{'A', "Tool", 'D', "", "tool"}}));

  for (const TestUser* user : {&kAnne, &kDesk}) {
    const std::filesystem::path gconv = accounts->Home(*user) / "gconv";
    std::filesystem::create_directories(gconv);
    std::filesystem::copy_file(VLD_E2E_GCONV_MARKER, gconv / "MARKER.so");
    directory.Write(std::filesystem::relative(gconv / "gconv-modules", directory.Path()).string(),
                    "module INTERNAL ISO-8859-1// MARKER 1\nmodule ISO-8859-1// INTERNAL MARKER 1\n");
    GiveTo(gconv, *user);
    if (user == &kDesk) {
      RunEntry(*user, 'a', {{"GCONV_PATH", gconv.string()}}, latin1.name, binds);
      EXPECT_FALSE(std::filesystem::exists(gconv / "loaded")) << "the locked menu loaded the user's gconv module";
      continue;
    }
    // Unlocked, the module converts nothing: the menu may show nothing usable; only the marker counts.
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    options.workingDirectory = accounts->Home(*user);
    options.setEnvironment["GCONV_PATH"] = gconv.string();
    options.locale = latin1.name;
    options.privateSystem = accounts->As(*user, binds);
    TerminalSession session(options);
    ASSERT_TRUE(session.Started()) << session.StartError();
    session.WaitFor([&] { return std::filesystem::exists(gconv / "loaded"); }, std::chrono::seconds(3));
    if (!std::filesystem::exists(gconv / "loaded")) {
      GTEST_SKIP() << "the C library did not load the user's module even unlocked: nothing to show";
    }
  }
}

TEST_F(LockedEnvironment, ABashEnvOfTheUsersNeverRunsInABashScriptOfALockedMenu) {
  if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash here";
  WriteProgram(*trusted, "bashy", "#!/bin/bash\ntrue\n");
  WriteRootsMenu(ArrayFile({{'A', "Bash", 'D', "", "bashy"}}));
  for (const TestUser* user : {&kAnne, &kDesk}) {
    const std::filesystem::path rc = accounts->Home(*user) / "rc.sh";
    directory.Write(std::filesystem::relative(rc, directory.Path()).string(), "touch \"$HOME/bash-env-ran\"\n");
    GiveTo(rc, *user);
    RunEntry(*user, 'a', {{"BASH_ENV", rc.string()}});
    EXPECT_EQ(std::filesystem::exists(accounts->Home(*user) / "bash-env-ran"), user == &kAnne) << user->name;
  }
}

// A terminal type of the user's own, in ~/.terminfo: the unlocked menu draws with it, the
// locked one reads the system's terminfo only and so stands in for it with the built-in one.
TEST_F(LockedEnvironment, TheLockedMenuReadsTerminfoFromTheSystemOnly) {
  if (std::system("command -v tic >/dev/null && command -v infocmp >/dev/null") != 0) GTEST_SKIP() << "no tic here";
  WriteRootsMenu(ArrayFile({}));
  for (const TestUser* user : {&kAnne, &kDesk}) {
    const std::filesystem::path home = accounts->Home(*user);
    const std::string command =
        "infocmp -x xterm-256color | sed '1,/^[^#]/s/^xterm-256color|[^,]*/vld-own-terminal|the user/' >" +
        (home / "own.src").string() + " && tic -x -o " + (home / ".terminfo").string() + " " +
        (home / "own.src").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::filesystem::permissions(home / ".terminfo", std::filesystem::perms::all, std::filesystem::perm_options::add);
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    options.workingDirectory = home;
    options.setEnvironment["HOME"] = home.string();
    options.term = "vld-own-terminal";
    options.privateSystem = accounts->As(*user);
    TerminalSession session(options);
    ASSERT_TRUE(session.Started()) << session.StartError();
    ASSERT_TRUE(WaitForMainScreen(session)) << user->name << "\n" << session.ScreenText();
    const bool stoodIn = session.Received().find("'vld-own-terminal' is not known here") != std::string::npos;
    EXPECT_EQ(stoodIn, user == &kDesk) << user->name;
    session.PressFunction(10);
    ASSERT_TRUE(session.WaitForExit().has_value());
  }
}

}  // namespace
}  // namespace e2e
