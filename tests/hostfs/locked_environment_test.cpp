// The environment of a locked menu: what a login says of the user, the terminal and the session
// stays, the locale's and the time zone's names only when they are plain names, and everything
// else goes (the loader's, iconv's, the shells' start files, terminfo's own directories, the
// command processor); PATH is the locked search path's directories that are root's alone.
#include "hostfs/locked_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "hostfs/program_trust.h"

extern char** environ;

namespace {

// The whole environment as it was, put back when the test ends.
class SavedEnvironment {
 public:
  SavedEnvironment() {
    for (char** entry = environ; *entry != nullptr; ++entry) saved_.emplace_back(*entry);
  }
  ~SavedEnvironment() {
    clearenv();
    for (const std::string& entry : saved_) {
      const size_t equals = entry.find('=');
      setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
  }
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

 private:
  std::vector<std::string> saved_;
};

std::map<std::string, std::string> Environment() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const size_t equals = text.find('=');
    variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return variables;
}

TEST(LockedEnvironment, OnlyTheLoginsVariablesStayAndPathIsTheLockedOne) {
  const SavedEnvironment saved;
  clearenv();
  // clang-format off
  const std::map<std::string, std::string> kept = {
      {"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"HOME", "/home/desk"}, {"USER", "desk"},
      {"LOGNAME", "desk"}, {"MAIL", "/var/mail/desk"}, {"SSH_CONNECTION", "10.0.0.2 51000 10.0.0.1 22"},
      {"SSH_CLIENT", "10.0.0.2 51000 22"}, {"SSH_TTY", "/dev/pts/3"}, {"SSH_AUTH_SOCK", "/tmp/ssh-x/agent.1"},
      {"SSH_ORIGINAL_COMMAND", "scp -t ."}, {"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"},
      {"LC_MESSAGES", "fr_FR"}, {"TZ", "UTC0"},
  };
  // clang-format on
  // clang-format off
  const std::vector<std::pair<std::string, std::string>> removed = {
      {"LD_PRELOAD", "/home/desk/evil.so"}, {"LD_LIBRARY_PATH", "/home/desk/lib"}, {"LD_AUDIT", "/home/desk/a.so"},
      {"GCONV_PATH", "/home/desk/gconv"}, {"BASH_ENV", "/home/desk/.evil"}, {"ENV", "/home/desk/.evil"},
      {"TERMINFO", "/home/desk/ti"}, {"TERMINFO_DIRS", "/home/desk/ti"}, {"COMSPEC", "/bin/sh"},
      {"SHELL", "/bin/bash"}, {"LOCPATH", "/home/desk/locale"}, {"NLSPATH", "/home/desk/%N"},
      {"XDG_CONFIG_HOME", "/home/desk/cfg"}, {"VELDORIN_DRIVE_D", "/home/desk"}, {"PYTHONPATH", "/home/desk"},
      {"SSH_ASKPASS", "/home/desk/pass"}, {"lc_all", "C"}, {"LC_", "C"}, {"LANGUAGE", "fr"},
  };
  // clang-format on
  for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
  for (const auto& [name, value] : removed) setenv(name.c_str(), value.c_str(), 1);
  setenv("PATH", "/home/desk/bin:/usr/bin", 1);

  host::KeepOnlyLockedEnvironment("/usr/bin:/tmp:/bin");
  std::map<std::string, std::string> expected = kept;
  expected["PATH"] = host::RootsAloneSearchPath("/usr/bin:/tmp:/bin");
  EXPECT_EQ(Environment(), expected);
  EXPECT_EQ(expected["PATH"].find("/tmp"), std::string::npos);
}

// A locale or a time zone named by a path would be read from a file of the user's.
TEST(LockedEnvironment, TheLocaleAndTheTimeZoneStayOnlyAsPlainNames) {
  struct Case {
    const char* name;
    const char* value;
    bool stays;
  };
  for (const Case& c : std::vector<Case>{{"LANG", "de_DE.UTF-8", true},
                                         {"LANG", "/home/desk/locale/xx", false},
                                         {"LC_ALL", "../../home/desk/xx", false},
                                         {"LC_TIME", "en_GB", true},
                                         {"TZ", "CET-1CEST", true},
                                         {"TZ", ":/home/desk/zone", false},
                                         {"TZ", "Europe/Paris", false},
                                         {"TERM", "xterm", true},
                                         {"HOME", "/home/desk", true},
                                         {"LD_BIND_NOW", "1", false},
                                         {"LC_lower", "C", false}}) {
    EXPECT_EQ(host::StaysUnderLock(c.name, c.value), c.stays) << c.name << "=" << c.value;
  }
}

// Of a name that stands twice in the environment, getenv finds the first: that one decides.
TEST(LockedEnvironment, ANameThatStandsTwiceIsJudgedByItsFirstValue) {
  const SavedEnvironment saved;
  clearenv();
  std::string first = "LANG=/home/desk/evil";
  std::string second = "LANG=C";
  std::string term = "TERM=vt100";
  std::vector<char*> twice = {first.data(), second.data(), term.data(), nullptr};
  environ = twice.data();  // what setenv cannot make; the clean environment replaces it
  host::KeepOnlyLockedEnvironment("/usr/bin");
  const std::map<std::string, std::string> after = Environment();
  EXPECT_EQ(after.count("LANG"), 0u);
  EXPECT_EQ(after.at("TERM"), "vt100");
}

}  // namespace
