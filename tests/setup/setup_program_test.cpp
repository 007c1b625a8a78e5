// The setup program from its command line to the file it writes: the parameter, the help
// notice, the setup menu in both languages and saving on Esc with the monochrome rule.
#include "setup/setup_program.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/console.h"
#include "hostfs/activity_log.h"
#include "tests/setup/setup_test.h"
#include "tests/support/forked.h"
#include "tests/support/screen_dump.h"

namespace {

// A first word of the command line and the language letter it must give.
struct ParameterCase {
  const char* word;
  char language;  // 0: the help notice
};

// The whole word has to match, in either case: "EN", "english" and even "E " with a blank behind
// it give 0. "?" gives the same 0 as an unknown word, so both lead to the notice.
TEST(SetupCommandLine, OnlyTheFiveWordsChooseALanguage) {
  const ParameterCase cases[] = {{"E", 'E'}, {"e", 'E'}, {"F", 'F'}, {"f", 'F'}, {"?", 0},       {"", 0},   {"EN", 0},
                                 {"fr", 0},  {"x", 0},   {"1", 0},   {"??", 0},  {"english", 0}, {"E ", 0}, {"/e", 0}};
  for (const ParameterCase& c : cases) {
    EXPECT_EQ(LanguageOfParameter(c.word), c.language) << '"' << c.word << '"';
  }
}

// The 18 screen rows in order, without trailing blanks, because ScreenRow gives an empty row as
// "".
const char* const kHelpNotice[] = {
    "",
    "SETUPVLD requires one of the following parameters:",
    "",
    "      E : english version",
    "      F : french version",
    "      ? : this help notice",
    "",
    "Example : setupvld e (will provide english version)",
    "",
    "═══════════════════════════════════════════════════",
    "",
    "SETUPVLD requiert un des paramètres suivants:",
    "",
    "      E : version anglaise",
    "      F : version française",
    "      ? : le présent avis",
    "",
    "Exemple : setupvld f (pour accéder la version française)",
};

using SetupProgramTest = SetupTest;

// Checks the whole screen, not just the text: rows 19 to 25 must be empty, and the cursor must
// stand at the start of row 19, just below the notice.
void ExpectHelpNotice() {
  for (int row = 1; row <= 18; ++row) EXPECT_EQ(ScreenRow(row), kHelpNotice[row - 1]) << "row " << row;
  for (int row = 19; row <= 25; ++row) EXPECT_EQ(ScreenRow(row), "") << "row " << row;
  // Reads 52 cells for a rule of 51, so the blank in the last one proves that the rule stops
  // there.
  EXPECT_EQ(ScreenCells(10, 1, 52), "═══════════════════════════════════════════════════ ") << "a rule of 51";
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 19);
}

// Each command line runs once with a file present and once without. A file must keep its bytes,
// and a missing one must not be created. {"?", "e"} and {"Fr", "f"} show that a valid letter in
// second place is not looked at.
TEST_F(SetupProgramTest, WithoutALanguageTheNoticeShowsAndTheFileIsLeftAsItWas) {
  const std::vector<std::vector<std::string>> commandLines = {{},     {"?"},       {"?", "e"}, {"x"},
                                                              {"EN"}, {"english"}, {"ef"},     {"Fr", "f"}};
  // The values differ from the defaults, so a file rewritten with default settings would be
  // noticed.
  const std::string before = "F\r\n30\r\n79\r\nOld title\r\n\r\n27,\r\n";
  for (const bool fileThere : {true, false}) {
    for (const auto& commandLine : commandLines) {
      const std::string label = (commandLine.empty() ? "(none)" : commandLine[0]) + (fileThere ? " with" : " without");
      ResetConsole();
      ResetSetupState();
      if (fileThere) dir.Write("VELDORIN.VLD", before);
      // The machine is shared by all the runs and its bell count keeps growing, so each run is
      // measured against the count just before it.
      const int bells = machine.Bells();
      const RunOutcome outcome = RunSetup(commandLine);
      ASSERT_TRUE(outcome.ended) << label;
      EXPECT_EQ(outcome.ended->exitCode, 0) << label;
      EXPECT_EQ(outcome.ended->finalText, "") << label;
      EXPECT_EQ(machine.Bells(), bells + 1) << label << ": the notice beeps";
      ExpectHelpNotice();
      if (fileThere) {
        EXPECT_EQ(ConfigFile(), before) << label;
      } else {
        EXPECT_FALSE(dir.Exists("VELDORIN.VLD")) << label;
      }
      // The last removal of the first pass also leaves the directory empty for the second pass,
      // which needs a start without a file.
      if (fileThere) std::remove(dir.PathOf("VELDORIN.VLD").c_str());
    }
  }
  EXPECT_EQ(machine.KeysLeft(), 0u);
}

// The attribute is set before the program runs. All 25 rows of 80 cells must carry it afterwards,
// including the cells where no text is written.
TEST_F(SetupProgramTest, TheNoticeIsClearedInTheAttributeFoundAtStart) {
  ActiveAttribute() = 0x1E;
  const RunOutcome outcome = RunSetup({"?"});
  ASSERT_TRUE(outcome.ended);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(CellsHaveAttribute(row, 1, 80, 0x1E)) << "row " << row;
}

// One start of the program with Esc as its first key: the screen type, the file found and the
// bytes that must be in the file afterwards.
struct EscCase {
  const char* label;
  bool monochrome;
  const char* fileBefore;  // nullptr: no file
  std::vector<std::string> commandLine;
  std::string expected;
};

// Without a file, the default colours depend on the screen: 113 and 27 in colour, 112 and 7 in
// monochrome. With a file, its values pass through unchanged, even 300 and -5. The language line
// is the exception: it comes from the command line, so E replaces the F that was read.
TEST_F(SetupProgramTest, EscAtOnceWritesTheFile) {
  const char* file = "F\r\n300\r\n-5\r\nHello\r\nWorld\r\n27,15,\r\n";
  const EscCase cases[] = {
      {"colour, no file, e", false, nullptr, {"e"}, ConfigBytes("E", "113", "27", "MAIN MENU", "", "0,")},
      {"colour, no file, F", false, nullptr, {"F"}, ConfigBytes("F", "113", "27", "MAIN MENU", "", "0,")},
      {"colour, no file, f and more words",
       false,
       nullptr,
       {"f", "e", "x"},
       ConfigBytes("F", "113", "27", "MAIN MENU", "", "0,")},
      {"monochrome, no file, e", true, nullptr, {"e"}, ConfigBytes("E", "112", "7", "MAIN MENU", "", "0,")},
      {"monochrome, no file, f", true, nullptr, {"f"}, ConfigBytes("F", "112", "7", "MAIN MENU", "", "0,")},
      {"colour, file, E", false, file, {"E"}, ConfigBytes("E", "300", "-5", "Hello", "World", "27,15,")},
      // A monochrome run that never answers choice 1 keeps the file's colours.
      {"monochrome, file, f", true, file, {"f"}, ConfigBytes("F", "300", "-5", "Hello", "World", "27,15,")},
  };
  for (const EscCase& c : cases) {
    // This must come before ResetConsole, because the adapter is read when the console starts. It
    // is set in every case, since the machine keeps the value of the case before.
    machine.SetMonochrome(c.monochrome);
    ResetConsole();
    ResetSetupState();
    std::remove(dir.PathOf("VELDORIN.VLD").c_str());
    if (c.fileBefore != nullptr) dir.Write("VELDORIN.VLD", c.fileBefore);
    machine.Press("Esc");
    const RunOutcome outcome = RunSetup(c.commandLine);
    ASSERT_TRUE(outcome.ended) << c.label;
    EXPECT_EQ(outcome.ended->exitCode, 0) << c.label;
    EXPECT_EQ(ConfigFile(), c.expected) << c.label;
    // 24 line ends separate 25 rows, so this text is a completely empty screen.
    EXPECT_EQ(ScreenText(), std::string(24, '\n')) << c.label << ": the screen is cleared at the end";
    EXPECT_TRUE(CellsHaveAttribute(1, 1, 80, 7)) << c.label;
    EXPECT_EQ(ActiveAttribute(), 7) << c.label;
  }
}

// The setup menu as it waits for a key, in both languages.
const char* const kEnglishMenu =
    "\n\n\n\n\n\n"
    "                   ╔════ VELDORIN Setup - ESC to quit ════╗\n"
    "                   ║                                      ║\n"
    "                   ║                                      ║\n"
    "                   ║      1 - Menu colors                 ║\n"
    "                   ║      2 - Menu titles                 ║\n"
    "                   ║      3 - Printer configuration       ║\n"
    "                   ║      4 - Test printer                ║\n"
    "                   ║                                      ║\n"
    "                   ║                                      ║\n"
    "                   ║      Your choice <1 - 4> :           ║\n"
    "                   ║                                      ║\n"
    "                   ╚══════════════════════════════════════╝\n"
    "\n\n\n\n\n\n";

// The French texts need a wider frame: 50 cells from column 15, against 40 cells from column 20 in
// English. Both frames fill rows 7 to 18, so the prompt is on row 16 in either language.
const char* const kFrenchMenu =
    "\n\n\n\n\n\n"
    "              ╔══ Configuration VELDORIN - ESC pour terminer ══╗\n"
    "              ║                                                ║\n"
    "              ║                                                ║\n"
    "              ║         1 - Couleurs des menus                 ║\n"
    "              ║         2 - Titres des menus                   ║\n"
    "              ║         3 - Configuration d'imprimante         ║\n"
    "              ║         4 - Test d'imprimante                  ║\n"
    "              ║                                                ║\n"
    "              ║                                                ║\n"
    "              ║         Votre choix <1 - 4> :                  ║\n"
    "              ║                                                ║\n"
    "              ╚════════════════════════════════════════════════╝\n"
    "\n\n\n\n\n\n";

// No key is typed, so the script ends at the menu's first wait and the screen is compared at that
// moment.
TEST_F(SetupProgramTest, TheSetupMenuInEnglish) {
  const RunOutcome outcome = RunSetup({"e"});
  ASSERT_TRUE(outcome.scriptEnded);
  EXPECT_EQ(ScreenText(), kEnglishMenu);
  // The prompt begins in column 27 and its 21 characters end in column 47. One blank follows,
  // which leaves the cursor in column 49 = 22 + 27.
  EXPECT_EQ(Console().cursorX, 22 + 27) << "the cursor waits after the prompt";
  EXPECT_EQ(Console().cursorY, 16);
  for (int row = 7; row <= 18; ++row) EXPECT_TRUE(CellsHaveAttribute(row, 1, 80, 7)) << "row " << row;
}

TEST_F(SetupProgramTest, TheSetupMenuInFrench) {
  const RunOutcome outcome = RunSetup({"F"});
  ASSERT_TRUE(outcome.scriptEnded);
  EXPECT_EQ(ScreenText(), kFrenchMenu);
  // The prompt begins in column 25 and ends in column 45. After one blank, the cursor is in column
  // 47 = 17 + 30.
  EXPECT_EQ(Console().cursorX, 17 + 30);
  EXPECT_EQ(Console().cursorY, 16);
}

// 0 and 5 lie just outside the range 1 to 4; the letters, the blank and Enter are no digits at
// all. The menu must look exactly as before the key, with no trace of it and no message.
TEST_F(SetupProgramTest, KeysThatChooseNothingDrawTheMenuAgain) {
  const char* const keys[] = {"5", "9", "0", "a", "Z", " ", "\r"};
  for (const char* key : keys) {
    ResetConsole();
    ResetSetupState();
    machine.Type(key);
    const RunOutcome outcome = RunSetup({"e"});
    ASSERT_TRUE(outcome.scriptEnded) << key;
    // The label shows the key's code, since a blank or a carriage return would be unreadable in a
    // failure message.
    EXPECT_EQ(ScreenText(), kEnglishMenu) << "after " << static_cast<int>(key[0]);
    EXPECT_EQ(setup.config.mainColor, 113);
    EXPECT_EQ(setup.config.title1, "MAIN MENU");
    EXPECT_EQ(setup.config.printerString, "0,");
  }
  EXPECT_FALSE(dir.Exists("VELDORIN.VLD")) << "nothing is saved before Esc";
}

TEST_F(SetupProgramTest, AnExtendedKeyIsNoneOfTheChoices) {
  // Alt+N's scan code 49 is the code of '1', the colours: the key is taken whole and the menu
  // is drawn again; F1 (59, ';') and Down (80, 'P') the same.
  for (const char* key : {"Alt+N", "F1", "Down"}) {
    ResetConsole();
    ResetSetupState();
    machine.Press(key);
    const RunOutcome outcome = RunSetup({"e"});
    ASSERT_TRUE(outcome.scriptEnded) << key;
    EXPECT_EQ(ScreenText(), kEnglishMenu) << key;
  }
}

// The keys typed at the menu and the two colour lines the saved file must then have.
struct MonochromeCase {
  const char* keys;  // typed at the setup menu before Esc
  const char* mainColor;
  const char* helpColor;
};

// The first 1 opens the colours and the next 1 or 2 answers with black or white, which returns to
// the menu. So "1211" means open, white (112 and 7), open again, black (7 and 112), and the second
// answer is saved. In the last case Esc, Enter, 3 and 0 are passed over until the 1 answers. The
// file starts from 30 and 79, which no answer gives, so colours left alone can be told from
// colours set.
TEST_F(SetupProgramTest, OnAMonochromeScreenTheLastAnswerGivesTheColours) {
  const MonochromeCase cases[] = {
      {"", "30", "79"},                                  // choice 1 never opened: the file's colours stay
      {"11", "7", "112"},                                // black background
      {"12", "112", "7"},                                // white background
      {"1112", "112", "7"},                              // answered twice: the last answer counts
      {"1211", "7", "112"}, {"1\x1b\r301", "7", "112"},  // Esc, Enter and other digits do nothing in the dialogue
  };
  for (const MonochromeCase& c : cases) {
    UseMonochromeScreen();
    ResetSetupState();
    dir.Write("VELDORIN.VLD", "E\r\n30\r\n79\r\nT1\r\nT2\r\n12,\r\n");
    machine.Type(c.keys).Press("Esc");
    const RunOutcome outcome = RunSetup({"e"});
    ASSERT_TRUE(outcome.ended) << c.keys;
    EXPECT_EQ(ConfigFile(), ConfigBytes("E", c.mainColor, c.helpColor, "T1", "T2", "12,")) << c.keys;
  }
}

// The colours no longer flip when only a title changes: 7 and 112 stay 7 and 112.
TEST_F(SetupProgramTest, OnAMonochromeScreenATitleChangeKeepsTheFilesColours) {
  UseMonochromeScreen();
  dir.Write("VELDORIN.VLD", "E\r\n7\r\n112\r\nT1\r\nT2\r\n0,\r\n");
  // The dialogue asks for both titles, and Enter alone would empty the second one. T2 is therefore
  // typed again to keep it.
  machine.Type("2").Type("NEW\r").Type("T2\r").Press("Esc");
  const RunOutcome outcome = RunSetup({"e"});
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(ConfigFile(), ConfigBytes("E", "7", "112", "NEW", "T2", "0,"));
}

// A colour line without a number: the setup program still opens the file, names the line below
// its menu (until choice 1 sets the colours), and Esc writes a valid file with the default colour
// in that line and every other line where it was.
TEST_F(SetupProgramTest, AColourLineWithoutANumberIsNamedAndTheSaveMendsIt) {
  // One file with bad colour lines. Here keys holds the command line's word, not keys typed at the
  // menu. The notes are listed in the order of the lines they name.
  struct Case {
    const char* label;
    const char* file;
    const char* keys;
    std::vector<std::string> notes;  // rows 20 and on, as the menu waits
    std::string saved;
  };
  const Case cases[] = {
      {"113a, English",
       "E\r\n113a\r\n27\r\nT1\r\nT2\r\n27,\r\n",
       "e",
       {"VELDORIN.VLD, line 2: not a number; the main menu color starts from 113."},
       ConfigBytes("E", "113", "27", "T1", "T2", "27,")},
      {"both lines empty, French",
       "F\r\n\r\n\r\nT1\r\nT2\r\n27,\r\n",
       "f",
       {"VELDORIN.VLD, ligne 2 : pas un nombre ; couleur du menu principal : 113.",
        "VELDORIN.VLD, ligne 3 : pas un nombre ; couleur du menu d'aide : 27."},
       ConfigBytes("F", "113", "27", "T1", "T2", "27,")},
  };
  for (const Case& c : cases) {
    ResetConsole();
    ResetSetupState();
    dir.Write("VELDORIN.VLD", c.file);
    // The first run gets no key and stops at the menu, where the notes can be read. It saves
    // nothing, so the second run finds the same bad file.
    const RunOutcome waiting = RunSetup({c.keys});
    ASSERT_TRUE(waiting.scriptEnded) << c.label;
    for (size_t i = 0; i < c.notes.size(); ++i) EXPECT_EQ(ScreenRow(20 + static_cast<int>(i)), c.notes[i]) << c.label;
    // The row below the last note must be empty, so a note about a good line would fail here.
    EXPECT_EQ(ScreenRow(20 + static_cast<int>(c.notes.size())), "") << c.label;

    ResetConsole();
    ResetSetupState();
    machine.Press("Esc");
    const RunOutcome saved = RunSetup({c.keys});
    ASSERT_TRUE(saved.ended) << c.label;
    EXPECT_EQ(saved.ended->exitCode, 0) << c.label;
    EXPECT_EQ(ConfigFile(), c.saved) << c.label;
  }
}

// Choice 1 asks for the main colour and then the help colour, each ended by Enter. Back at the
// menu, row 20 must be empty. The second run repeats the same answers and adds Esc, to show that 5
// and 64 are saved and not the default 113.
TEST_F(SetupProgramTest, TheNoteOnABadColourLineGoesOnceChoiceOneHasSetTheColours) {
  dir.Write("VELDORIN.VLD", "E\r\n113a\r\n27\r\nT1\r\nT2\r\n27,\r\n");
  machine.Type("1").Type("5\r").Type("64\r");
  const RunOutcome outcome = RunSetup({"e"});
  ASSERT_TRUE(outcome.scriptEnded);
  EXPECT_EQ(ScreenRow(20), "");
  ResetConsole();
  ResetSetupState();
  dir.Write("VELDORIN.VLD", "E\r\n113a\r\n27\r\nT1\r\nT2\r\n27,\r\n");
  machine.Type("1").Type("5\r").Type("64\r").Press("Esc");
  ASSERT_TRUE(RunSetup({"e"}).ended);
  EXPECT_EQ(ConfigFile(), ConfigBytes("E", "5", "64", "T1", "T2", "27,"));
}

// Choice 1 is opened twice. The second pair, 1 and 64, replaces both the file's colours and the
// first pair, 5 and 127.
TEST_F(SetupProgramTest, OnAColourScreenTheChosenColoursAreSaved) {
  dir.Write("VELDORIN.VLD", "E\r\n30\r\n79\r\nT1\r\nT2\r\n12,\r\n");
  machine.Type("1").Type("5\r").Type("127\r").Type("1").Type("1\r").Type("64\r").Press("Esc");
  const RunOutcome outcome = RunSetup({"e"});
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(ConfigFile(), ConfigBytes("E", "1", "64", "T1", "T2", "12,"));
}

// The log compares what was loaded with what is saved: 30 becomes 1 and 79 becomes 64. The 5 and
// 127 set on the way do not appear.
TEST_F(SetupProgramTest, TheSaveIsLoggedWithWhatChanged) {
  dir.Write("VELDORIN.VLD", "E\r\n30\r\n79\r\nT1\r\nT2\r\n12,\r\n");
  OpenActivityLog({dir.PathOf("activity.log")});
  machine.Type("1").Type("5\r").Type("127\r").Type("1").Type("1\r").Type("64\r").Press("Esc");
  const RunOutcome outcome = RunSetup({"e"});
  // This stands before the ASSERT, which leaves the test at once on failure and would leave the
  // log set to this test's directory.
  OpenActivityLog({});
  ASSERT_TRUE(outcome.ended);
  const std::string log = dir.Read("activity.log");
  EXPECT_NE(log.find("save user="), std::string::npos) << log;
  // The line end right after help_colour=64 is part of the check: the unchanged titles and printer
  // string are not listed.
  EXPECT_NE(log.find(" file=VELDORIN.VLD main_colour.was=30 main_colour=1 help_colour.was=79 help_colour=64\n"),
            std::string::npos)
      << log;
}

// The save fails because of a limit on file size. It is set in a forked child, since a limit set
// here would also hold for the tests that follow. The child reports by its exit code: 10 to 13
// tell which step went wrong, and 0 means that all of them held.
TEST_F(SetupProgramTest, AFailedSaveEndsWithTheRunTimeErrorAndKeepsTheOldFile) {
  const std::string before = "F\r\n30\r\n79\r\nOld title\r\n\r\n27,\r\n";
  dir.Write("VELDORIN.VLD", before);
  const int result = RunForked(
      [&] {
        // Writes past 8 bytes fail (EFBIG) instead of raising SIGXFSZ.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // The current limits are read first and just the soft one is lowered, so the hard limit is
        // passed back as it was.
        limit.rlim_cur = 8;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        // The first Enter ends the new title and the second leaves the other title empty. Esc then
        // starts the save that fails.
        machine.Type("2").Type("A new title that is lost\r\r").Press("Esc");
        const RunOutcome outcome = RunSetup({"e"});
        if (!outcome.ended) return 11;
        if (outcome.ended->exitCode != 101) return 12;
        if (outcome.ended->finalText.find("Runtime error 101 at ") == std::string::npos) return 13;
        return 0;
      },
      false);
  EXPECT_EQ(result, 0);
  // The old bytes must be complete. A save that emptied the file before writing the new lines
  // would fail here.
  EXPECT_EQ(ConfigFile(), before);
}

}  // namespace
