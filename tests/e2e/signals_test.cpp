// Signals in the middle of a dialogue: SIGTERM and SIGHUP give the terminal back as it was,
// leave no temporary file and end with 128 + the signal, also while a save waits for a lock;
// every other signal that ends a process gives the line settings back and ends by it; a stop
// and a continue repaint the screen that another program wrote over; a resize repaints and
// keeps what was being typed.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kPrompt = "   Your choice <A - Z> : ";

std::string ItemFile() {
  std::string bytes;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const bool defined = letter == 'A';
    bytes += std::string(1, letter) + "\r\n" + (defined ? "Word processor" : " ") + "\r\n" + (defined ? "C" : " ") +
             "\r\n" + (defined ? "" : " ") + "\r\n" + (defined ? "WP" : " ") + "\r\n";
  }
  return bytes;
}

int TemporariesIn(const std::filesystem::path& directory) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    count += entry.path().filename().string().rfind(".vldtmp.", 0) == 0 ? 1 : 0;
  }
  return count;
}

// One dialogue of one program, and the text that shows it is open.
struct Dialogue {
  const char* name;
  bool setup;             // the setup program, else the menu program
  std::string keys;       // what opens it from the program's first screen
  std::string shownText;  // a text of the open dialogue
};

void PrintTo(const Dialogue& dialogue, std::ostream* out) { *out << dialogue.name; }

class Signals : public ::testing::Test {
 protected:
  void SetUp() override {
    directory.Write("VELDORIN.VLD", DefaultConfigFile());
    directory.Write("ARRAY.VLD", ItemFile());
    directory.Write("HELP.VLD", "Help for the menu\r\n");
  }

  std::unique_ptr<TerminalSession> Start(bool setup) {
    auto session = std::make_unique<TerminalSession>(setup ? ProgramOptions(directory, kSetupvld, {"e"})
                                                           : ProgramOptions(directory, kVeldorin));
    EXPECT_TRUE(session->Started()) << session->StartError();
    const bool ready = setup ? session->WaitForText("Your choice <1 - 4>") : session->WaitForTextAt(21, 3, kPrompt);
    EXPECT_TRUE(ready && session->WaitForQuiet()) << session->ScreenText();
    return session;
  }

  std::unique_ptr<TerminalSession> OpenDialogue(const Dialogue& dialogue) {
    auto session = Start(dialogue.setup);
    session->Send(dialogue.keys);
    EXPECT_TRUE(session->WaitForText(dialogue.shownText) && session->WaitForQuiet()) << session->ScreenText();
    return session;
  }

  TempDir directory;
};

class SignalInDialogue : public Signals, public ::testing::WithParamInterface<std::tuple<int, Dialogue>> {};

TEST_P(SignalInDialogue, GivesTheTerminalBackLeavesNoTemporaryAndEndsWith128PlusTheSignal) {
  const auto& [signalNumber, dialogue] = GetParam();
  const std::string items = directory.Read("ARRAY.VLD");
  auto session = OpenDialogue(dialogue);
  ASSERT_FALSE(session->LineSettingsCooked()) << "the program runs the terminal raw";

  ASSERT_EQ(kill(session->Pid(), signalNumber), 0);
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
  EXPECT_EQ(status->code, 128 + signalNumber);
  EXPECT_TRUE(session->LineSettingsCooked()) << "the terminal is left raw";
  EXPECT_TRUE(session->CursorVisible());
  EXPECT_FALSE(session->AlternateScreen());
  EXPECT_EQ(TemporariesIn(directory.Path()), 0);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), items);
}

const Dialogue kDialogues[] = {
    {"Help", false, std::string(keys::kF1), "Help"},
    {"AddForm", false, std::string(keys::kF2) + "d", "Add - ESC to quit"},
    {"Delete", false, std::string(keys::kF3), "Delete"},
    {"Utilities", false, std::string(keys::kF5), "Utilities - ESC to quit"},
    {"SetupTitles", true, "2", "YOU HAVE TWO LINES"},
};

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, SignalInDialogue,
                         ::testing::Combine(::testing::Values(SIGTERM, SIGHUP), ::testing::ValuesIn(kDialogues)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Dialogue>>& param) {
                           return std::string(std::get<0>(param.param) == SIGTERM ? "SIGTERM_" : "SIGHUP_") +
                                  std::get<1>(param.param).name;
                         });

TEST_F(Signals, ATerminationThatComesWhileAnEntryIsSavedLeavesTheOldOrTheNewFileAndNoTemporary) {
  const std::string old = directory.Read("ARRAY.VLD");
  auto session = OpenDialogue(kDialogues[1]);
  // The last Enter saves ARRAY.VLD; the signal follows at once.
  session->Send("Editor\rc\rED\r");
  ASSERT_EQ(kill(session->Pid(), SIGTERM), 0);
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 128 + SIGTERM);
  const std::string now = directory.Read("ARRAY.VLD");
  EXPECT_TRUE(now == old || now.find("D\r\nEditor\r\nC\r\n\r\nED\r\n") != std::string::npos) << now;
  EXPECT_EQ(TemporariesIn(directory.Path()), 0);
}

// Every other signal whose default ends the process: the terminal's line settings come back
// and the program ends by that signal, as the shell then reports it (128 + the signal).
class EndingSignal : public Signals, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    Signals::SetUp();
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // the signals that dump core leave no file behind
  }
};

TEST_P(EndingSignal, GivesTheLineSettingsBackAndEndsByTheSignal) {
  const int signalNumber = GetParam();
  auto session = Start(false);
  ASSERT_FALSE(session->LineSettingsCooked()) << "the program runs the terminal raw";
  ASSERT_EQ(kill(session->Pid(), signalNumber), 0);
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_FALSE(status->exited) << "exit code " << status->code;
  EXPECT_EQ(status->signal, signalNumber);
  EXPECT_TRUE(session->LineSettingsCooked()) << "the terminal is left raw";
  EXPECT_EQ(TemporariesIn(directory.Path()), 0);
}

INSTANTIATE_TEST_SUITE_P(OnTheMainScreen, EndingSignal,
                         ::testing::Values(SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                           SIGABRT),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

// Work that does not come back to a wait: a save that waits for the directory's lock, which
// this test holds for longer than the test may take.
TEST_F(Signals, ATerminationWhileASaveWaitsForTheLockEndsTheProgram) {
  const std::string items = directory.Read("ARRAY.VLD");
  const int held = open(directory.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  auto session = OpenDialogue(kDialogues[2]);
  session->Send("a");  // deletes entry A: the save waits for the lock
  ASSERT_TRUE(session->WaitForText("Another program is saving the menu")) << "the save did not wait\n"
                                                                          << session->ScreenText();
  ASSERT_TRUE(session->Running());
  ASSERT_EQ(kill(session->Pid(), SIGTERM), 0);
  const std::optional<ExitStatus> status = session->WaitForExit();
  const bool stillHeld = flock(held, LOCK_SH | LOCK_NB) == 0;
  close(held);
  ASSERT_TRUE(status.has_value()) << "the program waits for the lock";
  EXPECT_TRUE(stillHeld);
  EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
  EXPECT_EQ(status->code, 128 + SIGTERM);
  EXPECT_TRUE(session->LineSettingsCooked()) << "the terminal is left raw";
  EXPECT_EQ(TemporariesIn(directory.Path()), 0);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), items);
}

TEST_F(Signals, AStopAndAContinueRepaintTheDialogue) {
  auto session = OpenDialogue(kDialogues[0]);
  ASSERT_EQ(kill(session->Pid(), SIGSTOP), 0);
  // While it is stopped the shell writes over the screen.
  session->Scribble("\x1b[H\x1b[2J[1]+  Stopped                 veldorin\r\n$ ");
  ASSERT_FALSE(session->Find("Help for the menu").has_value());
  ASSERT_EQ(kill(session->Pid(), SIGCONT), 0);
  EXPECT_TRUE(session->WaitForText("Help for the menu")) << session->ScreenText();
  EXPECT_TRUE(session->WaitForTextAt(21, 3, kPrompt)) << "the main screen behind the window\n" << session->ScreenText();
  EXPECT_FALSE(session->Find("Stopped").has_value()) << session->ScreenText();
  EXPECT_FALSE(session->LineSettingsCooked()) << "the terminal is raw again after the continue";
  session->Send("x");  // the help window still takes its key
  EXPECT_TRUE(session->WaitFor([&] { return !session->Find("Help for the menu").has_value(); }))
      << session->ScreenText();
}

TEST_F(Signals, AResizeWhileTypingRepaintsAndKeepsWhatWasTyped) {
  auto session = OpenDialogue(kDialogues[1]);
  session->Send("Edi");
  ASSERT_TRUE(session->WaitForText("DEFINITION : Edi")) << session->ScreenText();

  session->Scribble("\x1b[H\x1b[2J");
  session->Resize(30, 100);  // larger: the screen stands in the middle, 2 rows down, 10 columns in
  EXPECT_TRUE(session->WaitForText("DEFINITION : Edi")) << session->ScreenText();
  EXPECT_TRUE(session->WaitForTextAt(18, 13, "   J -")) << "the main screen around the form\n" << session->ScreenText();

  session->Resize(20, 70);  // too small: a notice until it is large enough again
  EXPECT_TRUE(session->WaitForText("Terminal too small")) << session->ScreenText();
  session->Resize(25, 80);
  EXPECT_TRUE(session->WaitForText("DEFINITION : Edi")) << session->ScreenText();

  session->Send("tor\r");
  ASSERT_TRUE(session->WaitForText("DRIVE")) << session->ScreenText();
  session->Send("c");
  ASSERT_TRUE(session->WaitForText("DIRECTORY")) << session->ScreenText();
  session->Send("\r");
  ASSERT_TRUE(session->WaitForText("PROGRAM")) << session->ScreenText();
  session->Send("ED\r");
  EXPECT_TRUE(session->WaitForText("Editor")) << session->ScreenText();
  EXPECT_TRUE(session->WaitFor([&] {
    return directory.Read("ARRAY.VLD").find("D\r\nEditor\r\nC\r\n") != std::string::npos;
  })) << directory.Read("ARRAY.VLD");
}

}  // namespace
}  // namespace e2e
