// Running programs: the command processor's " /C path args" (a program or a shell script run
// directly, nothing for a name that names nothing), its " /E" shell, other programs looked
// up in the current directory and beside the running program, COMSPEC and the command line.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "tests/support/drive_test.h"
#include "tests/support/screen_dump.h"

namespace {

using Argv = std::vector<std::string>;

// Checks which host program, arguments and working directory a DOS-style command comes to. The
// temporary directory serves as drive C, so C:\WP\GO is looked for under its WP subdirectory, and
// the machine records each child that is started. Tests lay out files, call RunProgram() or
// RunCommandIn(), then compare the recorded request, or check that none was recorded. Names on the
// drive match without regard to case and may leave out the .sh ending, while names on the host's
// search path must match exactly.
class CommandProcessorTest : public DriveTest {
 protected:
  // Starting in C:\WP rather than the root lets a test tell the current directory from the top of
  // the drive.
  CommandProcessorTest() {
    dir.MakeDirectory("WP");
    ChangeDirectory("\\WP");
  }

  // The execute bit matters: with it a file is run directly, while a .sh file without it is handed
  // to /bin/sh.
  void Executable(std::string_view name) const {
    dir.Write(name, "#!/bin/sh\nexit 0\n");
    chmod(dir.PathOf(name).c_str(), 0755);
  }

  // The one child that ran.
  const ChildRequest& OnlyChild() const {
    // The check is not fatal, so a reference must be returned even when no child ran; the static
    // empty request outlives the call and serves for that.
    EXPECT_EQ(machine.Children().size(), 1u);
    static const ChildRequest none;
    return machine.Children().empty() ? none : machine.Children().back().request;
  }

  // Read anew at each call, so it follows a SetEnvironment() made in the middle of a test.
  static std::string ComSpec() { return EnvironmentValue("COMSPEC"); }
};

TEST_F(CommandProcessorTest, ComSpecNamesOurOwnCommandProcessorWhereTheHostSetsNone) {
  EXPECT_EQ(ComSpec(), "C:\\COMMAND.COM");
  // Variable names are found without regard to case, and one that is not set reads as "".
  EXPECT_EQ(EnvironmentValue("comspec"), "C:\\COMMAND.COM");
  EXPECT_EQ(EnvironmentValue("NOTSET"), "");
  machine.SetEnvironment("COMSPEC", "/bin/bash");
  EXPECT_EQ(ComSpec(), "/bin/bash");
  EXPECT_TRUE(IsCommandProcessor("/bin/bash"));
  // The built-in name is still recognised, in any case, after COMSPEC has been pointed at another
  // shell.
  EXPECT_TRUE(IsCommandProcessor("c:\\command.com"));
  EXPECT_FALSE(IsCommandProcessor("SETUPVLD.EXE"));
}

TEST_F(CommandProcessorTest, SlashCRunsAShellScriptWithoutTheExecuteBitBySh) {
  dir.Write("WP/GO.sh", "echo hi\n");
  // GO is found as GO.sh, and the two blanks between the arguments separate them without making an
  // empty one.
  RunProgram(ComSpec(), " /C C:\\WP\\GO first  second");
  const ChildRequest& child = OnlyChild();
  EXPECT_EQ(child.argv, (Argv{"/bin/sh", dir.PathOf("WP/GO.sh"), "first", "second"}));
  EXPECT_EQ(child.workingDirectory, dir.PathOf("WP"));
  EXPECT_TRUE(Console().teletype);  // the return prompt goes below what the child left
}

TEST_F(CommandProcessorTest, SlashCRunsAProgramDirectlyFoundWithoutRegardToCase) {
  Executable("WP/wp");
  machine.SetEnvironment("COMSPEC", "/bin/bash");  // the host's own COMSPEC runs it the same
  RunProgram("/bin/bash", " /c C:\\WP\\WP");
  EXPECT_EQ(OnlyChild().argv, (Argv{dir.PathOf("WP/wp")}));
}

TEST_F(CommandProcessorTest, ThePathEndsWhereTheFirstWordEndsAndQuotesGroupWords) {
  dir.MakeDirectory("MY PROGS");
  Executable("MY PROGS/run");
  // No shell expands the tail: $HOME;rm and * arrive as they were typed, and C:\tmp is not turned
  // into a host path. Quotes are removed, but "" still counts as an argument.
  RunProgram(ComSpec(), " /C \"C:\\MY PROGS\\RUN\" -x \"quoted words\" \"\" C:\\tmp $HOME;rm *");
  EXPECT_EQ(OnlyChild().argv, (Argv{dir.PathOf("MY PROGS/run"), "-x", "quoted words", "", "C:\\tmp", "$HOME;rm", "*"}));
}

// The caller says "Bad command or file name" in its own language, below what stands.
TEST_F(CommandProcessorTest, APathThatNamesNothingRunsNothingAndLeavesTheScreenToItsCaller) {
  MoveCursor(1, 3);
  const CommandOutcome outcome = RunProgram(ComSpec(), " /C C:\\WP\\NOTHERE");
  EXPECT_EQ(outcome.result, CommandResult::NotFound);
  EXPECT_TRUE(machine.Children().empty());
  EXPECT_EQ(ScreenRow(3), "");
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 1);
  // Teletype output is switched on even though nothing ran, so the caller's message can follow
  // from the cursor, which has not moved.
  EXPECT_TRUE(Console().teletype);
}

TEST_F(CommandProcessorTest, AFileOrDirectoryThatCannotRunIsAccessDeniedAndRunsNothing) {
  dir.MakeDirectory("WP/TOOLS");
  dir.Write("WP/NOTES", "data\n");
  // TOOLS is a directory, and NOTES has neither the execute bit nor a .sh ending. Both exist,
  // which is why the result differs from NotFound.
  for (const char* command : {"TOOLS", "NOTES"}) {
    const CommandOutcome outcome = RunCommandIn("C:\\WP", command);
    EXPECT_EQ(outcome.result, CommandResult::AccessDenied) << command;
    EXPECT_EQ(outcome.program, std::string("C:\\WP\\") + command);
  }
  EXPECT_TRUE(machine.Children().empty());
  EXPECT_EQ(ScreenRow(1), "") << "the menu says it, in its own language";
}

TEST_F(CommandProcessorTest, AControlByteRunsNothing) {
  Executable("WP/go");
  // The length 5 keeps the NUL inside the string; without it the command would be plain "go",
  // which exists and would run.
  for (const std::string& command : {std::string("go\0rm", 5), std::string("go\tx"), std::string("go \x1b[2J")}) {
    EXPECT_EQ(RunCommandIn("C:\\WP", command).result, CommandResult::ControlCharacter);
  }
  EXPECT_TRUE(machine.Children().empty());
}

TEST_F(CommandProcessorTest, TheEntrysDirectoryComesFirstThenTheSearchPathForABareWord) {
  TempDir bin;
  for (const char* name : {"ls", "hostname", "tool"}) {
    bin.Write(name, "#!/bin/sh\n");
    chmod(bin.PathOf(name).c_str(), 0755);
  }
  // The first directory on the path does not exist and must be passed over without ending the
  // search.
  machine.SetEnvironment("PATH", "/nonexistent:" + bin.Path());
  dir.MakeDirectory("etc");
  dir.Write("etc/hostname", "myhost\n");  // a data file named like the program does not shadow it
  dir.Write("WP/ls.sh", "echo mine\n");   // an entry's own script wins over the search path
  // A tool stands in bin as well, so the case "TOOL x" shows that the entry's directory wins, and
  // that it is searched without regard to case.
  Executable("WP/tool");
  const struct {
    const char* directory;
    std::string command;
    Argv argv;
  } cases[] = {
      {"C:\\etc", "ls -l /etc", {bin.PathOf("ls"), "-l", "/etc"}},
      {"C:\\etc", "hostname", {bin.PathOf("hostname")}},
      {"C:\\WP", "ls", {"/bin/sh", dir.PathOf("WP/ls.sh")}},
      {"C:\\WP", "TOOL x", {dir.PathOf("WP/tool"), "x"}},
      {"C:\\etc", bin.PathOf("tool") + " a", {bin.PathOf("tool"), "a"}},
  };
  for (const auto& c : cases) {
    ChangeDirectory(c.directory);
    // Children add up over the cases, so each case compares with the count taken just before it.
    const size_t before = machine.Children().size();
    const CommandOutcome outcome = RunCommandIn(c.directory, c.command);
    EXPECT_EQ(outcome.result, CommandResult::Ran) << c.command;
    ASSERT_EQ(machine.Children().size(), before + 1) << c.command;
    EXPECT_EQ(machine.Children().back().request.argv, c.argv) << c.command;
    EXPECT_EQ(machine.Children().back().request.workingDirectory, HostWorkingDirectory()) << c.command;
  }
  // A word with a backslash or slash is a path: never looked for on the search path.
  EXPECT_EQ(RunCommandIn("C:\\etc", "sub\\ls").result, CommandResult::NotFound);
  EXPECT_EQ(RunCommandIn("C:\\etc", "sub/ls").result, CommandResult::NotFound);
}

TEST(SearchPathTest, FindsTheFirstExecutableFileOfThatNameOnly) {
  TempDir first;
  TempDir second;
  // The first directory holds both names in forms that cannot be run: prog lacks the execute bit
  // and dir is a directory. The search has to go on to the second directory for each.
  first.Write("prog", "not executable\n");
  first.MakeDirectory("dir");
  second.Write("prog", "#!/bin/sh\n");
  chmod(second.PathOf("prog").c_str(), 0755);
  second.Write("dir", "#!/bin/sh\n");
  chmod(second.PathOf("dir").c_str(), 0755);
  const std::string path = first.Path() + ":" + second.Path();
  EXPECT_EQ(FindOnSearchPath("prog", path), second.PathOf("prog"));
  EXPECT_EQ(FindOnSearchPath("dir", path), second.PathOf("dir"));
  EXPECT_EQ(FindOnSearchPath("PROG", path), "") << "host names keep their case";
  EXPECT_EQ(FindOnSearchPath("none", path), "");
  EXPECT_EQ(FindOnSearchPath("prog", ""), "");
  EXPECT_EQ(FindOnSearchPath("x/prog", second.Path() + "/.."), "");
}

TEST_F(CommandProcessorTest, SlashEChoosesComSpecThenShellThenTheLoginShell) {
  // Neither COMSPEC nor SHELL is set at this point, so the login shell is the one left. The
  // trailing blanks yield no argument.
  RunProgram(ComSpec(), " /E  ");
  const passwd* user = getpwuid(getuid());
  // The same fallback is worked out here: /bin/sh when the user has no password entry or an empty
  // shell field.
  std::string login = user != nullptr && user->pw_shell != nullptr && *user->pw_shell ? user->pw_shell : "/bin/sh";
  EXPECT_EQ(OnlyChild().argv, (Argv{login}));
  EXPECT_EQ(OnlyChild().workingDirectory, dir.PathOf("WP"));

  machine.SetEnvironment("SHELL", "/bin/zsh");
  RunProgram(ComSpec(), " /E  ");
  EXPECT_EQ(machine.Children().back().request.argv, (Argv{"/bin/zsh"}));

  // SHELL is still set to zsh here, so this shows that COMSPEC comes before it.
  machine.SetEnvironment("COMSPEC", "/usr/bin/fish");
  RunProgram("/usr/bin/fish", " /E  ");
  EXPECT_EQ(machine.Children().back().request.argv, (Argv{"/usr/bin/fish"}));
  EXPECT_TRUE(Console().teletype);
}

TEST_F(CommandProcessorTest, SetupIsFoundInTheCurrentDirectoryAsGivenOrWithoutItsExtension) {
  struct Case {
    const char* file;
    Argv argv;  // with the host path of the file in front
  };
  const std::vector<Case> cases = {
      {"WP/SETUPVLD.EXE", {"E"}},
      {"WP/setupvld", {"E"}},
  };
  for (const Case& c : cases) {
    // Each case gets a drive of its own, so the file of one case cannot satisfy the lookup of the
    // other.
    TempDir fresh;
    host::MapDrive('C', fresh.Path());
    fresh.Write(c.file, "#!/bin/sh\n");
    chmod(fresh.PathOf(c.file).c_str(), 0755);
    ChangeDirectory("C:\\WP");
    size_t before = machine.Children().size();
    RunProgram("SETUPVLD.EXE", "E");
    ASSERT_EQ(machine.Children().size(), before + 1) << c.file;
    Argv expected{fresh.PathOf(c.file)};
    expected.insert(expected.end(), c.argv.begin(), c.argv.end());
    EXPECT_EQ(machine.Children().back().request.argv, expected) << c.file;
    ChangeDirectory("C:\\");
    // The fresh directory is removed at the end of the iteration, so drive C must point back to
    // the fixture's directory before that.
    host::MapDrive('C', dir.Path());
  }
}

TEST_F(CommandProcessorTest, SetupAsAShellScriptRunsBySh) {
  // The .EXE ending gives way to .sh, and as the script has no execute bit, /bin/sh runs it.
  dir.Write("WP/SETUPVLD.sh", "exit 0\n");
  RunProgram("SETUPVLD.EXE", "F");
  EXPECT_EQ(OnlyChild().argv, (Argv{"/bin/sh", dir.PathOf("WP/SETUPVLD.sh"), "F"}));
}

TEST_F(CommandProcessorTest, SetupIsFoundBesideTheRunningProgramWhenNotInTheCurrentDirectory) {
  TempDir installed;
  installed.Write("setupvld", "#!/bin/sh\n");
  chmod(installed.PathOf("setupvld").c_str(), 0755);
  installed.Write("veldorin", "");
  machine.SetProgramDirectory(installed.Path());
  RunProgram("SETUPVLD.EXE", "E");
  EXPECT_EQ(OnlyChild().argv, (Argv{installed.PathOf("setupvld"), "E"}));
  // Only the program comes from the installed directory; it still runs in the menu's current
  // directory.
  EXPECT_EQ(OnlyChild().workingDirectory, dir.PathOf("WP"));
}

TEST_F(CommandProcessorTest, AProgramFoundNowhereRunsNothingAndSaysNothing) {
  // The program directory and the current directory are both WP here, and neither lookup finds a
  // setup program in it.
  machine.SetProgramDirectory(dir.PathOf("WP"));
  RunProgram("SETUPVLD.EXE", "E");
  EXPECT_TRUE(machine.Children().empty());
  // Unlike a failed /C command, a program that is not found leaves teletype output off.
  EXPECT_FALSE(Console().teletype);
  EXPECT_EQ(ScreenText(), std::string(24, '\n'));  // a blank screen
  // A name with a directory is not looked for beside the running program.
  TempDir installed;
  installed.Write("setupvld", "");
  machine.SetProgramDirectory(installed.Path());
  RunProgram("C:\\SETUPVLD.EXE", "E");
  EXPECT_TRUE(machine.Children().empty());
}

TEST_F(CommandProcessorTest, ThePathIsCutTo79CharactersAndTheTailTo126) {
  dir.Write("WP/GO.sh", "");
  const std::string tail = " /C C:\\WP\\GO " + std::string(200, 'x');
  RunProgram(ComSpec(), tail);
  ASSERT_EQ(OnlyChild().argv.size(), 3u);
  // The prefix is 13 characters long, so 113 of the 200 x's fit within 126.
  EXPECT_EQ(OnlyChild().argv[2], std::string(126 - std::string(" /C C:\\WP\\GO ").size(), 'x'));

  // The name is 14 characters plus 100 Z's; the cut to 79 still leaves 65 Z's after COMMAND.COM.
  const std::string longName = "C:\\COMMAND.COM" + std::string(100, 'Z');
  // Cut to 79 characters the name is no longer the command processor's, and names nothing.
  RunProgram(longName, " /C C:\\WP\\GO");
  // The one child counted is from the first run above.
  EXPECT_EQ(machine.Children().size(), 1u);
}

TEST(CommandLineTest, FirstParameterIsTheFirstWordOfTheCommandTail) {
  SetCommandLine({"e"});
  EXPECT_EQ(FirstParameter(), "e");
  SetCommandLine({"F", "extra"});
  EXPECT_EQ(FirstParameter(), "F");
  // Blanks around a word are dropped, so an argument made only of blanks, as in the last case,
  // gives "".
  SetCommandLine({"  ?  "});
  EXPECT_EQ(FirstParameter(), "?");
  SetCommandLine({});
  EXPECT_EQ(FirstParameter(), "");
  SetCommandLine({"", "   "});
  EXPECT_EQ(FirstParameter(), "");
}

}  // namespace
