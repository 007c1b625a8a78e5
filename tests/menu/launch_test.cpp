// Launching an entry: what runs, where, the return prompt, and the way back to the menu.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"

namespace {

// Fixture with the menu's files in one directory of a temporary drive and the entries' programs in
// others, so a test can tell whether something ran in the entry's directory or in the menu's.
// Tests script keys on a fake machine, run the menu until the keys run out, then read the recorded
// child requests and the screen.
class LaunchTest : public MenuTest {
 protected:
  // Later steps depend on `home`: it is a prefix that already ends in a slash, because file names
  // are simply appended to it.
  LaunchTest() {
    // The menu lives in C:\menu; the entries' programs elsewhere on the drive.
    home = "menu/";
    directory.MakeDirectory("menu");
    WriteConfig();
    directory.MakeDirectory("WP");
    directory.Write("WP/WP.sh", "echo hello\n");
    // Both entries name the program WP, but R leaves the directory empty, so the two differ only
    // in where the program is looked for and where it runs.
    WriteEntries({{'A', "Word processor", "C", "\\WP", "WP"}, {'R', "From the root", "C", "", "WP"}});
    host::StartAtHostDirectory(directory.PathOf("menu"));
  }

  // `home` is read at the time of the call, so a test that moves the menu must set it before
  // calling this.
  void WriteEntries(std::initializer_list<Entry> entries) { directory.Write(home + "ARRAY.VLD", ArrayFile(entries)); }

  static void MakeExecutable(const TempDir& where, const std::string& name, const std::string& text) {
    where.Write(name, text);
    // The execute bit matters to the outcome: without it, a file found under its bare name is
    // refused with "Access denied", as NOTES is in the table of program fields.
    chmod(where.PathOf(name).c_str(), 0755);
  }

  // Runs entry A on a fresh machine up to its return prompt.
  void LaunchOnFreshMachine(FakeMachine& fresh, char language = 'E') {
    // The fresh machine is still installed when this returns, so the caller can read its screen.
    // The caller must put the fixture's machine back before the test ends.
    UseMachine(fresh);
    WriteConfig(language);
    host::StartAtHostDirectory(directory.PathOf(home));
    fresh.Type("a").After(1000);
    // No key is scripted for the prompt, so running out of script shows that the menu is waiting
    // there. A failed ASSERT leaves only this helper, and the caller's own checks still run.
    ASSERT_TRUE(Run([] { RunMenuProgram(); }).scriptEnded) << "the menu waits at the return prompt";
  }
};

using Argv = std::vector<std::string>;

TEST_F(LaunchTest, RunsTheProgramInItsDirectoryAndComesBack) {
  std::string directoryWhileRunning;
  std::string screenWhileRunning;
  // The callback stands in for the running program, the one moment at which the directory and
  // screen it would see can be captured. Its result is the program's exit status.
  machine.OnChild([&](const ChildRequest&) {
    directoryWhileRunning = CurrentDirectory(0, 70);
    screenWhileRunning = ScreenText();
    return 0;
  });
  machine.Type("a").After(1000);  // no key at the return prompt yet
  const RunOutcome waiting = RunMenu();
  ASSERT_TRUE(waiting.scriptEnded);
  ASSERT_EQ(machine.Children().size(), 1u);
  const ChildRequest& child = machine.Children()[0].request;
  ASSERT_EQ(child.argv.size(), 2u);
  EXPECT_EQ(child.argv[0], "/bin/sh");
  // The field says only WP; the script found for it is WP.sh, which is handed to the shell by its
  // full host path instead of being run directly.
  EXPECT_EQ(child.argv[1], directory.PathOf("WP/WP.sh"));
  EXPECT_EQ(child.workingDirectory, directory.PathOf("WP"));
  EXPECT_EQ(directoryWhileRunning, "C:\\WP");
  // Twenty-four line breaks separate twenty-five empty rows, so the whole screen is blank.
  EXPECT_EQ(screenWhileRunning, std::string(24, '\n')) << "a cleared light grey screen";
  // The return prompt, yellow on black, under what the program left.
  EXPECT_NE(machine.TeletypeText().find("\r\nPress any key to return to VELDORIN..."), std::string::npos);
  EXPECT_EQ(machine.Bells(), 1);
}

TEST_F(LaunchTest, AKeyAtThePromptBringsTheMainScreenBackExactly) {
  // With no letter typed, this run launches nothing and leaves the untouched main screen as the
  // reference for the second run.
  machine.After(1000);
  RunMenu();
  const std::string before = ScreenText();
  const auto attributesBefore = Console().buffer;

  FakeMachine second;
  UseMachine(second);
  host::StartAtHostDirectory(directory.PathOf("menu"));
  second.Type("A").Type(" ").After(1000);  // upper case works the same
  Run([] { RunMenuProgram(); });
  EXPECT_EQ(second.Children().size(), 1u);
  EXPECT_EQ(ScreenText(), before);
  // The buffer comparison covers the colours too, which the text comparison above cannot see.
  EXPECT_EQ(Console().buffer, attributesBefore);
  EXPECT_EQ(CursorColumn(), 28);
  EXPECT_EQ(CursorRow(), 20);
  EXPECT_EQ(CurrentDirectory(0, 70), "C:\\menu") << "the menu's own directory is current again";
  InstallMachine(&machine);
}

TEST_F(LaunchTest, AnEmptyDirectoryRunsFromTheRootButInTheDrivesCurrentDirectory) {
  directory.Write("WP.sh", "echo root\n");
  machine.Type("r").Type(" ");
  RunMenu();
  ASSERT_EQ(machine.Children().size(), 1u);
  // The lookup and the working directory differ here: WP.sh is found in the root, yet it runs in
  // C:\menu, the current directory of drive C.
  EXPECT_EQ(machine.Children()[0].request.argv.back(), directory.PathOf("WP.sh"));
  EXPECT_EQ(machine.Children()[0].request.workingDirectory, directory.PathOf("menu"));
}

TEST_F(LaunchTest, AnotherDriveKeepsTheEntrysDirectory) {
  TempDir other;
  other.MakeDirectory("TOOLS");
  other.Write("TOOLS/T.sh", "echo t\n");
  host::MapDrive('D', other.Path());
  WriteEntries({{'D', "On drive D", "D", "\\TOOLS", "T"}});
  machine.Type("d").Type(" ");
  RunMenu();
  ASSERT_EQ(machine.Children().size(), 1u);
  EXPECT_EQ(machine.Children()[0].request.workingDirectory, other.PathOf("TOOLS"));
  EXPECT_EQ(CurrentDirectory(0, 70), "C:\\menu");
  // Each drive has its own current directory, as in DOS: the menu returns to C:\menu, while drive
  // D stays where the entry put it. Drive number 0 means the current drive and 4 means D.
  EXPECT_EQ(CurrentDirectory(4, 70), "D:\\TOOLS");
}

TEST_F(LaunchTest, AMissingDirectoryIsReportedAndNothingRuns) {
  const struct {
    Entry entry;
    const char* message;
  } cases[] = {
      {{'A', "Gone", "C", "\\NOWHERE", "X"}, "Path not found - C:\\NOWHERE"},
      {{'A', "No drive", "Q", "\\X", "X"}, "Invalid drive - Q:"},
  };
  // The cases fail at different points: the first has a valid drive but no such directory, the
  // second a drive letter that is not mapped. Either way no child is requested and the prompt
  // still appears.
  for (const auto& c : cases) {
    FakeMachine fresh;
    UseMachine(fresh);
    host::StartAtHostDirectory(directory.PathOf("menu"));
    WriteEntries({c.entry});
    fresh.Type("a").After(1000);
    const RunOutcome outcome = Run([] { RunMenuProgram(); });
    ASSERT_TRUE(outcome.scriptEnded) << c.message << ": the menu goes on";
    EXPECT_EQ(fresh.Children().size(), 0u);
    EXPECT_EQ(ScreenRow(1), c.message);
    EXPECT_EQ(ScreenRow(3), "Press any key to return to VELDORIN...");
    // The prompt is 38 characters long, so columns 1 to 38 of row 3 are checked for attribute 14,
    // yellow on black.
    EXPECT_TRUE(CellsHaveAttribute(3, 1, 38, 14));
  }
  InstallMachine(&machine);
}

TEST_F(LaunchTest, ABlankSlotDoesNothing) {
  // Only A and R are defined by the fixture, so both letters name empty slots.
  machine.Type("b").Type("z");
  RunMenu();
  EXPECT_EQ(machine.Children().size(), 0u);
}

TEST_F(LaunchTest, AnExtendedKeyAtThePromptIsTakenWhole) {
  // F7 to F10 have scan codes 65 to 68, the codes of A to D: F7 ends the prompt and no more.
  machine.Type("a").Press("F7").Type(" ");
  RunMenu();
  // A second child would mean that the scan code was left behind and read as the letter A on the
  // main screen.
  EXPECT_EQ(machine.Children().size(), 1u);
}

// What each kind of program field runs, with which arguments, and what the launch screen shows.
TEST_F(LaunchTest, ProgramFieldsAndWhatTheyRun) {
  TempDir bin;  // the search path
  // These are found only through PATH, which each case sets to this one directory, so the host's
  // own programs of the same name cannot be picked up.
  for (const char* name : {"ls", "listdir", "args"}) MakeExecutable(bin, name, "#!/bin/sh\n");
  directory.MakeDirectory("etc");
  directory.Write("etc/hostname", "myhost\n");
  MakeExecutable(directory, "WP/bashy", "#!/bin/bash\n[[ -n x ]]\n");
  MakeExecutable(directory, "WP/plain", "echo no hash-bang line\n");
  directory.Write("WP/NOTES", "not a program\n");
  directory.MakeDirectory("WP/TOOLS");
  // The name ls now exists both here and on the search path. The cases expect this script when the
  // entry's directory is \WP and the one on the path when it is \etc.
  directory.Write("WP/ls.sh", "echo the entry's own\n");
  const std::string prompt = "Press any key to return to VELDORIN...";
  const struct {
    const char* directory;
    // A std::string is needed because one case has a NUL inside the field. Its explicit count of
    // 12 (5 for "plain", 1 for the NUL, 6 for "rm -rf") keeps the part after the NUL, which a
    // plain literal would lose.
    std::string program;
    Argv argv;         // empty: nothing runs
    std::string line;  // row 1 of the launch screen
    char language = 'E';
  } cases[] = {
      {"\\etc", "ls", {bin.PathOf("ls")}, ""},
      {"\\etc", "ls -l /etc", {bin.PathOf("ls"), "-l", "/etc"}, ""},
      {"\\etc", "/bin/ls -l", {"/bin/ls", "-l"}, ""},
      {"\\etc", "listdir C:\\tmp", {bin.PathOf("listdir"), "C:\\tmp"}, ""},
      {"\\etc", "args \"a b\" c \"\"", {bin.PathOf("args"), "a b", "c", ""}, ""},
      {"\\WP", "bashy", {directory.PathOf("WP/bashy")}, ""},
      {"\\WP", "plain", {directory.PathOf("WP/plain")}, ""},
      {"\\WP", "ls", {"/bin/sh", directory.PathOf("WP/ls.sh")}, ""},
      {"\\WP", "NOTES", {}, "Access denied - C:\\WP\\NOTES"},
      {"\\WP", "NOTES", {}, "Accès refusé - C:\\WP\\NOTES", 'F'},
      {"\\WP", "TOOLS", {}, "Access denied - C:\\WP\\TOOLS"},
      {"\\WP", "nothere", {}, "Bad command or file name"},
      {"\\WP", "nothere", {}, "Commande ou nom de fichier incorrect", 'F'},
      {"\\WP", "\"\"", {}, "Bad command or file name"},
      {"\\WP", std::string("plain\0rm -rf", 12), {}, "Not run: the program field holds a control character"},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.directory) + " " + c.program;
    FakeMachine fresh;
    fresh.SetEnvironment("PATH", bin.Path());
    home = "menu/";
    directory.Write(home + "ARRAY.VLD", ArrayFile({{'A', "Entry", "C", c.directory, c.program}}));
    LaunchOnFreshMachine(fresh, c.language);
    if (c.argv.empty()) {
      EXPECT_TRUE(fresh.Children().empty()) << label;
      EXPECT_EQ(ScreenRow(1), c.line) << label;
      // Nine characters are enough to tell the languages apart, and they stop before the accented
      // letter in the French prompt.
      EXPECT_EQ(ScreenRow(3).substr(0, 9), c.language == 'E' ? "Press any" : "Pressez u") << label;
    } else {
      ASSERT_EQ(fresh.Children().size(), 1u) << label;
      EXPECT_EQ(fresh.Children()[0].request.argv, c.argv) << label;
      // Dropping the leading backslash turns \WP into the host name WP. This works because the
      // directories in the table are one level deep.
      EXPECT_EQ(fresh.Children()[0].request.workingDirectory, directory.PathOf(std::string(c.directory).substr(1)))
          << label << ": the program always runs in the entry's directory";
      // The fake program prints nothing, so the prompt's leading line break puts it on row 2.
      // After a refusal the message takes row 1 and the prompt comes on row 3.
      EXPECT_EQ(ScreenRow(2), prompt) << label;
    }
  }
  // The last fresh machine is local to the loop and gone by now, so the fixture's own machine is
  // installed again before teardown.
  InstallMachine(&machine);
}

// A directory whose DOS path ("C:\" and the names) is `length` characters long.
std::string DirectoryOfLength(size_t length) {
  std::string relative;
  // Three characters are taken by "C:\", so `length` must be greater than 3: the subtraction is
  // unsigned and an empty last name would not do.
  size_t left = length - 3;
  // Each round uses 11 characters, a ten-letter name and its separator. Stopping at 11 or less
  // leaves 1 to 11 for the last name, never 0. For length 70, left goes 67, 56, 45, 34, 23, 12, 1:
  // six names and a final "z", which is 66 + 1 + 3 = 70.
  for (char name = 'a'; left > 11; ++name, left -= 11) relative += std::string(10, name) + "/";
  return relative + std::string(left, 'z');
}

TEST_F(LaunchTest, MenuDirectoriesOfAnyLengthAreReturnedTo) {
  // The lengths lie on both sides of 70, the size other tests pass to CurrentDirectory, with 120
  // well beyond it. The size check below confirms that the whole path was read back.
  for (const size_t length : {69u, 70u, 71u, 120u}) {
    const std::string relative = DirectoryOfLength(length);
    directory.MakeDirectory(relative);
    home = relative + "/";
    WriteEntries({{'A', "Word processor", "C", "\\WP", "WP"}});
    FakeMachine fresh;
    UseMachine(fresh);
    WriteConfig();
    host::StartAtHostDirectory(directory.PathOf(relative));
    const std::string menuDirectory = CurrentDirectory(0, kWholeDirectory);
    ASSERT_EQ(menuDirectory.size(), length);
    // The second launch can only happen if the first return left the menu working in its long
    // directory.
    fresh.Type("a").Type(" ").Type("a").Type(" ").After(1000);
    const RunOutcome outcome = Run([] { RunMenuProgram(); });
    ASSERT_TRUE(outcome.scriptEnded) << length << ": the menu goes on";
    EXPECT_EQ(fresh.Children().size(), 2u) << length;
    EXPECT_EQ(CurrentDirectory(0, kWholeDirectory), menuDirectory) << length;
    // Slot A's text is on row 7, and "Word processor" fills the 14 columns 10 to 23.
    EXPECT_EQ(ScreenCells(7, 10, 23), "Word processor") << length;
  }
  InstallMachine(&machine);
}

TEST_F(LaunchTest, AMenuDirectoryRemovedByTheProgramTakesTheMenuToItsParent) {
  directory.MakeDirectory("menu/sub");
  directory.Write("menu/sub/VELDORIN.VLD", directory.Read("menu/VELDORIN.VLD"));
  directory.Write("menu/sub/ARRAY.VLD", ArrayFile({{'A', "Tidy up", "C", "\\WP", "WP"}}));
  // The parent gets a different letter and text from the subdirectory, so the screen shows which
  // of the two entry files was read.
  WriteEntries({{'B', "In the parent", "C", "\\WP", "WP"}});
  host::StartAtHostDirectory(directory.PathOf("menu/sub"));
  machine.OnChild([&](const ChildRequest&) {
    // The files have to go first, because rmdir removes only an empty directory.
    for (const char* file : {"menu/sub/VELDORIN.VLD", "menu/sub/ARRAY.VLD"})
      std::remove(directory.PathOf(file).c_str());
    rmdir(directory.PathOf("menu/sub").c_str());
    return 0;
  });
  machine.Type("a").After(1000);
  ASSERT_TRUE(RunMenu().scriptEnded);
  EXPECT_EQ(ScreenRow(1), "Directory C:\\menu\\sub no longer exists - menu now in C:\\menu");
  EXPECT_EQ(ScreenRow(3), "Press any key to return to VELDORIN...");

  FakeMachine second;
  UseMachine(second);
  // The first run's program deleted the subdirectory's files, so they are written again. That run
  // stopped at the prompt to check the message; this one presses a key to check the main screen
  // that follows.
  directory.Write("menu/sub/VELDORIN.VLD", directory.Read("menu/VELDORIN.VLD"));
  directory.Write("menu/sub/ARRAY.VLD", ArrayFile({{'A', "Tidy up", "C", "\\WP", "WP"}}));
  host::StartAtHostDirectory(directory.PathOf("menu/sub"));
  second.OnChild([&](const ChildRequest&) {
    for (const char* file : {"menu/sub/VELDORIN.VLD", "menu/sub/ARRAY.VLD"})
      std::remove(directory.PathOf(file).c_str());
    rmdir(directory.PathOf("menu/sub").c_str());
    return 0;
  });
  second.Type("a").Type(" ").After(1000);
  ASSERT_TRUE(Run([] { RunMenuProgram(); }).scriptEnded);
  EXPECT_EQ(CurrentDirectory(0, 70), "C:\\menu");
  EXPECT_EQ(ScreenCells(8, 10, 22), "In the parent") << "the entries are read from there at once";
  // Slot A's row is blank over the seven columns that "Tidy up" would fill, so nothing of the
  // removed directory's entries remains.
  EXPECT_EQ(ScreenCells(7, 10, 16), "       ");
  InstallMachine(&machine);
}

TEST_F(LaunchTest, AProgramTheHostCannotStartIsNamedOnTheLaunchScreen) {
  // The file exists and is executable, so the lookup accepts it and the failure comes only when
  // the start is attempted.
  MakeExecutable(directory, "WP/broken", "#!/nonexistent/interpreter\n");
  const struct {
    int startError;  // what the host said when it tried
    char language;
    std::string line;
  } cases[] = {
      {ENOENT, 'E', "Cannot be started - C:\\WP\\broken"},
      {ENOENT, 'F', "Lancement impossible - C:\\WP\\broken"},
      {EACCES, 'E', "Access denied - C:\\WP\\broken"},  // a filesystem mounted noexec
  };
  for (const auto& c : cases) {
    FakeMachine fresh;
    // A negative result from the callback means the program never started and carries the negated
    // errno; results of zero or more are exit statuses.
    fresh.OnChild([&](const ChildRequest&) { return -c.startError; });
    directory.Write(home + "ARRAY.VLD", ArrayFile({{'A', "Entry", "C", "\\WP", "broken"}}));
    LaunchOnFreshMachine(fresh, c.language);
    // The request is recorded although the start failed, unlike a refusal made during the lookup,
    // which leaves no child at all.
    EXPECT_EQ(fresh.Children().size(), 1u) << c.line;
    EXPECT_EQ(ScreenRow(1), c.line);
    EXPECT_EQ(ScreenRow(3).substr(0, 9), c.language == 'E' ? "Press any" : "Pressez u") << c.line;
  }
  InstallMachine(&machine);
}

}  // namespace

namespace {

// How the program ended, one line above the return prompt in the prompt's colour, in the
// screen's language; nothing for a program that succeeded, and nothing at all when the
// settings leave the line out.
TEST_F(LaunchTest, ALineAboveThePromptSaysHowAProgramThatFailedEnded) {
  // When a signal is named, the line gives the signal and not the status, even though the status
  // is nonzero. The 130 follows the shell convention of 128 plus the signal number, 2 for SIGINT.
  struct Case {
    char language;
    int status;
    const char* signal;
    bool showExitStatus;
    const char* row2;  // the status line, or the prompt where there is none
  } cases[] = {
      {'E', 1, "", true, "The program ended with status 1."},
      {'F', 1, "", true, "Le programme s'est terminé avec le code 1."},
      {'E', 130, "SIGINT", true, "The program was ended by signal SIGINT."},
      {'F', 130, "SIGINT", true, "Le programme a été arrêté par le signal SIGINT."},
      {'E', 0, "", true, "Press any key to return to VELDORIN..."},
      {'F', 0, "", true, "Pressez une clé pour retourner à VELDORIN..."},
      {'E', 1, "", false, "Press any key to return to VELDORIN..."},
      {'E', 130, "SIGINT", false, "Press any key to return to VELDORIN..."},
  };
  MakeExecutable(directory, "WP/go", "#!/bin/sh\n");
  for (const Case& c : cases) {
    const std::string label = std::string(1, c.language) + " " + std::to_string(c.status) + " " + c.signal +
                              (c.showExitStatus ? "" : " (left out)");
    FakeMachine fresh;
    fresh.OnChild([&](const ChildRequest&) { return c.status; });
    fresh.SetChildEndingSignal(c.signal);
    // The menu runs from the drive's root here, so the prefix, the entries file and the start
    // directory must all change together.
    home = "";
    directory.Write("ARRAY.VLD", ArrayFile({{'A', "Entry", "C", "\\WP", "go"}}));
    UseMachine(fresh);
    menu.showExitStatus = c.showExitStatus;
    WriteConfig(c.language);
    host::StartAtHostDirectory(directory.Path());
    fresh.Type("a").After(1000);
    ASSERT_TRUE(Run([] { RunMenuProgram(); }).scriptEnded) << label;
    EXPECT_EQ(ScreenRow(2), c.row2) << label;
    EXPECT_EQ(CellAttribute(1, 2), 14) << label << ": in the prompt's colour";
    // The status lines begin with T or L and the prompts with P, so the first letter of the
    // expected row tells which one it is.
    const bool lineShown = c.row2[0] == 'T' || c.row2[0] == 'L';
    // A status line pushes the prompt down to row 3; without one the prompt is already on row 2
    // and row 3 must be empty.
    const std::string row3 = lineShown ? (c.language == 'E' ? "Press a" : "Pressez") : "";
    EXPECT_EQ(ScreenRow(3).substr(0, 7), row3) << label;
  }
  InstallMachine(&machine);
}

// "Bad command or file name" is the command processor's own message: no line follows it.
TEST_F(LaunchTest, NoLineFollowsTheCommandProcessorsOwnMessage) {
  WriteEntries({{'A', "Entry", "C", "\\WP", "nothere"}});
  machine.Type("a").After(1000);
  ASSERT_TRUE(RunMenu().scriptEnded);
  // The message stays on row 1 and the prompt on row 3, the same layout as the other refusals.
  EXPECT_EQ(ScreenRow(1), "Bad command or file name");
  EXPECT_EQ(ScreenRow(3), "Press any key to return to VELDORIN...");
}

}  // namespace
