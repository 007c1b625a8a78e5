// The menu program on a directory that others share: it shows at once what another program
// saved there, a lock held on purpose never keeps SIGTERM from ending it, and a FIFO or a
// terminal in a file's place neither hangs it nor steals its keys.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const ArrayEntry kCalc{'A', "Calc", 'C', "\\CALC", "CALC"};
const ArrayEntry kGames{'G', "Games", 'C', "\\GAMES", "PLAY"};

class SharedFiles : public ::testing::Test {
 protected:
  void SetUp() override { directory.Write("VELDORIN.VLD", DefaultConfigFile()); }

  std::unique_ptr<TerminalSession> StartMenu() {
    auto session = std::make_unique<TerminalSession>(ProgramOptions(directory, kVeldorin));
    EXPECT_TRUE(session->Started()) << session->StartError();
    EXPECT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
    return session;
  }

  // Puts a new ARRAY.VLD in place as another menu does: written aside, then renamed.
  void SaveAsAnotherProgram(const std::string& bytes) {
    directory.Write("other.tmp", bytes);
    ASSERT_EQ(rename(directory.PathOf("other.tmp").c_str(), directory.PathOf("ARRAY.VLD").c_str()), 0);
  }

  TempDir directory;
};

TEST_F(SharedFiles, TheMainScreenShowsAnEntryThatAnotherProgramSaved) {
  directory.Write("ARRAY.VLD", ArrayFile({kCalc}));
  auto session = StartMenu();
  SaveAsAnotherProgram(ArrayFile({kCalc, kGames}));
  EXPECT_TRUE(session->WaitForText("Games", 5s)) << session->ScreenText();
  // Written in place, as an editor may do it.
  directory.Write("ARRAY.VLD", ArrayFile({kGames}));
  EXPECT_TRUE(session->WaitFor([&] { return session->ScreenText().find("Calc") == std::string::npos; }, 5s))
      << session->ScreenText();
  directory.Write("VELDORIN.VLD", ConfigFile({"E", "113", "27", "SECOND FLOOR", "", "0,"}));
  EXPECT_TRUE(session->WaitForText("SECOND FLOOR", 5s)) << session->ScreenText();
  session->Send(keys::kF10);
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);
}

class SignalInLockWait : public SharedFiles, public ::testing::WithParamInterface<int> {};

TEST_P(SignalInLockWait, EndsTheProgramWhileASaveWaitsForALockHeldOnPurpose) {
  const int signalNumber = GetParam();
  directory.Write("ARRAY.VLD", ArrayFile({kCalc, kGames}));
  const std::string before = directory.Read("ARRAY.VLD");
  auto session = StartMenu();
  // A reader of the directory holds its lock, as `flock -s DIR sleep 8` does.
  const int holder = open(directory.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_SH), 0);
  session->Send(keys::kF3);
  ASSERT_TRUE(session->WaitForText("Delete which item?")) << session->ScreenText();
  session->Send("a");
  ASSERT_TRUE(session->WaitForText("Another program is saving the menu")) << session->ScreenText();
  ASSERT_EQ(kill(session->Pid(), signalNumber), 0);
  const std::optional<ExitStatus> status = session->WaitForExit();
  close(holder);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(status->code, 128 + signalNumber) << "ended by the signal, not after the wait";
  EXPECT_TRUE(session->LineSettingsCooked());
  EXPECT_EQ(directory.Read("ARRAY.VLD"), before) << "the save never went ahead";
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, SignalInLockWait, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(param.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

TEST_F(SharedFiles, AFifoOrATerminalInAFilesPlaceNeitherHangsTheMenuNorTakesItsKeys) {
  ASSERT_EQ(mkfifo(directory.PathOf("ARRAY.VLD").c_str(), 0666), 0);
  ASSERT_EQ(symlink("/dev/tty", directory.PathOf("HELP.VLD").c_str()), 0);
  auto session = StartMenu();
  session->Send(keys::kF1);
  EXPECT_TRUE(session->WaitForText("File does not exist")) << session->ScreenText();
  session->Send("x");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  session->Send(keys::kF10);
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "F10 did not end the program";
  EXPECT_EQ(status->code, 0);
  struct stat fifo {};
  ASSERT_EQ(lstat(directory.PathOf("ARRAY.VLD").c_str(), &fifo), 0);
  EXPECT_TRUE(S_ISFIFO(fifo.st_mode)) << "nothing replaced it";
}

}  // namespace
}  // namespace e2e
