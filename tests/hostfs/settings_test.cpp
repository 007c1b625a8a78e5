// The settings of a menu installation: which source wins, when the system's file is trusted
// and what a file anyone could edit still does to the lock, what the reader reports, and what
// the machine is given to read.
#include "hostfs/settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostfs/program_trust.h"
#include "tests/support/temp_dir.h"

namespace {

// Puts the named environment variables back as they were when the test ends.
class KeptEnvironment {
 public:
  // Takes the values at once, so it must be created before the test's first setenv. An unset
  // variable is kept as nullopt, which tells it apart from one set to an empty string. The text is
  // copied because a later setenv may invalidate the pointer getenv returned.
  explicit KeptEnvironment(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& name : names_) {
      const char* value = std::getenv(name.c_str());
      values_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  // Runs as well when a failed ASSERT leaves the test early. A variable that had no value is
  // removed rather than set to "", since getenv would still find an empty one.
  ~KeptEnvironment() {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (values_[i]) {
        setenv(names_[i].c_str(), values_[i]->c_str(), 1);
      } else {
        unsetenv(names_[i].c_str());
      }
    }
  }
  // A copy would put the same variables back a second time when it is destroyed, over whatever had
  // been set in between.
  KeptEnvironment(const KeptEnvironment&) = delete;
  KeptEnvironment& operator=(const KeptEnvironment&) = delete;

 private:
  std::vector<std::string> names_;
  // Runs parallel to names_: the value at index i belongs to the name at index i.
  std::vector<std::optional<std::string>> values_;
};

using host::ResolveSettings;
using host::Settings;
using host::SettingsSources;
using host::SettingsUser;

// A user of the front desk, and root, as the settings see them: no account database is asked.
SettingsUser Desk() { return SettingsUser{4242, "desk", 4242, std::vector<std::string>{"desk", "frontdesk", "staff"}}; }
SettingsUser Anne() { return SettingsUser{4243, "anne", 4243, std::vector<std::string>{"anne", "staff"}}; }
SettingsUser RootUser() { return SettingsUser{0, "root", 0, std::vector<std::string>{"root"}}; }

// Whether `settings` has one finding, at `line`, that says `words`.
::testing::AssertionResult OneFinding(const Settings& settings, int line, std::string_view words) {
  if (settings.findings.size() != 1) {
    return ::testing::AssertionFailure() << settings.findings.size() << " findings, not one";
  }
  const auto& finding = settings.findings[0];
  if (finding.line != line) return ::testing::AssertionFailure() << "at line " << finding.line << ", not " << line;
  if (finding.message.find(words) == std::string::npos) {
    return ::testing::AssertionFailure() << "'" << finding.message << "' does not say '" << words << "'";
  }
  return ::testing::AssertionSuccess();
}

// Gives each test a directory of its own, with a folder per source, so that a winning path tells
// which source it came from. The settings files are written below the same directory, and the
// tests pass their paths to ResolveSettings in a SettingsSources.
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
    // The mode is set by chmod because the mode of a newly created file is cut by the umask: under
    // 022 a wanted 0664 would come out as 0644, and the group-writable rows would test a trusted
    // file.
    chmod(path.c_str(), mode);
    return path;
  }

  std::string WriteUserFile(const std::string& text) const {
    directory.Write("config/veldorin/veldorin.conf", text);
    return directory.PathOf("config/veldorin/veldorin.conf");
  }

  // Only root can have a file owned by root made here, so tests that need a trusted system file
  // skip, or pass over those rows, when this is false.
  static bool Root() { return geteuid() == 0; }

  TempDir directory;
};

// Drives are indexed from A = 0, so 3 is D: and 2 is C:. An unset drive reads "(unset)", which no
// path in the tables can be mistaken for.
std::string DriveD(const Settings& settings) { return settings.drives[3].value_or("(unset)"); }

// The list of keys is what the reader knows: every key in it is taken (a bad value is its own
// finding, never an unknown setting), and a key outside it is an unknown setting.
TEST_F(SettingsTest, TheListOfKeysIsWhatTheReaderKnows) {
  for (const std::string_view key : host::kSettingKeys) {
    const std::string name = key == "drive_" ? "drive_D" : std::string(key);
    SettingsSources sources;
    sources.user = Anne();
    sources.systemFile = Dir("no-such.conf");
    sources.userFile = WriteUserFile(name + " = ?\n");
    for (const host::SettingsFinding& finding : ResolveSettings(sources).findings) {
      EXPECT_EQ(finding.message.find("unknown setting"), std::string::npos) << name << ": " << finding.message;
    }
  }
  for (const char* stranger : {"drive_", "drive_1", "colour", "logs", "keep", ""}) {
    EXPECT_FALSE(host::IsSettingKey(stranger)) << stranger;
  }
  EXPECT_TRUE(host::IsSettingKey("drive_z"));
}

// The settings file's manual page, in both languages, names every key the reader takes, each as
// the term of an entry of its own (".BI drive_ X", ".BR log ...").
TEST_F(SettingsTest, TheSettingsPageNamesEveryKey) {
  for (const char* page : {"/veldorin.conf.5", "/fr/man5/veldorin.conf.5"}) {
    std::ifstream file(std::string(VELDORIN_MANUAL_DIR) + page);
    ASSERT_TRUE(file) << page;
    std::vector<std::string> terms;
    for (std::string line; std::getline(file, line);) {
      if (line.starts_with(".B")) terms.push_back(line);
    }
    for (const std::string_view key : host::kSettingKeys) {
      const bool named = std::any_of(terms.begin(), terms.end(), [&](const std::string& term) {
        const size_t blank = term.find(' ');
        return blank != std::string::npos && term.compare(blank + 1, key.size() + 1, std::string(key) + " ") == 0;
      });
      EXPECT_TRUE(named) << page << " has no entry for " << key;
    }
  }
}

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
    sources.user = Desk();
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
    sources.user = Desk();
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
  sources.user = Desk();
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
      "menu_directory = " +
      Dir("user") + "\n");
  const Settings settings = ResolveSettings(sources);
  EXPECT_EQ(settings.printer.value_or(""), "/dev/usb/lp0") << "CR LF lines read too";
  EXPECT_EQ(settings.menuDirectory, Dir("user"));
  EXPECT_FALSE(settings.locked) << "the lock is the system file's alone";
  EXPECT_TRUE(settings.logTargets.empty());
  EXPECT_TRUE(settings.drives[3] == std::nullopt);
  struct Expected {
    int line;
    const char* words;
  };
  const std::vector<Expected> expected = {{3, "unknown setting 'prnter'"},
                                          {4, "'drive_d' needs an absolute directory"},
                                          {5, "not a 'key = value' line"},
                                          {7, "'lock' is honoured only in the system's settings file"},
                                          {8, "'log' takes off, or syslog and absolute file names"},
                                          {9, "unknown setting 'drive_1'"}};
  ASSERT_EQ(settings.findings.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(settings.findings[i].file, sources.userFile);
    EXPECT_EQ(settings.findings[i].line, expected[i].line);
    EXPECT_NE(settings.findings[i].message.find(expected[i].words), std::string::npos) << settings.findings[i].message;
  }
}

// Each log line replaces the one before with its targets, in their order; a line with a word
// that is no target is ignored whole.
TEST_F(SettingsTest, TheLogIsOffOrAnyNumberOfTargets) {
  SettingsSources sources;
  sources.systemFile = Dir("no-such.conf");
  using Targets = std::vector<std::string>;
  for (const auto& [line, targets] : std::vector<std::pair<std::string, Targets>>{
           {"log = syslog", {"syslog"}},
           {"log = /var/log/menu.log", {"/var/log/menu.log"}},
           {"log = off", {}},
           {"log = SYSLOG , /var/log/menu.log", {"syslog", "/var/log/menu.log"}},
           {"log = /a.log,/b.log,syslog", {"/a.log", "/b.log", "syslog"}},
           {"log = syslog, relative.log", {"/first"}},
           {"log = syslog,", {"/first"}}}) {
    sources.userFile = WriteUserFile("log = /first\n" + line + "\n");
    EXPECT_EQ(ResolveSettings(sources).logTargets, targets) << line;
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

// text_encoding: cp437 by default; utf-8 (or utf8, in any case) makes plain and new files
// UTF-8; a later line overrides an earlier one, and anything else is a finding.
TEST_F(SettingsTest, TheTextEncodingIsCp437UnlessTheSettingsSayUtf8) {
  SettingsSources sources;
  sources.systemFile = Dir("no-such.conf");
  sources.userFile = Dir("no-such-user.conf");
  EXPECT_FALSE(ResolveSettings(sources).textEncodingUtf8);
  const struct {
    const char* lines;
    bool utf8;
  } cases[] = {{"text_encoding = utf-8\n", true},
               {"text_encoding = UTF8\n", true},
               {"text_encoding = utf-8\ntext_encoding = CP437\n", false}};
  for (const auto& c : cases) {
    sources.userFile = WriteUserFile(c.lines);
    const Settings settings = ResolveSettings(sources);
    EXPECT_EQ(settings.textEncodingUtf8, c.utf8) << c.lines;
    EXPECT_TRUE(settings.findings.empty()) << c.lines;
  }
  sources.userFile = WriteUserFile("text_encoding = utf-8\ntext_encoding = latin1\n");
  const Settings refused = ResolveSettings(sources);
  EXPECT_TRUE(refused.textEncodingUtf8) << "the line that could not be used changed nothing";
  EXPECT_TRUE(OneFinding(refused, 2, "'text_encoding' takes cp437 or utf-8"));
}

TEST_F(SettingsTest, AMissingFileIsNoProblemButAnUnreadableOneIsReported) {
  SettingsSources sources;
  sources.systemFile = Dir("no-such.conf");
  sources.userFile = Dir("user");  // a directory where the file should be
  const Settings settings = ResolveSettings(sources);
  // Exactly one finding, so the missing system file has added none of its own.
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
  // With XDG_CONFIG_HOME unset the directory is .config below HOME, the default the XDG
  // specification gives.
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
  // Only the directories of the search path that root alone can change.
  EXPECT_EQ(std::string(std::getenv("PATH")), host::RootsAloneSearchPath(host::kLockedSearchPath));
  EXPECT_NE(std::string(std::getenv("PATH")).find("/usr/bin"), std::string::npos);
  EXPECT_EQ(std::getenv("COMSPEC"), nullptr);
  EXPECT_EQ(std::getenv("SHELL"), nullptr);
  EXPECT_EQ(std::getenv("VELDORIN_LPT1"), nullptr);
}

// The sections of the system file: a group's lines override the general ones (of two groups,
// the later in the file), a user's override a group's; each user gets only what names them.
TEST_F(SettingsTest, SectionsApplyToTheUsersAndGroupsTheyName) {
  if (!Root()) GTEST_SKIP() << "a trusted system file must be owned by root";
  for (const char* name : {"front", "staff", "anne"}) directory.MakeDirectory(name);
  const std::string file = WriteSystemFile(
      "lock = yes\n"
      "menu_directory = " +
      Dir("system") +
      "\n"
      "log = syslog\n"
      "\n"
      "[group frontdesk]\n"
      "menu_directory = " +
      Dir("front") +
      "\n"
      "idle_logout = 15\n"
      "[group staff]\n"
      "lock = no\n"
      "menu_directory = " +
      Dir("staff") +
      "\n"
      "[user desk]\n"
      "lock = yes\n"
      "log = syslog, /var/log/desk.log\n"
      "[ user  anne ]\n"
      "menu_directory = " +
      Dir("anne") + "\n");
  struct Case {
    const char* who;
    SettingsUser user;
    bool locked;
    std::string menuDirectory;
    std::vector<std::string> log;
    int idle;
    std::vector<std::string> sections;
  };
  const std::vector<Case> cases = {
      {"desk: two groups and a user section",
       Desk(),
       true,
       Dir("staff"),
       {"syslog", "/var/log/desk.log"},
       15,
       {"[group frontdesk]", "[group staff]", "[user desk]"}},
      {"anne: staff unlocks, her own directory",
       Anne(),
       false,
       Dir("anne"),
       {"syslog"},
       0,
       {"[group staff]", "[ user  anne ]"}},
      {"root: the general lock is not root's", RootUser(), false, Dir("system"), {"syslog"}, 0, {}},
      {"carl: no section names him",
       SettingsUser{4244, "carl", 4244, std::vector<std::string>{"carl"}},
       true,
       Dir("system"),
       {"syslog"},
       0,
       {}},
  };
  for (const Case& c : cases) {
    SettingsSources sources;
    sources.systemFile = file;
    sources.user = c.user;
    const Settings settings = ResolveSettings(sources);
    EXPECT_EQ(settings.locked, c.locked) << c.who;
    EXPECT_EQ(settings.menuDirectory, c.menuDirectory) << c.who;
    EXPECT_EQ(settings.logTargets, c.log) << c.who;
    EXPECT_EQ(settings.idleLogoutMinutes, c.idle) << c.who;
    EXPECT_EQ(settings.sections, c.sections) << c.who;
    EXPECT_TRUE(settings.systemFileHasSections) << c.who;
    EXPECT_EQ(settings.userName, *c.user.name) << c.who;
    EXPECT_TRUE(settings.findings.empty()) << c.who << ": " << settings.findings.front().message;
  }
}

// Root is locked by root's own section only: not by the general lines, not by a group, and
// not by any of the cases that lock everyone else because the file cannot be relied on.
TEST_F(SettingsTest, RootIsNeverLockedButByItsOwnSection) {
  if (!Root()) GTEST_SKIP() << "a trusted system file must be owned by root";
  const std::string big = "# " + std::string(1024 * 1024, 'x') + "\nlock = no\n";
  struct Case {
    const char* what;
    std::string text;
    mode_t mode;
    bool deskLocked;
    bool rootLocked;
  };
  const std::vector<Case> cases = {
      {"the general lock", "lock = yes\n", 0644, true, false},
      {"a group of root's", "[group root]\nlock = yes\n[group frontdesk]\nlock = yes\n", 0644, true, false},
      {"root's own section", "lock = yes\n[user root]\nlock = yes\n", 0644, true, true},
      {"root's section, an unreadable word", "[user root]\nlock = perhaps\n", 0644, false, true},
      {"root's section unlocks root only", "lock = yes\n[user root]\nlock = no\n", 0644, true, false},
      {"an untrusted file that mentions the lock", "lock = no\n", 0666, true, false},
      {"an untrusted file, root's section", "[user root]\nlock = yes\n", 0666, true, false},
      {"a file larger than 1 MiB", big, 0644, true, false},
      {"a NUL byte", std::string("lock = no\n# \0\n", 14), 0644, true, false},
  };
  for (const Case& c : cases) {
    SettingsSources sources;
    sources.systemFile = WriteSystemFile(c.text, c.mode);
    sources.user = Desk();
    EXPECT_EQ(ResolveSettings(sources).locked, c.deskLocked) << c.what << ": desk";
    sources.user = RootUser();
    const Settings root = ResolveSettings(sources);
    EXPECT_EQ(root.locked, c.rootLocked) << c.what << ": root";
    EXPECT_EQ(root.searchPath, c.rootLocked ? host::kLockedSearchPath : "") << c.what;
  }
}

// The whole file is read, to 1 MiB: a lock line after a long comment counts; a file past that
// is a finding and locks, and so does a line with a NUL byte (a value cut there would say what
// the file does not). In the user's file such a line is only left out.
TEST_F(SettingsTest, TheSystemFileIsReadWholeAndWhatCannotBeReadWholeLocks) {
  if (!Root()) GTEST_SKIP() << "a trusted system file must be owned by root";
  SettingsSources sources;
  sources.user = Desk();
  const std::string comment = "# " + std::string(70 * 1024, '-') + "\n";
  sources.systemFile = WriteSystemFile(comment + "lock = yes\nprinter = /dev/lp9\n");
  Settings settings = ResolveSettings(sources);
  EXPECT_TRUE(settings.locked) << "the lock line after 70 KB";
  EXPECT_EQ(settings.printer.value_or(""), "/dev/lp9");
  EXPECT_TRUE(settings.findings.empty());

  sources.systemFile = WriteSystemFile("printer = /dev/lp9\n" + std::string(1024 * 1024, '#') + "\nlock = no\n");
  settings = ResolveSettings(sources);
  EXPECT_TRUE(settings.locked) << "past 1 MiB";
  EXPECT_EQ(settings.printer.value_or(""), "/dev/lp9") << "the lines of the first MiB still count";
  EXPECT_TRUE(OneFinding(settings, 0, "larger than 1 MiB"));

  sources.systemFile = WriteSystemFile("lock = no\nmenu_directory = " + Dir("system") + "\n" +
                                       std::string("printer = /dev/lp\0 9\n", 21));
  settings = ResolveSettings(sources);
  EXPECT_TRUE(settings.locked) << "a NUL byte";
  EXPECT_FALSE(settings.printer.has_value()) << "the line with the NUL is not used";
  EXPECT_EQ(settings.menuDirectory, Dir("system"));
  EXPECT_TRUE(OneFinding(settings, 3, "NUL byte"));

  sources.systemFile = Dir("no-such.conf");
  sources.userFile =
      WriteUserFile(std::string("printer = /dev/lp\0 9\n", 21) + "menu_directory = " + Dir("user") + "\n");
  settings = ResolveSettings(sources);
  EXPECT_FALSE(settings.locked) << "the user's file never locks";
  EXPECT_FALSE(settings.printer.has_value());
  EXPECT_EQ(settings.menuDirectory, Dir("user"));
  ASSERT_EQ(settings.findings.size(), 1u);
  EXPECT_EQ(settings.findings[0].line, 1);
}

// Sections are the system file's to give: in the user's own file they and their lines are a
// finding and ignored. A header of another kind applies to nobody.
TEST_F(SettingsTest, SectionsOfTheUsersFileAndUnknownSectionsApplyToNobody) {
  SettingsSources sources;
  sources.user = Desk();
  sources.systemFile = Dir("no-such.conf");
  sources.userFile =
      WriteUserFile("printer = /dev/mine\n[user desk]\nprinter = /dev/desk\n[group staff]\nidle_logout = 5\n");
  Settings settings = ResolveSettings(sources);
  EXPECT_EQ(settings.printer.value_or(""), "/dev/mine");
  EXPECT_EQ(settings.idleLogoutMinutes, 0);
  ASSERT_EQ(settings.findings.size(), 2u);
  EXPECT_EQ(settings.findings[0].line, 2);
  EXPECT_NE(settings.findings[0].message.find("sections count only in the system's settings file"), std::string::npos);
  EXPECT_EQ(settings.findings[1].line, 4);

  if (!Root()) GTEST_SKIP() << "a trusted system file must be owned by root";
  sources.userFile.clear();
  sources.systemFile = WriteSystemFile("[users desk]\nprinter = /dev/typo\n[desk]\nidle_logout = 5\n");
  settings = ResolveSettings(sources);
  EXPECT_FALSE(settings.printer.has_value());
  EXPECT_EQ(settings.idleLogoutMinutes, 0);
  ASSERT_EQ(settings.findings.size(), 2u);
  EXPECT_EQ(settings.findings[0].line, 1);
  EXPECT_NE(settings.findings[0].message.find("'[users desk]' is neither [user NAME] nor [group NAME]"),
            std::string::npos);
  EXPECT_EQ(settings.findings[1].line, 3);
}

// A section's bad line is reported whoever asks, also when it is not theirs.
TEST_F(SettingsTest, TheLinesOfAnotherUsersSectionAreCheckedToo) {
  if (!Root()) GTEST_SKIP() << "a trusted system file must be owned by root";
  SettingsSources sources;
  sources.user = Anne();
  sources.systemFile = WriteSystemFile("[user desk]\nidle_logout = soon\nprinter = /dev/desk\n");
  const Settings settings = ResolveSettings(sources);
  EXPECT_FALSE(settings.printer.has_value()) << "not anne's";
  EXPECT_TRUE(OneFinding(settings, 2, "'idle_logout' takes off or a number of minutes"));
}

TEST_F(SettingsTest, IdleLogoutIsOffOrMinutes) {
  SettingsSources sources;
  sources.systemFile = Dir("no-such.conf");
  struct Case {
    const char* value;
    int minutes;
    bool finding;
  };
  for (const Case& c : std::vector<Case>{{"15", 15, false},
                                         {"0", 0, false},
                                         {"off", 0, false},
                                         {"10080", 10080, false},
                                         {"10081", 3, true},
                                         {"-1", 3, true},
                                         {"15m", 3, true},
                                         {"", 3, true}}) {
    sources.userFile = WriteUserFile("idle_logout = 3\nidle_logout = " + std::string(c.value) + "\n");
    const Settings settings = ResolveSettings(sources);
    EXPECT_EQ(settings.idleLogoutMinutes, c.minutes) << c.value;
    EXPECT_EQ(settings.findings.size(), c.finding ? 1u : 0u) << c.value;
  }
}

// The versions lie in a directory many users share: the system file's general lines decide how
// many are kept, the user's file only where they say nothing, and a section never.
TEST_F(SettingsTest, KeepVersionsComesFromTheSystemFilesGeneralLinesElseTheUsersFile) {
  if (!Root()) GTEST_SKIP() << "a trusted system file must be owned by root";
  struct Case {
    const char* what;
    std::string system, user;
    int kept;
    std::vector<std::string> findings;  // a text each finding holds, in order
  };
  const std::vector<Case> cases = {
      {"off by default", "", "", 0, {}},
      {"the system's", "keep_versions = 20\n", "", 20, {}},
      {"the user's where the system says nothing", "printer = /dev/lp0\n", "keep_versions = 5\n", 5, {}},
      {"the system's over the user's",
       "keep_versions = off\n",
       "keep_versions = 5\n",
       0,
       {"'keep_versions' is set by the system's settings file; ignored"}},
      {"a section's is ignored",
       "keep_versions = 3\n[user anne]\nkeep_versions = 50\n",
       "",
       3,
       {"'keep_versions' counts only before the sections"}},
      {"another user's section is reported too",
       "[user desk]\nkeep_versions = 50\n",
       "keep_versions = 2\n",
       2,
       {"'keep_versions' counts only before the sections"}},
      {"a bad system value leaves it to the user",
       "keep_versions = many\n",
       "keep_versions = 4\n",
       4,
       {"'keep_versions' takes off or a number of versions up to 1000"}},
      {"the most", "keep_versions = 1000\n", "", 1000, {}},
      {"past the most", "keep_versions = 1001\n", "", 0, {"up to 1000"}},
      {"negative", "", "keep_versions = -1\n", 0, {"up to 1000"}},
      {"no", "", "keep_versions = no\n", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsSources sources;
    sources.user = Anne();
    sources.systemFile = WriteSystemFile(c.system);
    sources.userFile = WriteUserFile(c.user);
    const Settings settings = ResolveSettings(sources);
    EXPECT_EQ(settings.keepVersions, c.kept);
    ASSERT_EQ(settings.findings.size(), c.findings.size());
    for (size_t i = 0; i < c.findings.size(); ++i) {
      EXPECT_NE(settings.findings[i].message.find(c.findings[i]), std::string::npos) << settings.findings[i].message;
    }
  }
}

// A locked menu reads nothing of the user's file, keep_versions neither.
TEST_F(SettingsTest, ALockedMenuKeepsOnlyTheVersionsTheSystemFileSays) {
  if (!Root()) GTEST_SKIP() << "a trusted system file must be owned by root";
  SettingsSources sources;
  sources.user = Desk();
  sources.systemFile = WriteSystemFile("lock = yes\n");
  sources.userFile = WriteUserFile("keep_versions = 9\n");
  EXPECT_EQ(ResolveSettings(sources).keepVersions, 0);
  sources.systemFile = WriteSystemFile("lock = yes\nkeep_versions = 7\n");
  EXPECT_EQ(ResolveSettings(sources).keepVersions, 7);
}

// Without a section the account is never looked up; with one, a user the database does not
// know is matched by no section, and is named by number.
TEST_F(SettingsTest, TheAccountIsLookedUpOnlyForSections) {
  if (!Root()) GTEST_SKIP() << "a trusted system file must be owned by root";
  SettingsSources sources;
  sources.user = SettingsUser{4245, std::nullopt, std::nullopt, std::nullopt};
  sources.systemFile = WriteSystemFile("lock = yes\n");
  Settings settings = ResolveSettings(sources);
  EXPECT_TRUE(settings.locked);
  EXPECT_EQ(settings.userName, "") << "no name was needed";
  EXPECT_FALSE(settings.systemFileHasSections);
  sources.systemFile = WriteSystemFile("lock = yes\n[user 4245]\nlock = no\n[group 4245]\nlock = no\n");
  settings = ResolveSettings(sources);
  EXPECT_TRUE(settings.locked) << "a number is not a name";
  EXPECT_EQ(settings.userName, "4245");
  EXPECT_TRUE(settings.sections.empty());
}

}  // namespace
