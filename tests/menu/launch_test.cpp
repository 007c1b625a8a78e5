// Launching an entry: what runs, where, the return prompt, and the way back to the menu.
#include <gtest/gtest.h>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"

namespace {

class LaunchTest : public MenuTest {
 protected:
  LaunchTest() {
    // The menu lives in C:\menu; the entries' programs elsewhere on the drive.
    home = "menu/";
    directory.MakeDirectory("menu");
    WriteConfig();
    directory.MakeDirectory("WP");
    directory.Write("WP/WP.sh", "echo hello\n");
    WriteEntries({{'A', "Word processor", "C", "\\WP", "WP"}, {'R', "From the root", "C", "", "WP"}});
    host::StartAtHostDirectory(directory.PathOf("menu"));
  }

  void WriteEntries(std::initializer_list<Entry> entries) { directory.Write("menu/ARRAY.VLD", ArrayFile(entries)); }
};

TEST_F(LaunchTest, RunsTheProgramInItsDirectoryAndComesBack) {
  std::string directoryWhileRunning;
  std::string screenWhileRunning;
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
  EXPECT_EQ(child.argv[1], directory.PathOf("WP/WP.sh"));
  EXPECT_EQ(child.workingDirectory, directory.PathOf("WP"));
  EXPECT_EQ(directoryWhileRunning, "C:\\WP");
  EXPECT_EQ(screenWhileRunning, std::string(24, '\n')) << "a cleared light grey screen";
  // The return prompt, yellow on black, under what the program left.
  EXPECT_NE(machine.TeletypeText().find("\r\nPress any key to return to VELDORIN..."), std::string::npos);
  EXPECT_EQ(machine.Bells(), 1);
}

TEST_F(LaunchTest, AKeyAtThePromptBringsTheMainScreenBackExactly) {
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
    EXPECT_TRUE(CellsHaveAttribute(3, 1, 38, 14));
  }
  InstallMachine(&machine);
}

TEST_F(LaunchTest, ABlankSlotDoesNothing) {
  machine.Type("b").Type("z");
  RunMenu();
  EXPECT_EQ(machine.Children().size(), 0u);
}

TEST_F(LaunchTest, AnExtendedKeyAtThePromptIsHalfTaken) {
  // F7 to F10 give second codes 65 to 68: A to D. F7 ends the prompt, and its 'A' launches A.
  machine.Type("a").Press("F7").Type(" ");
  RunMenu();
  EXPECT_EQ(machine.Children().size(), 2u);
  // F1 at the prompt: its second code 59 is ';', which is no choice.
  FakeMachine second;
  UseMachine(second);
  second.Type("a").Press("F1");
  Run([] { RunMenuProgram(); });
  EXPECT_EQ(second.Children().size(), 1u);
  InstallMachine(&machine);
}

}  // namespace
