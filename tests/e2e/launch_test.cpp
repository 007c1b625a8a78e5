// Launching entries in a real terminal: the program's output on the cleared screen, the
// yellow return prompt under it, the main screen back exactly, the menu's own directory kept,
// a directory or drive that is not there reported instead of run, and Ctrl-C while a program
// runs reaching that program and not the menu.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kReturnPrompt = "Press any key to return to VELDORIN...";
const std::string kEnglishMenuPrompt = "   Your choice <A - Z> : ";

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(directory.PathOf("work"));
    // The last line has no line end, so the prompt belongs on the very next row.
    directory.Write("work/showdir.sh", "pwd\nprintf 'Done in the work directory'\n");
    // Announces itself only once the shell has become the sleep: a Ctrl-C that came while
    // the shell itself still ran would be held by it until the sleep ended.
    directory.Write("work/sleeper.sh",
                    "( while [ \"$(cat /proc/$$/comm)\" != sleep ]; do sleep 0.01; done\n"
                    "  printf 'child started\\n' ) &\n"
                    "exec sleep 60\n");
    directory.Write("VELDORIN.VLD", DefaultConfigFile());
    directory.Write("ARRAY.VLD", ArrayFile({
                                     {'A', "Show where it runs", 'D', "\\work", "showdir"},
                                     // No directory: runs in drive D's current directory.
                                     {'B', "Where the menu is", 'D', "", "work\\showdir"},
                                     {'C', "Missing directory", 'D', "\\nowhere", "showdir"},
                                     {'D', "Drive not mapped", 'Q', "\\work", "showdir"},
                                     {'E', "Sleeps a minute", 'D', "\\work", "sleeper"},
                                 }));
  }

  // The menu in the scratch directory, which is also the root of drive D: D:\ is current.
  std::unique_ptr<TerminalSession> Start() {
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    options.setEnvironment["VELDORIN_DRIVE_D"] = directory.Path();
    auto session = std::make_unique<TerminalSession>(options);
    EXPECT_TRUE(session->Started()) << session->StartError();
    return session;
  }

  // The menu's entry of `letter` run, until its return prompt stands; where the prompt is.
  static std::optional<Position> LaunchAndWaitForPrompt(TerminalSession& session, char letter) {
    session.Send(std::string(1, letter));
    if (!session.WaitForText(kReturnPrompt)) return std::nullopt;
    session.WaitForQuiet();
    return session.Find(kReturnPrompt);
  }

  TempDir directory;
};

TEST_F(Launch, ShowsTheOutputThenTheYellowPromptAndBringsTheMainScreenBackExactly) {
  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  ASSERT_EQ(session->Text(7, 10, 18), "Show where it runs") << session->ScreenText();
  const ScreenLook before = LookBesidesClock(*session);
  const int bellsBefore = session->Bells();

  std::optional<Position> prompt = LaunchAndWaitForPrompt(*session, 'a');
  ASSERT_TRUE(prompt.has_value()) << session->ScreenText();
  const std::string work = directory.PathOf("work");
  EXPECT_EQ(session->Text(1, 1, CellsOf(work) + 1), work + " ") << session->ScreenText();
  EXPECT_EQ(session->Text(2, 1, 27), "Done in the work directory ") << session->ScreenText();
  EXPECT_EQ(*prompt, (Position{3, 1})) << session->ScreenText();
  for (int column = 1; column <= CellsOf(kReturnPrompt); ++column) {
    Cell cell = session->CellAt(3, column);
    EXPECT_EQ(cell.foreground, PcColour(14)) << "column " << column;
    EXPECT_EQ(cell.background, PcColour(0)) << "column " << column;
  }
  // The launch screen was cleared: nothing of the menu is left below the prompt.
  for (int row = 4; row <= 25; ++row) {
    EXPECT_EQ(session->RowText(row), std::string(80, ' ')) << "row " << row << "\n" << session->ScreenText();
  }
  EXPECT_GT(session->Bells(), bellsBefore) << "the prompt beeps";
  EXPECT_FALSE(session->AlternateScreen());

  session->Send(" ");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  const ScreenLook after = LookBesidesClock(*session);
  EXPECT_EQ(after.text, before.text);
  EXPECT_EQ(after.colours, before.colours);
  EXPECT_TRUE(session->WaitFor([&] { return session->Cursor() == Position{21, 29}; })) << session->Cursor();
  EXPECT_TRUE(session->Running());
}

TEST_F(Launch, TheMenuKeepsItsOwnDirectoryWhileAnEntryRunsInItsOwn) {
  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  ASSERT_TRUE(LaunchAndWaitForPrompt(*session, 'A').has_value()) << session->ScreenText();
  const std::string work = directory.PathOf("work");
  ASSERT_EQ(session->Text(1, 1, CellsOf(work) + 1), work + " ") << session->ScreenText();
  session->Send(" ");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();

  // Entry B names only drive D, so it runs wherever D's current directory is: the menu's
  // own directory, D:\, if the launch of A put it back.
  ASSERT_TRUE(LaunchAndWaitForPrompt(*session, 'B').has_value()) << session->ScreenText();
  const std::string root = directory.Path();
  EXPECT_EQ(session->Text(1, 1, CellsOf(root) + 1), root + " ") << session->ScreenText();
  EXPECT_EQ(session->Text(2, 1, 26), "Done in the work directory") << session->ScreenText();
  session->Send(" ");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  // The menu still finds its own files in its directory: the help window reads HELP.VLD.
  directory.Write("HELP.VLD", "The menu's own help file\r\n");
  session->PressFunction(1);
  EXPECT_TRUE(session->WaitForTextAt(9, 12, "The menu's own help file")) << session->ScreenText();
}

struct UnreachableCase {
  const char* name;
  const char* language;  // the first line of VELDORIN.VLD
  char letter;
  std::string message;
  std::string menuPrompt;
  std::string returnPrompt;
};

void PrintTo(const UnreachableCase& unreachable, std::ostream* out) { *out << unreachable.name; }

class LaunchUnreachable : public Launch, public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(LaunchUnreachable, ReportsTheProblemRunsNothingAndReturnsToTheMenu) {
  const UnreachableCase& unreachable = GetParam();
  directory.Write("VELDORIN.VLD", ConfigFile({unreachable.language, "113", "27", "MAIN MENU", "", "0,"}));
  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session, unreachable.menuPrompt)) << session->ScreenText();
  const ScreenLook before = LookBesidesClock(*session);

  session->Send(std::string(1, unreachable.letter));
  ASSERT_TRUE(session->WaitForText(unreachable.returnPrompt)) << session->ScreenText();
  session->WaitForQuiet();
  std::optional<Position> prompt = session->Find(unreachable.returnPrompt);
  ASSERT_TRUE(prompt.has_value()) << session->ScreenText();
  EXPECT_EQ(session->Text(1, 1, CellsOf(unreachable.message) + 1), unreachable.message + " ") << session->ScreenText();
  EXPECT_GT(prompt->row, 1);
  EXPECT_EQ(prompt->column, 1);
  EXPECT_EQ(session->CellAt(prompt->row, 1).foreground, PcColour(14));
  EXPECT_FALSE(session->Find("Done in the work directory").has_value()) << session->ScreenText();
  EXPECT_TRUE(session->Running());

  session->Send(" ");
  ASSERT_TRUE(WaitForMainScreen(*session, unreachable.menuPrompt)) << session->ScreenText();
  const ScreenLook after = LookBesidesClock(*session);
  EXPECT_EQ(after.text, before.text);
  EXPECT_EQ(after.colours, before.colours);
  // The menu goes on as before: F10 ends it normally.
  session->PressFunction(10);
  std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << session->ScreenText();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LaunchUnreachable,
    ::testing::Values(UnreachableCase{"MissingDirectory", "E", 'C', "Path not found - D:\\nowhere", kEnglishMenuPrompt,
                                      kReturnPrompt},
                      UnreachableCase{"UnmappedDrive", "E", 'D', "Invalid drive - Q:", kEnglishMenuPrompt,
                                      kReturnPrompt},
                      UnreachableCase{"MissingDirectoryInFrench", "F", 'c', "Chemin d'accès introuvable - D:\\nowhere",
                                      "   Votre choix <A - Z> : ", "Pressez une clé pour retourner à VELDORIN..."},
                      UnreachableCase{"UnmappedDriveInFrench", "F", 'd', "Lecteur non valide - Q:",
                                      "   Votre choix <A - Z> : ", "Pressez une clé pour retourner à VELDORIN..."}),
    [](const ::testing::TestParamInfo<UnreachableCase>& param) { return std::string(param.param.name); });

TEST_F(Launch, CtrlCWhileTheProgramRunsEndsTheProgramAndNotTheMenu) {
  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  const ScreenLook before = LookBesidesClock(*session);
  session->Send("E");
  ASSERT_TRUE(session->WaitForTextAt(1, 1, "child started")) << session->ScreenText();
  session->PressCtrl('c');
  // The program sleeps a minute, far past the wait: the prompt comes only if Ctrl-C ended it.
  ASSERT_TRUE(session->WaitForText(kReturnPrompt)) << session->ScreenText();
  session->WaitForQuiet();
  EXPECT_TRUE(session->Running());

  session->Send(" ");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  EXPECT_EQ(LookBesidesClock(*session).text, before.text);
  session->PressFunction(10);
  std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << session->ScreenText();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

// --- What a program field runs ---------------------------------------------------------------

struct ProgramFieldCase {
  const char* name;
  char drive;
  std::string directory;
  std::string program;
  std::string shown;  // on the launch screen, from column 1 of some row above the prompt
};

void PrintTo(const ProgramFieldCase& field, std::ostream* out) { *out << field.name; }

class LaunchProgramField : public Launch, public ::testing::WithParamInterface<ProgramFieldCase> {
 protected:
  void Executable(const std::string& name, const std::string& text) {
    directory.Write(name, text);
    chmod(directory.PathOf(name).c_str(), 0755);
  }
};

TEST_P(LaunchProgramField, RunsWhatTheFieldNamesWithItsArguments) {
  const ProgramFieldCase& field = GetParam();
  directory.Write("work/args.sh", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
  directory.Write("work/listdir.sh", "printf 'listing %s' \"$1\"\n");
  Executable("work/bashy", "#!/bin/bash\n[[ -n x ]] && printf 'bash ran'\n");
  Executable("work/plain", "printf 'plain ran'\n");
  directory.Write("work/notes", "not a program\n");
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "The entry", field.drive, field.directory, field.program}}));
  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  std::optional<Position> prompt = LaunchAndWaitForPrompt(*session, 'a');
  ASSERT_TRUE(prompt.has_value()) << session->ScreenText();
  std::optional<Position> shown = session->Find(field.shown);
  ASSERT_TRUE(shown.has_value()) << session->ScreenText();
  EXPECT_LT(shown->row, prompt->row) << session->ScreenText();
  EXPECT_EQ(session->Find("Bad command").has_value(), field.shown == "Bad command or file name")
      << session->ScreenText();
  session->Send(" ");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  EXPECT_TRUE(session->Running());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LaunchProgramField,
    ::testing::Values(
        // A program of the search path, run in the entry's directory: ls lists /etc.
        ProgramFieldCase{"LsInEtc", 'C', "\\etc", "ls -a", "passwd"},
        ProgramFieldCase{"AbsoluteHostPath", 'D', "\\work", "/bin/echo host path", "host path"},
        ProgramFieldCase{"BackslashInAnArgument", 'D', "\\work", "listdir C:\\tmp", "listing C:\\tmp"},
        ProgramFieldCase{"QuotedArguments", 'D', "\\work", "args \"a b\" c \"\"", "[a b][c][]"},
        ProgramFieldCase{"HashBangBash", 'D', "\\work", "bashy", "bash ran"},
        ProgramFieldCase{"NoHashBangLine", 'D', "\\work", "plain", "plain ran"},
        ProgramFieldCase{"NotExecutable", 'D', "\\work", "notes", "Access denied - D:\\work\\notes"},
        ProgramFieldCase{"ADirectory", 'D', "", "work", "Access denied - D:\\work"},
        ProgramFieldCase{"Missing", 'D', "\\work", "nothere", "Bad command or file name"}),
    [](const ::testing::TestParamInfo<ProgramFieldCase>& param) { return std::string(param.param.name); });

TEST_F(Launch, AMenuDirectoryRemovedByTheProgramIsLeftForItsParent) {
  std::filesystem::create_directory(directory.PathOf("sub"));
  directory.Write("sub/VELDORIN.VLD", DefaultConfigFile());
  directory.Write("sub/ARRAY.VLD", ArrayFile({{'A', "Remove my menu", 'D', "\\work", "tidy"}}));
  directory.Write("work/tidy.sh", "rm -r ../sub && printf 'removed'\n");
  SessionOptions options = ProgramOptions(directory, kVeldorin);
  options.workingDirectory = directory.PathOf("sub");
  options.setEnvironment["VELDORIN_DRIVE_D"] = directory.Path();
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
  std::optional<Position> prompt = LaunchAndWaitForPrompt(session, 'a');
  ASSERT_TRUE(prompt.has_value()) << session.ScreenText();
  EXPECT_TRUE(session.Find("Directory D:\\sub no longer exists - menu now in D:\\").has_value())
      << session.ScreenText();
  session.Send(" ");
  // The parent's own files: the entries of ARRAY.VLD in the scratch directory.
  ASSERT_TRUE(session.WaitForTextAt(7, 10, "Show where it runs")) << session.ScreenText();
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
  session.PressFunction(10);
  std::optional<ExitStatus> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value()) << session.ScreenText();
  EXPECT_EQ(status->code, 0);
}

// --- Starting in a directory that no drive holds -------------------------------------------------

TEST_F(Launch, StartingOnNoDriveSaysSoAndEndsWithTwoTouchingNothing) {
  std::filesystem::create_directory(directory.PathOf("elsewhere"));
  SessionOptions options = ProgramOptions(directory, kVeldorin);
  options.setEnvironment["VELDORIN_DRIVE_C"] = directory.PathOf("elsewhere");
  options.workingDirectory = directory.PathOf("work");
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  std::optional<ExitStatus> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value()) << session.ScreenText();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 2);
  const std::string work = directory.PathOf("work");
  EXPECT_TRUE(session.Find("veldorin: the working directory " + work).has_value()) << session.ScreenText();
  EXPECT_TRUE(session.Find("VELDORIN_DRIVE_C").has_value()) << session.ScreenText();
  EXPECT_TRUE(std::filesystem::is_empty(directory.PathOf("elsewhere"))) << "nothing read or written there";
}

TEST_F(Launch, ALoginShellOnNoDriveSaysSoAndRunsWithCAtTheRoot) {
  std::filesystem::create_directory(directory.PathOf("elsewhere"));
  std::filesystem::create_directory(directory.PathOf("home"));
  directory.Write("home/VELDORIN.VLD", DefaultConfigFile());
  // A login shell's argv[0] is its name with a "-" in front (started from the scratch
  // directory, where the name is); it starts in the home directory.
  std::filesystem::create_symlink(kVeldorin, directory.PathOf("-veldorin"));
  SessionOptions options = ProgramOptions(directory, kVeldorin);
  options.argv[0] = "-veldorin";
  options.setEnvironment["VELDORIN_DRIVE_C"] = directory.PathOf("elsewhere");
  options.setEnvironment["HOME"] = directory.PathOf("home");
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
  // The menu of the home directory, on C: mapped to / for the session.
  session.PressFunction(5);
  ASSERT_TRUE(session.WaitForTextAt(19, 12, " Your choice <1 - 8> : ") && session.WaitForQuiet())
      << session.ScreenText();
  session.Send("7");
  ASSERT_TRUE(session.WaitForText("Type EXIT to return to VELDORIN...")) << session.ScreenText();
  session.Send("pwd > where; exit\r");
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
  EXPECT_EQ(directory.Read("home/where"), std::filesystem::canonical(directory.PathOf("home")).string() + "\n");
  session.PressFunction(10);
  std::optional<ExitStatus> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value()) << session.ScreenText();
  EXPECT_EQ(status->code, 0);
  EXPECT_TRUE(std::filesystem::is_empty(directory.PathOf("elsewhere")));
}

}  // namespace
}  // namespace e2e
