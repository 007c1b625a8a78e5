// The printer utilities of the menu program typed through a real terminal, with LPT1 a plain
// file: the bytes that reach the file for utilities 1 to 3 in each edition and language, a
// printer that cannot be opened (the not-ready message that waits for Esc alone), and printers
// that must not hold the program: a FIFO, a full one, a print command that never ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// What the menu sends after the test line's text: line feed, carriage return, a line end.
const std::string kAfterTestLine = "\n\r\r\n";
const std::string kEnglishTestLine = "VELDORIN makes it easy....";
const std::string kFrenchTestLine = "Avec VELDORIN, c'est facile...";

struct EditionCase {
  const char* name;
  const char* program;
  const char* languageLine;  // line 1 of VELDORIN.VLD
  int innerTop;              // absolute top row of the utilities window's inner window
  std::string choicePrompt;  // the utilities window's prompt, absolute row 19, column 12
  std::string stringPrompt;  // utility 2's prompt
  std::string testLine;
  std::string notReadyHeading;
  std::string firstReason;
};

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The screen without the clock, which may change its minute while a test runs.
std::string ScreenBesidesClock(const TerminalSession& session) {
  std::string text;
  for (int row = 1; row <= session.Rows(); ++row) {
    text += (row == 21 ? session.Text(row, 1, 60) : session.RowText(row)) + "\n";
  }
  return text;
}

void PrintTo(const EditionCase& edition, std::ostream* out) { *out << edition.name; }

const EditionCase kBilingualEnglish{"BilingualEnglish",
                                    kVeldorin,
                                    "E",
                                    8,
                                    " Your choice <1 - 8> : ",
                                    "Configuration string : ",
                                    kEnglishTestLine,
                                    "Either your printer :",
                                    "  - is not on."};
const EditionCase kBilingualFrench{"BilingualFrench",
                                   kVeldorin,
                                   "F",
                                   8,
                                   " Votre choix <1 - 8> : ",
                                   "Instruction : ",
                                   kFrenchTestLine,
                                   "Soit que votre imprimante :",
                                   "  - n'est pas en marche."};
// A single-language edition drops the file's letter: the French edition reads "E" as French.
const EditionCase kFrenchEdition{"FrenchEdition",
                                 kVeldorinFr,
                                 "E",
                                 9,
                                 " Votre choix <1 - 7> : ",
                                 "Instruction : ",
                                 kFrenchTestLine,
                                 "Soit que votre imprimante :",
                                 "  - n'est pas en marche."};
const EditionCase kEnglishEdition{"EnglishEdition",
                                  kVeldorinEn,
                                  "F",
                                  9,
                                  " Your choice <1 - 7> : ",
                                  "Configuration string : ",
                                  kEnglishTestLine,
                                  "Either your printer :",
                                  "  - is not on."};

class PrinterUtilities : public ::testing::TestWithParam<EditionCase> {
 protected:
  // The menu program with VELDORIN.VLD holding `printerString`, LPT1 at `printer`.
  std::unique_ptr<TerminalSession> Start(const std::string& printerString, const std::filesystem::path& printer) {
    config = ConfigFile({GetParam().languageLine, "113", "27", "ACCOUNTS", "", printerString});
    directory.Write("VELDORIN.VLD", config);
    SessionOptions options = ProgramOptions(directory, GetParam().program);
    options.setEnvironment["VELDORIN_LPT1"] = printer.string();
    auto session = std::make_unique<TerminalSession>(options);
    EXPECT_TRUE(session->Started()) << session->StartError();
    EXPECT_TRUE(session->WaitForTextAt(23, 6, "F1-") && session->WaitForQuiet()) << session->ScreenText();
    return session;
  }

  bool OpenUtilities(TerminalSession& session) {
    session.PressFunction(5);
    return ChoicesShown(session);
  }

  bool ChoicesShown(TerminalSession& session) {
    return session.WaitForTextAt(19, 12, GetParam().choicePrompt) && session.WaitForQuiet();
  }

  // Utility 2 with `typed` as the control string.
  bool SendTyped(TerminalSession& session, const std::string& typed) {
    session.Send("2");
    if (!session.WaitForText(GetParam().stringPrompt) || !session.WaitForQuiet()) return false;
    session.Send(typed);
    session.Send(keys::kEnter);
    return true;
  }

  // Waits until the printer file holds `count` bytes; an exact comparison follows the end.
  bool WaitForPrinterBytes(TerminalSession& session, size_t count) {
    return session.WaitFor([&] { return directory.Read("printer.out").size() >= count; });
  }

  // Esc closes the utilities window when it is open, F10 ends the program.
  static bool Quit(TerminalSession& session) {
    session.Send(keys::kEsc);
    if (!session.WaitFor([&] { return !session.Find("ESC").has_value(); })) return false;
    session.WaitForQuiet();
    session.PressFunction(10);
    std::optional<ExitStatus> status = session.WaitForExit();
    return status.has_value() && status->exited && status->code == 0;
  }

  std::filesystem::path PrinterFile() const { return directory.PathOf("printer.out"); }

  TempDir directory;
  std::string config;
};

TEST_P(PrinterUtilities, TypedStringSendsItsBytesThenTheTestLine) {
  auto session = Start("0,", PrinterFile());
  ASSERT_TRUE(OpenUtilities(*session)) << session->ScreenText();
  ASSERT_TRUE(SendTyped(*session, "27,19,15")) << session->ScreenText();
  ASSERT_TRUE(ChoicesShown(*session)) << session->ScreenText();
  const std::string expected = "\x1b\x13\x0f" + GetParam().testLine + kAfterTestLine;
  EXPECT_EQ(directory.Read("printer.out"), expected);

  // The typed string was used once: utility 1 still sends the configured "0,".
  session->Send("1");
  ASSERT_TRUE(WaitForPrinterBytes(*session, expected.size() + 1)) << session->ScreenText();
  ASSERT_TRUE(ChoicesShown(*session)) << session->ScreenText();
  ASSERT_TRUE(Quit(*session)) << session->ScreenText();
  EXPECT_EQ(directory.Read("printer.out"), expected + std::string(1, '\0'));
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), config);
}

TEST_P(PrinterUtilities, UtilitiesOneToThreeSendTheConfiguredStringTheTypedOneAndAFormFeed) {
  auto session = Start("27,64,$1B,-1,", PrinterFile());
  ASSERT_TRUE(OpenUtilities(*session)) << session->ScreenText();
  session->Send("1");
  ASSERT_TRUE(WaitForPrinterBytes(*session, 4)) << session->ScreenText();
  ASSERT_TRUE(ChoicesShown(*session)) << session->ScreenText();
  ASSERT_TRUE(SendTyped(*session, "300,$0C")) << session->ScreenText();
  ASSERT_TRUE(WaitForPrinterBytes(*session, 4 + 2 + GetParam().testLine.size() + 4)) << session->ScreenText();
  ASSERT_TRUE(ChoicesShown(*session)) << session->ScreenText();
  session->Send("3");
  const std::string expected =
      "\x1b\x40\x1b\xff" + std::string("\x2c\x0c") + GetParam().testLine + kAfterTestLine + "\x0c";
  ASSERT_TRUE(WaitForPrinterBytes(*session, expected.size())) << session->ScreenText();
  ASSERT_TRUE(ChoicesShown(*session)) << session->ScreenText();
  ASSERT_TRUE(Quit(*session)) << session->ScreenText();
  EXPECT_EQ(directory.Read("printer.out"), expected);
}

TEST_P(PrinterUtilities, PrinterThatCannotBeOpenedBeepsListsTheReasonsAndWaitsForEscAlone) {
  // LPT1 names a file in a directory that does not exist: the port cannot be opened.
  const std::filesystem::path offline = directory.PathOf("offline");
  auto session = Start("27,", offline / "printer.out");
  const std::string mainScreen = ScreenBesidesClock(*session);
  ASSERT_TRUE(OpenUtilities(*session)) << session->ScreenText();
  const int bellsBefore = session->Bells();
  session->Send("1");
  const int top = GetParam().innerTop;
  ASSERT_TRUE(session->WaitForTextAt(top + 1, 12, GetParam().notReadyHeading)) << session->ScreenText();
  ASSERT_TRUE(session->WaitForTextAt(top + 3, 12, GetParam().firstReason) && session->WaitForQuiet())
      << session->ScreenText();
  EXPECT_GT(session->Bells(), bellsBefore);
  const std::string message = session->ScreenText();
  EXPECT_EQ(session->Text(19, 12, CellsOf(GetParam().choicePrompt)), std::string(CellsOf(GetParam().choicePrompt), ' '))
      << "no prompt follows the reasons\n"
      << message;

  for (std::string_view key : {std::string_view("1"), keys::kEnter, std::string_view("x"), keys::kF5}) {
    session->Send(key);
    session->WaitForQuiet();
    EXPECT_EQ(session->ScreenText(), message) << "after a key other than Esc";
  }
  EXPECT_TRUE(session->Running());

  // The Esc that ends the message also closes the window.
  session->Send(keys::kEsc);
  ASSERT_TRUE(session->WaitFor([&] { return ScreenBesidesClock(*session) == mainScreen; })) << session->ScreenText();
  ASSERT_TRUE(Quit(*session)) << session->ScreenText();
  EXPECT_FALSE(std::filesystem::exists(offline));
}

TEST_P(PrinterUtilities, PrinterMadeReadyWhileTheMessageWaitsGetsTheTestLineButNotTheString) {
  const std::filesystem::path offline = directory.PathOf("offline");
  auto session = Start("0,", offline / "printer.out");
  ASSERT_TRUE(OpenUtilities(*session)) << session->ScreenText();
  ASSERT_TRUE(SendTyped(*session, "27,19,15")) << session->ScreenText();
  ASSERT_TRUE(session->WaitForText(GetParam().notReadyHeading) && session->WaitForQuiet()) << session->ScreenText();
  std::filesystem::create_directory(offline);  // the printer is switched on
  session->Send(keys::kEsc);
  const std::string expected = GetParam().testLine + kAfterTestLine;
  ASSERT_TRUE(session->WaitFor([&] { return ReadBytes(offline / "printer.out").size() >= expected.size(); }))
      << session->ScreenText();
  // That Esc closed the window too.
  ASSERT_TRUE(session->WaitFor([&] { return !session->Find("ESC").has_value(); })) << session->ScreenText();
  ASSERT_TRUE(Quit(*session)) << session->ScreenText();
  EXPECT_EQ(ReadBytes(offline / "printer.out"), expected);
}

// Printers that hold nothing up: a FIFO that nobody reads, one whose reader takes no more, and
// a print command that never ends.
class StuckPrinter : public PrinterUtilities {
 protected:
  void TearDown() override {
    for (const int fd : {reader_, filler_}) {
      if (fd >= 0) close(fd);
    }
  }

  std::filesystem::path MakeFifo() {
    const std::filesystem::path fifo = directory.PathOf("lpt1.fifo");
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    return fifo;
  }

  // A reader that never reads, and the FIFO's buffer filled by the test itself.
  void HoldFull(const std::filesystem::path& fifo) {
    reader_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    filler_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler_, 0);
    while (write(filler_, "f", 1) > 0) {
    }
  }

  static pid_t ProcessNamedIn(const std::string& output) {
    const size_t at = output.find("(process ");
    return at == std::string::npos ? 0 : static_cast<pid_t>(std::stol(output.substr(at + 9)));
  }

  // The print command of the examples: it ignores SIGTERM and ends after 30 s.
  static constexpr const char* kNeverEnding = "|sh -c 'trap \"\" TERM; sleep 30'";

  int reader_ = -1;
  int filler_ = -1;
};

TEST_P(StuckPrinter, AFifoWithNoReaderIsNotReadyAtOnce) {
  auto session = Start("27,", MakeFifo());
  ASSERT_TRUE(OpenUtilities(*session)) << session->ScreenText();
  session->Send("3");
  ASSERT_TRUE(session->WaitForText(GetParam().notReadyHeading) && session->WaitForQuiet()) << session->ScreenText();
  session->Send(keys::kEsc);
  ASSERT_TRUE(Quit(*session)) << session->ScreenText();
}

// A full FIFO is a busy printer, found not ready before anything is sent. (A byte that a
// printer found ready then does not take within 5 s comes to the same message: see the
// printer port's and the control strings' own tests.)
TEST_P(StuckPrinter, APrinterThatTakesNoMoreIsNotReady) {
  const std::filesystem::path fifo = MakeFifo();
  HoldFull(fifo);
  auto session = Start("27,", fifo);
  ASSERT_TRUE(OpenUtilities(*session)) << session->ScreenText();
  session->Send("3");
  ASSERT_TRUE(session->WaitForText(GetParam().notReadyHeading, 20s) && session->WaitForQuiet())
      << session->ScreenText();
  EXPECT_TRUE(session->Running()) << "no run-time error";
  session->Send(keys::kEsc);
  ASSERT_TRUE(Quit(*session)) << session->ScreenText();
}

TEST_P(StuckPrinter, APrintCommandThatNeverEndsIsLeftRunningAtTheEndAndStandardErrorSaysSo) {
  auto session = Start("27,", kNeverEnding);
  ASSERT_TRUE(OpenUtilities(*session)) << session->ScreenText();
  session->Send("3");
  ASSERT_TRUE(ChoicesShown(*session)) << session->ScreenText();
  session->Send(keys::kEsc);
  ASSERT_TRUE(session->WaitFor([&] { return !session->Find("ESC").has_value(); })) << session->ScreenText();
  session->PressFunction(10);
  const std::optional<ExitStatus> status = session->WaitForExit(20s);
  ASSERT_TRUE(status.has_value()) << "F10 waits for the print command";
  EXPECT_TRUE(status->exited && status->code == 0);
  const pid_t command = ProcessNamedIn(session->Received());
  ASSERT_GT(command, 0) << session->ScreenText();
  EXPECT_EQ(kill(command, 0), 0) << "the command goes on by itself";
  kill(command, SIGKILL);
}

TEST_P(StuckPrinter, SigtermEndsTheProgramWhileThePrintCommandGoesOn) {
  auto session = Start("27,", kNeverEnding);
  ASSERT_TRUE(OpenUtilities(*session)) << session->ScreenText();
  session->Send("3");
  ASSERT_TRUE(ChoicesShown(*session)) << session->ScreenText();
  ASSERT_EQ(kill(session->Pid(), SIGTERM), 0);
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the program waits for the print command";
  EXPECT_TRUE(status->exited && status->code == 128 + SIGTERM);
  EXPECT_TRUE(session->LineSettingsCooked());
  if (const pid_t command = ProcessNamedIn(session->Received()); command > 0) kill(command, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(BilingualEnglish, StuckPrinter, ::testing::Values(kBilingualEnglish),
                         [](const ::testing::TestParamInfo<EditionCase>& param) {
                           return std::string(param.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Editions, PrinterUtilities,
                         ::testing::Values(kBilingualEnglish, kBilingualFrench, kFrenchEdition, kEnglishEdition),
                         [](const ::testing::TestParamInfo<EditionCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace e2e
