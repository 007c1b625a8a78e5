// A front desk beside everyone else on one host: the system file locks the group frontdesk in a
// section of its own, and leaves root and the other users as they are. The desk's user (desk)
// cannot get past the lock with a program planted where an entry looks (the entry's directory,
// the home directory, name.sh, another case, a directory of the search path that others may
// write); anne, who is not locked, runs what she finds there. The users are the tests' own, in a
// private system: these tests need root and a mount namespace, and skip cleanly without.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/system_settings/system_settings_test.h"

namespace e2e {
namespace {

class FrontDesk : public SystemSettings {
 protected:
  void SetUp() override {
    if (const std::string why = WhyNoPrivateSystem(); !why.empty()) GTEST_SKIP() << why;
    accounts = std::make_unique<TestAccounts>(directory);
  }

  // The front desk's settings after `general` (lines for everyone, before any section).
  void WriteFrontDeskSettings(const std::string& general = "", const std::string& deskLines = "") const {
    WriteSystemFile("menu_directory = " + PathOf("menu") + "\n" + general + "\n[group frontdesk]\nlock = yes\n" +
                    deskLines);
  }

  Captured RunAs(const TestUser& user, const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& environment = {}) const {
    const PrivateSystem system = accounts->As(user);
    return RunCaptured(argv, accounts->Home(user), environment, &system);
  }
  Captured RunAsRootWithAccounts(const std::vector<std::string>& argv) const {
    const PrivateSystem system = accounts->AsRoot();
    return RunCaptured(argv, directory.Path(), {}, &system);
  }

  SessionOptions MenuOf(const TestUser& user) const {
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    options.workingDirectory = accounts->Home(user);
    options.setEnvironment["HOME"] = accounts->Home(user).string();
    options.privateSystem = accounts->As(user);
    return options;
  }

  std::unique_ptr<TestAccounts> accounts;
};

TEST_F(FrontDesk, TheDeskIsLockedAndRootAndTheOthersAreNot) {
  WriteFrontDeskSettings();
  WriteRootsMenu(ArrayFile({}));

  const Captured root = RunCaptured({kVeldorin, "-c", "id -u"}, directory.Path());
  EXPECT_EQ(root.exitCode, 0) << root.err;
  EXPECT_EQ(root.out, "0\n");
  const Captured desk = RunAs(kDesk, {kVeldorin, "-c", "id -u"});
  EXPECT_EQ(desk.exitCode, 1);
  EXPECT_EQ(desk.out, "");
  EXPECT_EQ(desk.err, "veldorin: this menu is locked; it runs no commands\n");
  const Captured anne = RunAs(kAnne, {kVeldorin, "-c", "id -u"});
  EXPECT_EQ(anne.exitCode, 0) << anne.err;
  EXPECT_EQ(anne.out, "4243\n");

  const Captured deskSetup = RunAs(kDesk, {kSetupvld, "e"});
  EXPECT_EQ(deskSetup.exitCode, 1);
  EXPECT_EQ(deskSetup.err, "setupvld: this menu is locked; its setup cannot be changed\n");
  const Captured rootSetup = RunCaptured({kSetupvld, "e"}, PathOf("menu"));
  EXPECT_EQ(rootSetup.err, "setupvld: standard input and output must be a terminal\n") << "not refused";

  const std::string file = SystemFile().string();
  const Captured rootCheck = RunAsRootWithAccounts({kVeldorin, "--check"});
  EXPECT_NE(rootCheck.out.find(file + ": note: no section applies to root; the menu is not locked"), std::string::npos)
      << rootCheck.out;
  const Captured deskView = RunAsRootWithAccounts({kVeldorin, "--check", "--user", "desk"});
  EXPECT_NE(deskView.out.find(file + ": note: the sections that apply to desk: [group frontdesk]; the menu is locked"),
            std::string::npos)
      << deskView.out;
  EXPECT_EQ(deskView.exitCode, 0) << "the menu stands on root's files alone:\n" << deskView.out;
  const Captured anneView = RunAsRootWithAccounts({kVeldorin, "--check", "--user", "anne"});
  EXPECT_NE(anneView.out.find("no section applies to anne; the menu is not locked"), std::string::npos) << anneView.out;
  const Captured ownView = RunAs(kDesk, {kVeldorin, "--check"});
  EXPECT_NE(ownView.out.find("the sections that apply to desk: [group frontdesk]; the menu is locked"),
            std::string::npos)
      << ownView.out;

  const Captured nobody = RunAsRootWithAccounts({kVeldorin, "--check", "--user", "no-such-user"});
  EXPECT_EQ(nobody.exitCode, 1);
  EXPECT_EQ(nobody.err, "veldorin: no user 'no-such-user'\n");
  const Captured notRoot = RunAs(kDesk, {kVeldorin, "--check", "--user", "anne"});
  EXPECT_EQ(notRoot.exitCode, 1);
  EXPECT_EQ(notRoot.err, "veldorin: only root may check another user's menu\n");
}

// What cannot be relied on locks every user but root: a file others may write that mentions the
// lock, a line with a NUL byte. A lock after 70 KB of comment counts.
TEST_F(FrontDesk, WhatCannotBeReliedOnLocksEveryoneButRoot) {
  struct Case {
    const char* what;
    std::string text;
    mode_t mode;
  };
  const std::vector<Case> cases = {
      {"a lock after a 70 KB comment", "# " + std::string(70 * 1024, '=') + "\nlock = yes\n", 0644},
      {"a NUL byte", std::string("lock = no\n# \0\n", 14), 0644},
      {"a file others may write", "lock = no\n", 0666},
  };
  for (const Case& c : cases) {
    WriteSystemFile(c.text);
    chmod(SystemFile().c_str(), c.mode);
    const Captured desk = RunAs(kDesk, {kVeldorin, "-c", "id -u"});
    EXPECT_EQ(desk.exitCode, 1) << c.what << ": " << desk.out << desk.err;
    const Captured root = RunCaptured({kVeldorin, "-c", "id -u"}, directory.Path());
    EXPECT_EQ(root.out, "0\n") << c.what << ": " << root.err;
  }
  WriteSystemFile("# " + std::string(70 * 1024, '=') + "\n[user root]\nlock = yes\n");
  const Captured root = RunCaptured({kVeldorin, "-c", "id -u"}, directory.Path());
  EXPECT_EQ(root.exitCode, 1) << "root's own section, after 70 KB";
  WriteSystemFile(std::string("lock = no\n# \0\n", 14));
  const Captured check = RunAsRootWithAccounts({kVeldorin, "--check", "--user", "desk"});
  EXPECT_NE(
      check.out.find(SystemFile().string() + ":2: the line holds a NUL byte: it is ignored, and the menu is locked"),
      std::string::npos)
      << check.out;
}

// desk plants a program of the entry's name where the entry looks first. Locked, the menu runs
// the search path's program, or nothing when only the planted one is left; anne's runs the
// planted one.
TEST_F(FrontDesk, AProgramPlantedWhereTheEntryLooksDoesNotRunInTheLockedMenu) {
  std::string whyNot;
  const std::unique_ptr<TempDir> trusted = MakeRootsAloneDir(whyNot);
  if (trusted == nullptr) GTEST_SKIP() << whyNot;
  for (const char* name : {"tmp", "tmp/sub", "bin"}) std::filesystem::create_directories(directory.PathOf(name));
  chmod(PathOf("tmp").c_str(), 01777);
  chmod(PathOf("bin").c_str(), 0777);
  const auto plant = [&](const std::filesystem::path& file) {
    directory.Write(std::filesystem::relative(file, directory.Path()).string(), "#!/bin/sh\necho PLANTED\n");
    chmod(file.c_str(), 0755);
    GiveTo(file, kDesk);
  };
  for (const char* name : {"tmp/ls", "tmp/who.sh", "tmp/ID", "tmp/sub/tool", "bin/uname"})
    plant(directory.PathOf(name));
  plant(accounts->Home(kDesk) / "date");
  WriteFrontDeskSettings("drive_D = " + trusted->Path() + "\nlog = syslog",
                         "path = " + PathOf("bin") + ":/usr/bin:/bin\n");
  const std::string tmp = DosDirectoryOf(directory.PathOf("tmp"));
  const std::string home = DosDirectoryOf(accounts->Home(kDesk));
  WriteRootsMenu(ArrayFile({{'A', "Listing", 'C', tmp, "ls -la"},
                            {'B', "Who", 'C', tmp, "who"},
                            {'C', "Who am I", 'C', tmp, "id"},
                            {'D', "Date", 'C', home, "date"},
                            {'E', "Tool", 'C', tmp, "sub\\tool"},
                            {'F', "System", 'D', "", "uname"}}));
  TestSyslog syslog;
  ASSERT_TRUE(syslog.Bound());

  TerminalSession desk(MenuOf(kDesk));
  ASSERT_TRUE(desk.Started()) << desk.StartError();
  ASSERT_TRUE(WaitForMainScreen(desk)) << desk.ScreenText();
  for (const char letter : std::string("ABCDEF")) {
    desk.Send(std::string(1, letter));
    ASSERT_TRUE(desk.WaitForText("Press any key to return to VELDORIN...")) << letter << "\n" << desk.ScreenText();
    EXPECT_FALSE(desk.Find("PLANTED").has_value()) << letter << "\n" << desk.ScreenText();
    if (letter == 'E') {
      EXPECT_TRUE(desk.Find("Access denied - C:" + tmp + "\\sub\\tool").has_value()) << desk.ScreenText();
    }
    if (letter == 'F') {
      EXPECT_TRUE(desk.Find("Linux").has_value()) << desk.ScreenText();
    }
    desk.Send(" ");
    ASSERT_TRUE(WaitForMainScreen(desk)) << desk.ScreenText();
  }
  desk.PressFunction(10);
  ASSERT_TRUE(desk.WaitForExit().has_value());
  const std::string log = syslog.Take();
  EXPECT_NE(log.find("refused user=desk"), std::string::npos) << log;
  EXPECT_NE(log.find(" what=program letter=E program=C:" + tmp + "\\sub\\tool why="), std::string::npos) << log;

  // What --check tells the administrator of the same menu, as desk meets it.
  const Captured check = RunAsRootWithAccounts({kVeldorin, "--check", "--user", "desk"});
  EXPECT_EQ(check.exitCode, 1);
  for (const std::string& words :
       {PathOf("bin") + ": the locked menu's search path passes it over: /tmp is writable by group or others",
        "the program of slot A, 'C:" + tmp + "\\ls': the locked menu passes over " + PathOf("tmp/ls") +
            " (/tmp is writable by group or others) and runs /usr/bin/ls",
        "the program of slot B, 'C:" + tmp + "\\who': the locked menu passes over " + PathOf("tmp/who.sh"),
        "the program of slot C, 'C:" + tmp + "\\id': the locked menu passes over " + PathOf("tmp/ID"),
        "the program of slot D, 'C:" + home + "\\date': the locked menu passes over " +
            (accounts->Home(kDesk) / "date").string() + " (",
        std::string("the program of slot E, 'C:" + tmp + "\\sub\\tool', is refused by the locked menu")}) {
    EXPECT_NE(check.out.find(words), std::string::npos) << words << "\n" << check.out;
  }

  TerminalSession anne(MenuOf(kAnne));
  ASSERT_TRUE(anne.Started()) << anne.StartError();
  ASSERT_TRUE(WaitForMainScreen(anne)) << anne.ScreenText();
  anne.Send("a");
  ASSERT_TRUE(anne.WaitForText("Press any key to return to VELDORIN...")) << anne.ScreenText();
  EXPECT_TRUE(anne.Find("PLANTED").has_value()) << "unlocked, the entry's directory comes first\n" << anne.ScreenText();
}

}  // namespace
}  // namespace e2e
