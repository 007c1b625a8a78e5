// The system's settings file as an office deploys the menu: a kiosk that runs only what the file
// names whatever the user's environment and own settings say, and only programs nobody but root
// can change; that refuses the F2 escape, commands from ssh and the setup program, and logs it
// all; and an unlocked menu that runs ssh's and scp's commands without a terminal. The programs
// here read their system file from a directory of the tests' own. Root is locked by root's own
// section only: the tests that run as root lock it so.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/e2e/system_settings/system_settings_test.h"

namespace e2e {
namespace {

TEST_F(SystemSettings, AnUnlockedMenuRunsSshCommandsWithoutATerminalAndEndsWithTheirStatus) {
  directory.Write("menu/ARRAY.VLD", "untouched");
  const Captured run = RunCaptured({kVeldorin, "-c", "echo ok; echo oops >&2; exit 3"}, directory.PathOf("menu"));
  EXPECT_EQ(run.out, "ok\n");
  EXPECT_EQ(run.err, "oops\n");
  EXPECT_EQ(run.exitCode, 3);
  // As sshd starts a login shell for a command, and as scp's remote end uses it.
  std::filesystem::create_symlink(kVeldorin, directory.PathOf("-veldorin"));
  const Captured login =
      RunCaptured({PathOf("-veldorin"), "-c", "pwd; echo \"$0:$1\"", "zero", "one"}, directory.PathOf("home"));
  EXPECT_EQ(login.exitCode, 0) << login.err;
  EXPECT_EQ(login.out, std::filesystem::canonical(directory.PathOf("home")).string() + "\nzero:one\n")
      << "in the directory it was started in";
  EXPECT_EQ(directory.Read("menu/ARRAY.VLD"), "untouched");
  EXPECT_FALSE(directory.Exists("menu/VELDORIN.VLD"));
}

// The user's file maps D: and names the menu's directory; the environment overrides the drive,
// the command line the directory.
TEST_F(SystemSettings, AnUnlockedMenuTakesTheUsersFileTheEnvironmentAndTheCommandLineInTurn) {
  WriteScript("good/tool.sh", "echo good");
  directory.Write("menu/VELDORIN.VLD", DefaultConfigFile());
  directory.Write("menu/ARRAY.VLD", ArrayFile({{'A', "Tool", 'D', "", "tool"}}));
  directory.Write("xdg/veldorin/veldorin.conf",
                  "drive_D = " + PathOf("good") + "\nmenu_directory = " + PathOf("menu") + "\n");
  const std::map<std::string, std::string> user{{"XDG_CONFIG_HOME", PathOf("xdg")}};
  const Captured fromFile = RunCaptured({kVeldorin, "--check"}, directory.PathOf("home"), user);
  EXPECT_EQ(fromFile.exitCode, 0) << fromFile.out;
  EXPECT_EQ(fromFile.out, "VELDORIN.VLD and ARRAY.VLD: all is well\n");

  std::map<std::string, std::string> overridden = user;
  overridden["VELDORIN_DRIVE_D"] = PathOf("evil");
  const Captured fromEnvironment = RunCaptured({kVeldorin, "--check"}, directory.PathOf("home"), overridden);
  EXPECT_EQ(fromEnvironment.exitCode, 1);
  EXPECT_TRUE(fromEnvironment.out.starts_with("ARRAY.VLD:")) << "tool is not on the environment's D:\n"
                                                             << fromEnvironment.out;

  const Captured fromArgument = RunCaptured({kVeldorin, "--check", PathOf("home")}, directory.Path(), user);
  EXPECT_EQ(fromArgument.exitCode, 1);
  EXPECT_NE(fromArgument.out.find("VELDORIN.VLD: not found"), std::string::npos) << fromArgument.out;
}

TEST_F(SystemSettings, ALockedMenuRefusesCommandsItsSetupAndAnotherDirectoryAndLogsIt) {
  if (!Root()) GTEST_SKIP() << "a system file is trusted only when root owns it";
  WriteSystemFile("lock = yes\nlog = " + PathOf("activity.log") + "\n[user root]\nlock = yes\n");
  directory.Write("menu/VELDORIN.VLD", DefaultConfigFile());

  const Captured command = RunCaptured({kVeldorin, "-c", "touch escaped"}, directory.PathOf("menu"));
  EXPECT_EQ(command.exitCode, 1);
  EXPECT_EQ(command.out, "");
  EXPECT_EQ(command.err, "veldorin: this menu is locked; it runs no commands\n");
  EXPECT_FALSE(directory.Exists("menu/escaped"));

  const Captured setup = RunCaptured({kSetupvld, "e"}, directory.PathOf("menu"));
  EXPECT_EQ(setup.exitCode, 1);
  EXPECT_EQ(setup.err, "setupvld: this menu is locked; its setup cannot be changed\n");
  const Captured french = RunCaptured({kSetupvld, "F"}, directory.PathOf("menu"));
  EXPECT_EQ(french.exitCode, 1);
  EXPECT_NE(french.err.find("ce menu est verrouillé"), std::string::npos) << french.err;
  EXPECT_EQ(directory.Read("menu/VELDORIN.VLD"), DefaultConfigFile());

  const Captured elsewhere = RunCaptured({kVeldorin, PathOf("home")}, directory.PathOf("menu"));
  EXPECT_EQ(elsewhere.exitCode, 1);
  EXPECT_EQ(elsewhere.err, "veldorin: this menu is locked; its directory is fixed\n");

  const std::string log = Log();
  EXPECT_NE(log.find("refused user="), std::string::npos) << log;
  EXPECT_NE(log.find(" what=-c command=\"touch escaped\""), std::string::npos) << log;
  EXPECT_NE(log.find(" what=setup"), std::string::npos) << log;
  EXPECT_NE(log.find(" what=directory directory=" + PathOf("home")), std::string::npos) << log;
  // Each refused run of the menu has its start and its end.
  EXPECT_NE(log.find("start user=root"), std::string::npos) << log;
  EXPECT_NE(log.find(" how=other command=\"touch escaped\"\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" reason=refused length="), std::string::npos) << log;
}

// Everything the user controls points at "evil": the environment's COMSPEC, PATH and drive D:,
// and the user's own settings file. The locked menu runs what the system file names.
TEST_F(SystemSettings, AKioskRunsOnlyWhatTheSystemFileNames) {
  std::string whyNot;
  const std::unique_ptr<TempDir> good = MakeRootsAloneDir(whyNot);
  if (good == nullptr) GTEST_SKIP() << whyNot;
  WriteSystemFile("# the front desk\nlock = yes\ndrive_D = " + good->Path() + "\nmenu_directory = " + PathOf("menu") +
                  "\nlog = " + PathOf("activity.log") + "\n[user root]\nlock = yes\n");
  directory.Write("xdg/veldorin/veldorin.conf", "drive_D = " + PathOf("evil") + "\nlock = no\n");
  WriteProgram(*good, "tool.sh", "#!/bin/sh\necho GOOD TOOL\n");
  WriteScript("evil/tool.sh", "echo EVIL TOOL");
  WriteScript("evil/comspec", "echo EVIL COMSPEC");
  WriteScript("evil/id", "echo EVIL PATH");
  directory.Write("menu/VELDORIN.VLD", ConfigFile({"E", "113", "27", "FRONT DESK", "", "0,"}));
  const std::string entries = ArrayFile({{'A', "The desk's tool", 'D', "", "tool"}, {'B', "Who am I", 'D', "", "id"}});
  directory.Write("menu/ARRAY.VLD", entries);

  SessionOptions options = ProgramOptions(directory, kVeldorin);
  options.workingDirectory = directory.PathOf("home");
  options.setEnvironment["COMSPEC"] = PathOf("evil/comspec");
  options.setEnvironment["PATH"] = PathOf("evil") + ":/usr/bin:/bin";
  options.setEnvironment["VELDORIN_DRIVE_D"] = PathOf("evil");
  options.setEnvironment["XDG_CONFIG_HOME"] = PathOf("xdg");
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
  EXPECT_NE(session.RowText(3).find("FRONT DESK"), std::string::npos) << "the menu's directory from the system file";

  session.Send("a");
  ASSERT_TRUE(session.WaitForText("Press any key to return to VELDORIN...")) << session.ScreenText();
  EXPECT_TRUE(session.Find("GOOD TOOL").has_value()) << session.ScreenText();
  session.Send(" ");
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
  session.Send("b");
  ASSERT_TRUE(session.WaitForText("Press any key to return to VELDORIN...")) << session.ScreenText();
  EXPECT_FALSE(session.Find("EVIL").has_value()) << session.ScreenText();
  session.Send(" ");
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();

  // The escape of an unlocked menu: F2, an entry with a shell for its program.
  const ScreenLook before = LookBesidesClock(session);
  const int bells = session.Bells();
  session.PressFunction(2);
  ASSERT_TRUE(session.WaitFor([&] { return session.Bells() > bells; })) << "the bell sounds";
  session.Send("Z");
  ASSERT_TRUE(session.WaitForQuiet());
  EXPECT_EQ(LookBesidesClock(session).text, before.text) << "no dialogue opened";
  session.PressFunction(10);
  const std::optional<ExitStatus> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);

  EXPECT_FALSE(session.Find("EVIL").has_value()) << session.ScreenText();
  EXPECT_EQ(directory.Read("menu/ARRAY.VLD"), entries);
  const std::string log = Log();
  EXPECT_NE(log.find("launch user="), std::string::npos) << log;
  EXPECT_NE(log.find(" dir=" + std::filesystem::canonical(directory.PathOf("menu")).string()), std::string::npos)
      << log;
  EXPECT_NE(log.find(" letter=A program=D:\\tool status=0"), std::string::npos) << log;
  EXPECT_NE(log.find(" what=add"), std::string::npos) << log;
  EXPECT_NE(log.find(" reason=F10 length="), std::string::npos) << log;
}

TEST_F(SystemSettings, CheckSaysWhatALockedMenuStandsOnAndWhyAFileIsNotTrusted) {
  if (!Root()) GTEST_SKIP() << "a system file is trusted only when root owns it";
  WriteSystemFile("lock = yes\nmenu_directory = " + PathOf("menu") + "\nprinter = \n[user root]\nlock = yes\n");
  directory.Write("menu/VELDORIN.VLD", DefaultConfigFile());
  directory.Write("menu/ARRAY.VLD", ArrayFile({}));
  chmod(PathOf("menu").c_str(), 0777);
  chmod(PathOf("menu/ARRAY.VLD").c_str(), 0666);
  directory.Write("xdg/veldorin/veldorin.conf", "drive_D = /tmp\n");
  const Captured check =
      RunCaptured({kVeldorin, "--check"}, directory.PathOf("home"), {{"XDG_CONFIG_HOME", PathOf("xdg")}});
  EXPECT_EQ(check.exitCode, 1);
  const std::string file = SystemFile().string();
  EXPECT_NE(check.out.find(file + ":3: 'printer' needs a device"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find(PathOf("xdg/veldorin/veldorin.conf") + ": ignored: the menu is locked"), std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("the locked menu's directory is writable by group or others"), std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("ARRAY.VLD: is writable by group or others"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("VELDORIN.VLD and ARRAY.VLD: all is well"), std::string::npos)
      << "the menu's files themselves are sound\n"
      << check.out;

  EXPECT_NE(check.out.find(file + ": note: the sections that apply to root: [user root]; the menu is locked"),
            std::string::npos)
      << check.out;

  // Root is not locked by a file it cannot trust: it can mend the file, which is what matters.
  chmod(SystemFile().c_str(), 0664);
  const Captured untrusted = RunCaptured({kVeldorin, "--check"}, directory.PathOf("home"));
  EXPECT_EQ(untrusted.exitCode, 1);
  EXPECT_NE(untrusted.out.find(file + ": not trusted: writable by group or others"), std::string::npos)
      << untrusted.out;
  EXPECT_NE(untrusted.out.find(file + ": mentions the lock: every user but root is locked"), std::string::npos)
      << untrusted.out;
  const Captured command = RunCaptured({kVeldorin, "-c", "true"}, directory.PathOf("home"));
  EXPECT_EQ(command.exitCode, 0) << command.err;
}

// The versions of a locked menu's files can be listed by its users, but only root, whom a lock
// holds only by root's own section, can put one back.
TEST_F(SystemSettings, ALockedMenuListsItsEarlierVersionsButPutsNoneBackAndRootDoes) {
  if (!Root()) GTEST_SKIP() << "a system file is trusted only when root owns it";
  const std::string log = "log = " + PathOf("activity.log") + "\n";
  WriteSystemFile("lock = yes\nkeep_versions = 3\nmenu_directory = " + PathOf("menu") + "\n" + log +
                  "[user root]\nlock = yes\n");
  const std::string now = ArrayFile({{'A', "Sorted", 'C', "", "ls"}});
  const std::string earlier = ArrayFile({{'B', "Earlier", 'C', "", "ls"}});
  WriteRootsMenu(now);
  const std::string id = "20260302T100000000Z-desk-7";
  std::filesystem::create_directories(directory.PathOf("menu/.veldorin-versions"));
  directory.Write("menu/.veldorin-versions/" + id + ".ARRAY.VLD", earlier);
  directory.Write("menu/.veldorin-versions/" + id + ".ARRAY.VLD.user", "desk\n");

  const Captured listed = RunCaptured({kVeldorin, "--versions"}, directory.PathOf("home"));
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(listed.out, id + " ARRAY.VLD by desk: B 'Earlier' deleted; A 'Sorted' added\n");

  const Captured refused = RunCaptured({kVeldorin, "--restore", id}, directory.PathOf("home"));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "veldorin: this menu is locked; it puts back no earlier version\n");
  EXPECT_EQ(directory.Read("menu/ARRAY.VLD"), now);
  EXPECT_NE(Log().find(" what=restore version=" + id), std::string::npos) << Log();

  // Root's own section gone, root is not locked, and puts the version back.
  WriteSystemFile("lock = yes\nkeep_versions = 3\nmenu_directory = " + PathOf("menu") + "\n" + log);
  const Captured restored = RunCaptured({kVeldorin, "--restore", id}, directory.PathOf("home"));
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_TRUE(restored.out.starts_with("ARRAY.VLD is put back as version " + id + " holds it")) << restored.out;
  EXPECT_EQ(directory.Read("menu/ARRAY.VLD"), earlier);
  EXPECT_NE(Log().find("restore user=root"), std::string::npos) << Log();
  EXPECT_NE(Log().find(" file=ARRAY.VLD version=" + id + " kept="), std::string::npos) << Log();
  const Captured after = RunCaptured({kVeldorin, "--versions"}, directory.PathOf("home"));
  EXPECT_EQ(after.out.find(" ARRAY.VLD by root: A 'Sorted' deleted; B 'Earlier' added\n"), after.out.find(' '))
      << "the file it replaced is the newest version\n"
      << after.out;
}

}  // namespace
}  // namespace e2e
