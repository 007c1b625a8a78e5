// The settings of a menu installation: which source wins, when the system's file is trusted
// and what a file anyone could edit still does to the lock, what the reader reports, and what
// the machine is given to read.
#include "foundations/hostfs/settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// Puts the named environment variables back as they were when the test ends.
class KeptEnvironment {
 public:
  explicit KeptEnvironment(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& name : names_) {
      const char* value = std::getenv(name.c_str());
      values_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~KeptEnvironment() {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (values_[i]) {
        setenv(names_[i].c_str(), values_[i]->c_str(), 1);
      } else {
        unsetenv(names_[i].c_str());
      }
    }
  }
  KeptEnvironment(const KeptEnvironment&) = delete;
  KeptEnvironment& operator=(const KeptEnvironment&) = delete;

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> values_;
};

using host::ResolveSettings;
using host::Settings;
using host::SettingsSources;

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    for (const char* name : {"system", "user", "env", "argument", "locked"}) directory.MakeDirectory(name);
  }

  std::string Dir(const std::string& name) const { return directory.PathOf(name); }

  // The system file, owned by root and writable by root only unless told otherwise.
  std::string WriteSystemFile(const std::string& text, mode_t mode = 0644) const {
    directory.Write("etc/veldorin.conf", text);
    const std::string path = directory.PathOf("etc/veldorin.conf");
    chmod(path.c_str(), mode);
    return path;
  }

  std::string WriteUserFile(const std::string& text) const {
    directory.Write("config/veldorin/veldorin.conf", text);
    return directory.PathOf("config/veldorin/veldorin.conf");
  }

  static bool Root() { return geteuid() == 0; }

  TempDir directory;
};

std::string DriveD(const Settings& settings) { return settings.drives[3].value_or("(unset)"); }

// Each source overrides the ones before it; the lock shuts out the user's file and the
// environment (but not the program's own decision about its command line).
TEST_F(SettingsTest, EachSourceOverridesTheOnesBefore) {
  if (!Root()) GTEST_SKIP() << "a trusted system file must be owned by root";
  struct Case {
    const char* what;
    std::string system, user;
    bool environment;
    std::string argument;
    std::string driveD, printer, menuDirectory;
  };
  const std::string sys = Dir("system"), usr = Dir("user"), env = Dir("env"), arg = Dir("argument");
  const std::vector<Case> cases = {
      {"nothing set", "", "", false, "", "(unset)", "(unset)", ""},
      {"system only", "drive_D = " + sys + "\nprinter = /dev/sys\nmenu_directory = " + sys, "", false, "", sys,
       "/dev/sys", sys},
      {"user over system", "drive_D = " + sys + "\nprinter = /dev/sys\nmenu_directory = " + sys,
       "drive_d=" + usr + "\nprinter=/dev/usr\nmenu_directory=" + usr, false, "", usr, "/dev/usr", usr},
      {"environment over user", "drive_D = " + sys, "drive_D = " + usr + "\nprinter = /dev/usr", true, "", env,
       "/dev/env", ""},
      {"argument over all", "menu_directory = " + sys, "menu_directory = " + usr, true, arg, env, "/dev/env", arg},
      {"locked: user and environment ignored", "lock = yes\ndrive_D = " + sys + "\nmenu_directory = " + sys,
       "drive_D = " + usr + "\nprinter = /dev/usr\nmenu_directory = " + usr, true, "", sys, "(unset)", sys},
  };
  for (const Case& c : cases) {
    SettingsSources sources;
    sources.systemFile = c.system.empty() ? Dir("no-such.conf") : WriteSystemFile(c.system);
    sources.userFile = c.user.empty() ? Dir("no-such-user.conf") : WriteUserFile(c.user);
    if (c.environment) sources.environment = {{"VELDORIN_DRIVE_D", env}, {"VELDORIN_LPT1", "/dev/env"}};
    sources.menuDirectoryArgument = c.argument;
    const Settings settings = ResolveSettings(sources);
    EXPECT_EQ(DriveD(settings), c.driveD) << c.what;
    EXPECT_EQ(settings.printer.value_or("(unset)"), c.printer) << c.what;
    EXPECT_EQ(settings.menuDirectory, c.menuDirectory) << c.what;
    EXPECT_TRUE(settings.drives[2] == std::nullopt) << c.what << ": C: keeps its default";
  }
}

// Who owns the system file and who may write it decide whether its settings count; a file
// that is not root's alone never unlocks a menu, and locks it when it mentions the lock at all.
TEST_F(SettingsTest, TheSystemFileCountsOnlyWhenRootAloneCanChangeIt) {
  struct Case {
    const char* what;
    bool rootOwned;
    mode_t mode;
    std::string text;
    bool locked;
    bool printerSet;
  };
  const std::vector<Case> cases = {
      {"root's, 0644, locked", true, 0644, "lock = yes\nprinter = /dev/lp9\n", true, true},
      {"root's, 0600, unlocked", true, 0600, "lock = no\nprinter = /dev/lp9\n", false, true},
      {"root's, 0444, no lock line", true, 0444, "printer = /dev/lp9\n", false, true},
      {"group-writable, says no lock", true, 0664, "lock = no\nprinter = /dev/lp9\n", true, false},
      {"other-writable, says lock", true, 0646, "lock = yes\nprinter = /dev/lp9\n", true, false},
      {"group-writable, no lock line", true, 0664, "printer = /dev/lp9\n", false, false},
      {"nobody's, says no lock", false, 0644, "lock = no\nprinter = /dev/lp9\n", true, false},
      {"nobody's, bad lock word", false, 0644, "LOCK = maybe\n", true, false},
      {"nobody's, no lock line", false, 0644, "printer = /dev/lp9\n# lock = yes\n", false, false},
  };
  for (const Case& c : cases) {
    const std::string path = WriteSystemFile(c.text, c.mode);
    if (c.rootOwned && !Root()) continue;  // cannot be made here: only root gives a file to root
    if (!c.rootOwned && Root()) {
      const passwd* nobody = getpwnam("nobody");
      ASSERT_NE(nobody, nullptr);
      ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    SettingsSources sources;
    sources.systemFile = path;
    sources.userFile = WriteUserFile("printer = /dev/user\n");
    const Settings settings = ResolveSettings(sources);
    EXPECT_EQ(settings.locked, c.locked) << c.what;
    if (c.locked) {
      EXPECT_EQ(settings.printer.value_or(""), c.printerSet ? "/dev/lp9" : "") << c.what << ": the user's is ignored";
      EXPECT_EQ(settings.searchPath, host::kLockedSearchPath) << c.what;
    } else {
      EXPECT_EQ(settings.printer.value_or(""), "/dev/user") << c.what << ": the user's file overrides";
    }
    bool saysWhy = false;
    for (const host::SettingsFinding& finding : settings.findings) {
      if (finding.file == path && finding.message.find("not trusted") != std::string::npos) saysWhy = true;
    }
    EXPECT_EQ(saysWhy, !c.printerSet) << c.what;
    std::remove(path.c_str());
  }
}

TEST_F(SettingsTest, ALockedSystemFileMayNameTheSearchPath) {
  if (!Root()) GTEST_SKIP() << "a trusted system file must be owned by root";
  SettingsSources sources;
  sources.systemFile = WriteSystemFile("lock = yes\npath = /opt/kiosk/bin:/usr/bin\n");
  EXPECT_EQ(ResolveSettings(sources).searchPath, "/opt/kiosk/bin:/usr/bin");
  sources.systemFile = WriteSystemFile("lock = no\npath = /opt/kiosk/bin\n");
  EXPECT_EQ(ResolveSettings(sources).searchPath, "") << "the search path is the host's while unlocked";
}

// Lines the reader cannot use are reported with their file and line and otherwise ignored;
// the lines around them still count.
TEST_F(SettingsTest, EveryUnusableLineIsReportedWithItsFileAndLine) {
  SettingsSources sources;
  sources.systemFile = Dir("no-such.conf");
  sources.userFile = WriteUserFile(
      "# the office's printer\n"
      "printer = /dev/usb/lp0\r\n"
      "prnter = /dev/lp0\n"
      "drive_D = relative/dir\n"
      "just words\n"
      "\n"
      "lock = yes\n"
      "log = loud\n"
      "drive_1 = /tmp\n"
      "menu_directory = " + Dir("user") + "\n");
  const Settings settings = ResolveSettings(sources);
  EXPECT_EQ(settings.printer.value_or(""), "/dev/usb/lp0") << "CR LF lines read too";
  EXPECT_EQ(settings.menuDirectory, Dir("user"));
  EXPECT_FALSE(settings.locked) << "the lock is the system file's alone";
  EXPECT_EQ(settings.log, "");
  EXPECT_TRUE(settings.drives[3] == std::nullopt);
  struct Expected {
    int line;
    const char* words;
  };
  const std::vector<Expected> expected = {{3, "unknown setting 'prnter'"},
                                          {4, "'drive_d' needs an absolute directory"},
                                          {5, "not a 'key = value' line"},
                                          {7, "'lock' is honoured only in the system's settings file"},
                                          {8, "'log' takes off, syslog or an absolute file name"},
                                          {9, "unknown setting 'drive_1'"}};
  ASSERT_EQ(settings.findings.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(settings.findings[i].file, sources.userFile);
    EXPECT_EQ(settings.findings[i].line, expected[i].line);
    EXPECT_NE(settings.findings[i].message.find(expected[i].words), std::string::npos) << settings.findings[i].message;
  }
}

TEST_F(SettingsTest, TheLogIsOffSyslogOrAFile) {
  SettingsSources sources;
  sources.systemFile = Dir("no-such.conf");
  for (const auto& [line, log] : std::vector<std::pair<std::string, std::string>>{
           {"log = syslog", "syslog"}, {"log = /var/log/menu.log", "/var/log/menu.log"}, {"log = off", ""}}) {
    sources.userFile = WriteUserFile("log = /first\n" + line + "\n");
    EXPECT_EQ(ResolveSettings(sources).log, log) << line;
  }
}

TEST_F(SettingsTest, TheScreensLooksAndKeysHaveTheirDefaultsAndTakeTheirWords) {
  SettingsSources sources;
  sources.systemFile = Dir("no-such.conf");
  sources.userFile = Dir("no-such-user.conf");
  const Settings defaults = ResolveSettings(sources);
  EXPECT_FALSE(defaults.terminalPalette);
  EXPECT_TRUE(defaults.showExitStatus);
  EXPECT_FALSE(defaults.metaDigits);

  sources.userFile = WriteUserFile("colours = Terminal\nshow_exit_status = no\nmeta_digits = yes\n");
  const Settings chosen = ResolveSettings(sources);
  EXPECT_TRUE(chosen.terminalPalette);
  EXPECT_FALSE(chosen.showExitStatus);
  EXPECT_TRUE(chosen.metaDigits);
  EXPECT_TRUE(chosen.findings.empty());

  sources.userFile = WriteUserFile("colours = pc\ncolours = rainbow\nshow_exit_status = maybe\nmeta_digits = 2\n");
  const Settings refused = ResolveSettings(sources);
  EXPECT_FALSE(refused.terminalPalette);
  EXPECT_TRUE(refused.showExitStatus);
  EXPECT_FALSE(refused.metaDigits);
  ASSERT_EQ(refused.findings.size(), 3u);
  EXPECT_EQ(refused.findings[0].line, 2);
  EXPECT_NE(refused.findings[0].message.find("'colours' takes pc or terminal"), std::string::npos);
  EXPECT_NE(refused.findings[1].message.find("'show_exit_status' takes yes or no"), std::string::npos);
  EXPECT_NE(refused.findings[2].message.find("'meta_digits' takes yes or no"), std::string::npos);
}

TEST_F(SettingsTest, AMissingFileIsNoProblemButAnUnreadableOneIsReported) {
  SettingsSources sources;
  sources.systemFile = Dir("no-such.conf");
  sources.userFile = Dir("user");  // a directory where the file should be
  const Settings settings = ResolveSettings(sources);
  ASSERT_EQ(settings.findings.size(), 1u);
  EXPECT_NE(settings.findings[0].message.find("not a regular file"), std::string::npos);
  sources.userFile = Dir("no-such-user.conf");
  EXPECT_TRUE(ResolveSettings(sources).findings.empty());
}

TEST(UserSettingsFile, FollowsTheXdgConfigurationDirectory) {
  const KeptEnvironment kept({"XDG_CONFIG_HOME", "HOME"});
  setenv("XDG_CONFIG_HOME", "/srv/conf", 1);
  EXPECT_EQ(host::UserSettingsFile(), "/srv/conf/veldorin/veldorin.conf");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(host::UserSettingsFile(), "/home/ann/.config/veldorin/veldorin.conf");
}

// The machine reads the drives and the printer from the environment: it is given the
// settings' values, and a locked menu's command processor sees no COMSPEC, SHELL or PATH of
// the user's.
TEST(ApplySettingsToEnvironment, GivesTheMachineTheSettingsAndALockedMenuItsOwnPath) {
  const KeptEnvironment kept({"VELDORIN_DRIVE_D", "VELDORIN_DRIVE_E", "VELDORIN_LPT1", "COMSPEC", "SHELL", "PATH"});
  setenv("VELDORIN_DRIVE_E", "/from/user", 1);
  setenv("COMSPEC", "/home/ann/evil", 1);
  setenv("SHELL", "/bin/bash", 1);
  setenv("PATH", "/home/ann/bin:/usr/bin", 1);
  Settings settings;
  settings.drives[3] = "/srv/data";
  settings.printer = "|lp -o raw";
  host::ApplySettingsToEnvironment(settings);
  EXPECT_STREQ(std::getenv("VELDORIN_DRIVE_D"), "/srv/data");
  EXPECT_EQ(std::getenv("VELDORIN_DRIVE_E"), nullptr);
  EXPECT_STREQ(std::getenv("VELDORIN_LPT1"), "|lp -o raw");
  EXPECT_STREQ(std::getenv("COMSPEC"), "/home/ann/evil") << "an unlocked menu keeps the user's";

  settings.locked = true;
  settings.searchPath = host::kLockedSearchPath;
  settings.printer.reset();
  host::ApplySettingsToEnvironment(settings);
  EXPECT_STREQ(std::getenv("PATH"), "/usr/local/bin:/usr/bin:/bin");
  EXPECT_EQ(std::getenv("COMSPEC"), nullptr);
  EXPECT_EQ(std::getenv("SHELL"), nullptr);
  EXPECT_EQ(std::getenv("VELDORIN_LPT1"), nullptr);
}

}  // namespace
