// Launching entries in a real terminal: the program's output on the cleared screen, the
// yellow return prompt under it, the main screen back exactly, the menu's own directory kept,
// a directory or drive that is not there reported instead of run, and Ctrl-C while a program
// runs reaching that program and not the menu.
#include <gtest/gtest.h>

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
    if (!ProgramBuilt(kVeldorin)) GTEST_SKIP() << "veldorin is not built in this tree yet";
    std::filesystem::create_directory(directory.Path() / "work");
    // The last line has no line end, so the prompt belongs on the very next row.
    directory.Write("work/showdir.sh", "pwd\nprintf 'Done in the work directory'\n");
    // Announces itself only once the shell has become the sleep: a Ctrl-C that came while
    // the shell itself still ran would be held by it until the sleep ended.
    directory.Write("work/sleeper.sh",
                    "( while [ \"$(cat /proc/$$/comm)\" != sleep ]; do sleep 0.01; done\n"
                    "  printf 'child started\\n' ) &\n"
                    "exec sleep 60\n");
    directory.Write("VELDORIN.VLD", DefaultConfigFile());
    directory.Write("ARRAY.VLD",
                    ArrayFile({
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
    options.setEnvironment["VELDORIN_DRIVE_D"] = directory.Path().string();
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

  ScratchDirectory directory;
};

TEST_F(Launch, ShowsTheOutputThenTheYellowPromptAndBringsTheMainScreenBackExactly) {
  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  ASSERT_EQ(session->Text(7, 10, 18), "Show where it runs") << session->ScreenText();
  const ScreenLook before = LookBesidesClock(*session);
  const int bellsBefore = session->Bells();

  std::optional<Position> prompt = LaunchAndWaitForPrompt(*session, 'a');
  ASSERT_TRUE(prompt.has_value()) << session->ScreenText();
  const std::string work = (directory.Path() / "work").string();
  EXPECT_EQ(session->Text(1, 1, CellsOf(work) + 1), work + " ") << session->ScreenText();
  EXPECT_EQ(session->Text(2, 1, 27), "Done in the work directory ") << session->ScreenText();
  EXPECT_EQ(*prompt, (Position{3, 1})) << session->ScreenText();
  for (int column = 1; column <= CellsOf(kReturnPrompt); ++column) {
    Cell cell = session->CellAt(3, column);
    EXPECT_EQ(cell.foreground, IndexedCga(14)) << "column " << column;
    EXPECT_EQ(cell.background, IndexedCga(0)) << "column " << column;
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
  EXPECT_TRUE(session->WaitFor([&] { return session->Cursor() == Position{21, 29}; }))
      << session->Cursor();
  EXPECT_TRUE(session->Running());
}

TEST_F(Launch, TheMenuKeepsItsOwnDirectoryWhileAnEntryRunsInItsOwn) {
  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  ASSERT_TRUE(LaunchAndWaitForPrompt(*session, 'A').has_value()) << session->ScreenText();
  const std::string work = (directory.Path() / "work").string();
  ASSERT_EQ(session->Text(1, 1, CellsOf(work) + 1), work + " ") << session->ScreenText();
  session->Send(" ");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();

  // Entry B names only drive D, so it runs wherever D's current directory is: the menu's
  // own directory, D:\, if the launch of A put it back.
  ASSERT_TRUE(LaunchAndWaitForPrompt(*session, 'B').has_value()) << session->ScreenText();
  const std::string root = directory.Path().string();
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
  EXPECT_EQ(session->Text(1, 1, CellsOf(unreachable.message) + 1), unreachable.message + " ")
      << session->ScreenText();
  EXPECT_GT(prompt->row, 1);
  EXPECT_EQ(prompt->column, 1);
  EXPECT_EQ(session->CellAt(prompt->row, 1).foreground, IndexedCga(14));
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
    ::testing::Values(
        UnreachableCase{"MissingDirectory", "E", 'C', "Path not found - D:\\nowhere", kEnglishMenuPrompt,
                        kReturnPrompt},
        UnreachableCase{"UnmappedDrive", "E", 'D', "Invalid drive - Q:", kEnglishMenuPrompt, kReturnPrompt},
        UnreachableCase{"MissingDirectoryInFrench", "F", 'c', "Répertoire introuvable - D:\\nowhere",
                        "   Votre choix <A - Z> : ", "Pressez une clé pour retourner à VELDORIN..."},
        UnreachableCase{"UnmappedDriveInFrench", "F", 'd', "Lecteur invalide - Q:", "   Votre choix <A - Z> : ",
                        "Pressez une clé pour retourner à VELDORIN..."}),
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

}  // namespace
}  // namespace e2e
