// The utilities menu (F5): its window and choices, the printer utilities, the setup program,
// the sort, the DOS shell and the language switch, through the whole menu program.
#include "menu/utilities.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundations/console.h"
#include "foundations/control_string.h"
#include "foundations/dos.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"

namespace {

// Drives the whole menu program through a fake machine: a test puts files in the fixture's
// directory, queues keys, runs the program until the keys give out, and then reads the screen, the
// printer bytes, the requests for child programs and the files. What must be seen while a child
// runs is captured in a callback, because the menu redraws afterwards. Files, machine settings and
// callbacks have to be in place before the run. A test that needs a second run installs a fresh
// machine of its own and puts the fixture's machine back at the end.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class UtilitiesTest : public MenuTest {
 protected:
  // Writes the default configuration (E, 113, 27, MAIN MENU, an empty second title, "0,") before
  // each test body. A test that wants another language or printer string writes the file again
  // before it starts the menu, since the program reads it at its start.
  UtilitiesTest() { WriteConfig(); }
};

TEST_F(UtilitiesTest, TheWindowOffersEightChoices) {
  machine.Press("F5").After(1000);
  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.scriptEnded);
  // The cells come back as UTF-8, where the corner glyph takes three bytes, so a substring of 3 is
  // exactly one cell.
  EXPECT_EQ(ScreenCells(7, 10, 70).substr(0, 3), "╔");
  EXPECT_NE(ScreenRow(7).find(" Utilities - ESC to quit "), std::string::npos) << ScreenRow(7);
  EXPECT_EQ(ScreenCells(20, 10, 12), "╚══");
  const std::vector<std::string> rows = {
      "",
      " 1 - Send initial setup string to printer",
      " 2 - Change printer configuration",
      " 3 - Printer form feed",
      " 4 - Number of files to backup",
      " 5 - Change program setup",
      " 6 - Sort menu alphabetically",
      " 7 - Access DOS temporarily",
      " 8 - Switch to french menu",
      "",
      "",
      " Your choice <1 - 8> :",
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    // The inner rows start at screen row 8, so the twelve expected rows end with the prompt on row
    // 19, just above the bottom border on row 20.
    std::string cells = ScreenCells(8 + static_cast<int>(i), 12, 68);
    // On a row of blanks nothing is found, npos + 1 wraps to 0 and the whole string is erased,
    // which is how such a row equals "". The blank after the prompt's colon goes too, so the
    // expected prompt ends in the colon.
    cells.erase(cells.find_last_not_of(' ') + 1);
    EXPECT_EQ(cells, rows[i]) << "inner row " << i + 1;
  }
  EXPECT_TRUE(CellsHaveAttribute(9, 12, 68, 27)) << "in the help colour";
  // Row and column count within the window, not on the screen. The prompt on screen row 19 is
  // inner row 12; its 22 characters and one blank fill columns 1 to 23, so the cursor waits on 24.
  EXPECT_EQ(CursorRow(), 12);
  EXPECT_EQ(CursorColumn(), 24) << "after the prompt";
}

TEST_F(UtilitiesTest, TheFrenchWindow) {
  // Replaces the English configuration written by the constructor; it must come before the run.
  WriteConfig('F');
  machine.Press("F5").After(1000);
  RunMenu();
  EXPECT_NE(ScreenRow(7).find(" Utilitaires - ESC pour terminer "), std::string::npos);
  // Columns count characters, not bytes: this text is 52 cells from column 12 to 63, although its
  // accented letter takes two bytes in UTF-8.
  EXPECT_EQ(ScreenCells(9, 12, 63), " 1 - Envoi de l'instruction originale à l'imprimante");
  EXPECT_EQ(ScreenCells(14, 12, 49), " 6 - Ordonner alphabétiquement le menu");
  EXPECT_EQ(ScreenCells(16, 12, 40), " 8 - Utiliser le menu anglais");
  EXPECT_EQ(ScreenCells(19, 12, 34), " Votre choix <1 - 8> : ");
}

TEST_F(UtilitiesTest, EscClosesTheWindowAndOtherKeysShowTheChoicesAgain) {
  const std::string before = QuietMainScreen();
  // None of the four keys before Esc is a choice: 9 lies just past the range, x is no digit, and
  // F1 and Down are keys without a character. F1 is the telling one, as on the main screen it
  // opens the help.
  machine.Press("F5").Type("9").Type("x").Press("F1").Press("Down").Press("Esc").After(1000);
  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.scriptEnded);
  EXPECT_EQ(ScreenText(), before);
  // Shows that the window really took the wrong keys and the Esc, so the matching screen is not
  // merely that of a run which stopped early.
  EXPECT_EQ(machine.KeysLeft(), 0u);
  EXPECT_TRUE(machine.PrinterBytes().empty());
  EXPECT_TRUE(machine.Children().empty());
  // The console's window bounds do not show in the screen text. If they stayed those of the
  // utilities window, later output would be placed relative to the wrong corner.
  EXPECT_EQ(Console().window.left, 2);
  EXPECT_EQ(Console().window.bottom, 24);
}

TEST_F(UtilitiesTest, UtilitiesOneTwoAndThreeSendTheirBytesAndTheWindowStaysOpen) {
  // F5 is pressed only once: each of the three utilities comes back to the choices, so the next
  // digit is read as a choice straight away.
  machine.Press("F5").Type("1").Type("2").Type("27,19,15").Press("Enter").Type("3").After(1000);
  RunMenu();
  // Utility 1 sends the configured "0," as the single byte 0; the other three bytes are the fields
  // typed into utility 2.
  std::vector<uint8_t> expected = {0, 27, 19, 15};
  const std::vector<uint8_t> testLine = Bytes(kEnglishTestLine);
  expected.insert(expected.end(), testLine.begin(), testLine.end());
  // The bytes 10, 13, 13, 10 close the test line of utility 2; the last 12 is the form feed of
  // utility 3.
  expected.insert(expected.end(), {10, 13, 13, 10, 12});
  EXPECT_EQ(machine.PrinterBytes(), expected);
  EXPECT_EQ(ScreenCells(19, 12, 34), " Your choice <1 - 8> : ") << "the choices are offered again";
  // The string typed into utility 2 must reach neither the configuration in memory nor the file,
  // or utility 1 would send it from then on.
  EXPECT_EQ(menu.config.printerString, "0,") << "the typed string is used once";
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), "E\r\n113\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n");
}

TEST_F(UtilitiesTest, UtilityOneSendsTheConfiguredString) {
  // Three ways to write a field: 27 in decimal, $1b in hexadecimal, which is 27 again, and -1,
  // which goes out as the byte 255. The comma at the end adds no fourth byte.
  WriteConfig('E', 113, 27, "MAIN MENU", "", "27,$1b,-1,");
  machine.Press("F5").Type("1").Press("Esc");
  RunMenu();
  EXPECT_EQ(machine.PrinterBytes(), (std::vector<uint8_t>{27, 27, 255}));
}

TEST_F(UtilitiesTest, UtilityTwoExplainsAndAsksForTheString) {
  // Enter is left out on purpose, so the run ends inside the dialogue with the explanation and the
  // half-typed string still on the screen.
  machine.Press("F5").Type("2").Type("27").After(1000);
  RunMenu();
  const std::vector<std::string> rows = {
      "",
      "PRINTER CONFIGURATION FACILITY",
      "",
      "Printer configuration string must be given in decimal",
      "form and each command separated by a comma. Press",
      "ENTER when done.",
      "",
      "For example : 27,19,15",
      "",
      "Configuration string : 27",
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string cells = ScreenCells(8 + static_cast<int>(i), 12, 68);
    cells.erase(cells.find_last_not_of(' ') + 1);
    EXPECT_EQ(cells, rows[i]) << "inner row " << i + 1;
  }
  EXPECT_TRUE(machine.PrinterBytes().empty()) << "nothing before Enter";
}

TEST_F(UtilitiesTest, UtilityTwoInFrench) {
  WriteConfig('F');
  // Here 12 is the typed configuration string, not utility 3's form feed, so it comes before the
  // test line and nothing follows the closing 10, 13, 13, 10.
  machine.Press("F5").Type("2").Type("12").Press("Enter").After(1000);
  RunMenu();
  std::vector<uint8_t> expected = {12};
  const std::vector<uint8_t> testLine = Bytes(kFrenchTestLine);
  expected.insert(expected.end(), testLine.begin(), testLine.end());
  expected.insert(expected.end(), {10, 13, 13, 10});
  EXPECT_EQ(machine.PrinterBytes(), expected);
}

TEST_F(UtilitiesTest, UtilityTwoReportsAnInvalidFieldInTheMenusFrench) {
  WriteConfig('F');
  machine.Press("F5").Type("2").Type("27,x").Press("Enter").After(1000);
  RunMenu();
  EXPECT_EQ(ScreenCells(10, 12, 67), "La chaîne d'instructions est erronée. Pressez une clé...");
  // The fields are sent one after another, not checked as a whole first: 27 has already gone out
  // when x is found invalid. The test line is then left out.
  EXPECT_EQ(machine.PrinterBytes(), (std::vector<uint8_t>{27}));
}

TEST_F(UtilitiesTest, ANotReadyPrinterShowsTheReasonsAndItsEscClosesTheWindow) {
  const std::string before = QuietMainScreen();
  // Utilities 1 and 3 are the two that print without asking for anything first, so the message
  // follows the choice directly.
  for (const char* choice : {"1", "3"}) {
    FakeMachine off;
    UseMachine(off);
    off.SetPrinterStatus(0x30);
    // The 1 and the a come while the message stands and must not end it. The single bell counted
    // below shows that they do not raise it a second time either.
    off.Press("F5").Type(choice).Type("1").Type("a").After(1000);
    RunMenu();
    EXPECT_EQ(ScreenCells(9, 12, 32), "Either your printer :") << choice;
    EXPECT_EQ(ScreenCells(11, 12, 25), "  - is not on.");
    EXPECT_EQ(ScreenCells(14, 12, 30), "  - does not exist.");
    EXPECT_EQ(off.Bells(), 1);

    FakeMachine offThenEsc;
    UseMachine(offThenEsc);
    offThenEsc.SetPrinterStatus(0x30);
    offThenEsc.Press("F5").Type(choice).Type("x").Press("Esc").After(1000);
    RunMenu();
    EXPECT_EQ(ScreenText(), before) << "Esc ended the message and closed the window";
    EXPECT_TRUE(offThenEsc.PrinterBytes().empty());
  }
  // The machines of the loop end with each pass, so the fixture's own must be the installed one
  // again before the test is left.
  InstallMachine(&machine);
}

TEST_F(UtilitiesTest, TheRunSetupUtilityStartsSetupWithTheLanguageAndRereadsTheConfiguration) {
  directory.Write("SETUPVLD.sh", "exit 0\n");
  std::string directoryWhileRunning;
  // The callback plays the setup program, and its return value is the child's exit code. It
  // changes the configuration file during the run, so the French title can reach the screen only
  // if the menu reads the file again afterwards.
  machine.OnChild([&](const ChildRequest&) {
    directoryWhileRunning = CurrentDirectory(0, 70);
    WriteConfig('F', 113, 27, "NOUVEAU TITRE");
    return 0;
  });
  machine.Press("F5").Type("5").After(1000);
  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.scriptEnded);
  ASSERT_EQ(machine.Children().size(), 1u);
  const ChildRequest& child = machine.Children()[0].request;
  // A .sh file is handed to /bin/sh, with the language as the last argument. That is E, the
  // language at the moment of the start, although the file says F by the time the child ends.
  EXPECT_EQ(child.argv, (std::vector<std::string>{"/bin/sh", directory.PathOf("SETUPVLD.sh"), "E"}));
  EXPECT_EQ(directoryWhileRunning, "C:\\");
  EXPECT_EQ(menu.config.language, 'F');
  // The title is centred anew: its 13 characters in the 76 columns from 3 to 78 leave 31 blanks on
  // the left and 32 on the right, so it starts at column 34.
  EXPECT_EQ(ScreenCells(3, 34, 46), "NOUVEAU TITRE");
  EXPECT_NE(ScreenRow(21).find("Votre choix <A - Z> :"), std::string::npos);
  // Row 7 is the line of letter A and also where the utilities window has its top border from
  // column 10 on, so leftovers of the window would show here.
  EXPECT_EQ(ScreenCells(7, 3, 20), "   A -" + std::string(12, ' ')) << "the utilities window is gone";
}

TEST_F(UtilitiesTest, TheSetupProgramGetsTheLanguageTheScreenShows) {
  directory.Write("SETUPVLD.sh", "exit 0\n");
  // Only a capital E counts as English; another letter, even a small e, gives a French screen.
  // Setup must be passed E or F to match the screen, not the raw letter from the file.
  const struct {
    char configured;
    const char* passed;
  } cases[] = {{'E', "E"}, {'F', "F"}, {'X', "F"}, {'e', "F"}};
  for (const auto& c : cases) {
    FakeMachine fresh;
    UseMachine(fresh);
    WriteConfig(c.configured);
    fresh.Press("F5").Type("5").After(1000);
    Run([] { RunMenuProgram(); });
    ASSERT_EQ(fresh.Children().size(), 1u) << c.configured;
    EXPECT_EQ(fresh.Children()[0].request.argv.back(), c.passed) << c.configured;
  }
  InstallMachine(&machine);
}

TEST_F(UtilitiesTest, AFailingSetupProgramLeavesItsReportUnderTheReturnPrompt) {
  directory.Write("SETUPVLD.sh", "exit 0\n");
  machine.OnChild([&](const ChildRequest&) {
    return 101;  // its save failed, and it said so on the screen
  });
  machine.Press("F5").Type("5").After(1000);
  ASSERT_TRUE(RunMenu().scriptEnded);
  EXPECT_NE(machine.TeletypeText().find("\r\nPress any key to return to VELDORIN..."), std::string::npos)
      << "the report stands until a key";
  EXPECT_EQ(machine.Bells(), 1);

  // The counterpart on a fresh machine: no callback is set, so the child ends well, and the return
  // prompt must stay away.
  FakeMachine succeeding;
  UseMachine(succeeding);
  succeeding.Press("F5").Type("5").After(1000);
  ASSERT_TRUE(Run([] { RunMenuProgram(); }).scriptEnded);
  ASSERT_EQ(succeeding.Children().size(), 1u);
  EXPECT_EQ(succeeding.TeletypeText().find("Press any key"), std::string::npos) << "a good end goes straight back";
  EXPECT_NE(ScreenRow(21).find("Your choice <A - Z> :"), std::string::npos);
  InstallMachine(&machine);
}

TEST_F(UtilitiesTest, ASetupProgramThatRemovedTheMenusDirectoryLeavesTheMenuInItsParent) {
  // The menu starts in a subdirectory with its own configuration and setup program, while the item
  // file lies in the parent. Its entry can appear on the screen only if the menu has moved up and
  // read the files there.
  directory.MakeDirectory("gone");
  directory.Write("gone/VELDORIN.VLD", directory.Read("VELDORIN.VLD"));
  directory.Write("gone/SETUPVLD.sh", "exit 0\n");
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "From the root", "C", "", "X"}}));
  host::StartAtHostDirectory(directory.PathOf("gone"));
  machine.OnChild([&](const ChildRequest&) {
    // rmdir removes only an empty directory, so both files have to go first. A further file added
    // to this directory must be removed here too, or the directory survives and the test shows
    // nothing.
    for (const char* file : {"gone/VELDORIN.VLD", "gone/SETUPVLD.sh"}) std::remove(directory.PathOf(file).c_str());
    rmdir(directory.PathOf("gone").c_str());
    return 0;
  });
  // The space answers the wait for a key that follows the notice about the lost directory; without
  // it the main screen would not be back.
  machine.Press("F5").Type("5").Type(" ").After(1000);
  ASSERT_TRUE(RunMenu().scriptEnded);
  EXPECT_NE(machine.TeletypeText().find("Directory C:\\gone no longer exists - menu now in C:\\\r\n"),
            std::string::npos)
      << machine.TeletypeText();
  EXPECT_EQ(CurrentDirectory(0, 70), "C:\\");
  EXPECT_EQ(ScreenCells(7, 10, 22), "From the root");
}

// A setup program that cannot be found or started is said so on one line of the utilities
// window, in the language the screen speaks, until a key taken whole; the main screen then comes
// back as it stood. The configuration is not read again: a switch of utility 8 stays.
TEST_F(UtilitiesTest, ASetupProgramThatCannotBeStartedIsSaidSoUntilAKeyAndNothingIsReadAgain) {
  struct Case {
    const char* name;
    std::function<void(FakeMachine&)> before;  // keys before F5 5
    std::function<void()> place;               // what stands where the setup program is looked for
    std::string message;
    char language;  // the menu's afterwards
  };
  const auto nothing = [] {};
  // The switch changes the language in memory only and the file still says E. Finding F at the end
  // therefore proves that the configuration was not read again.
  const auto switchToFrench = [](FakeMachine& m) { m.Press("F5").Type("8"); };
  const std::vector<Case> cases = {
      {"missing", [](FakeMachine&) {}, nothing, " Setup program SETUPVLD not found. Press a key...", 'E'},
      {"missing, after a switch to French", switchToFrench, nothing,
       " Programme SETUPVLD introuvable. Pressez une clé...", 'F'},
      {"a directory in its place", [](FakeMachine&) {}, [&] { directory.MakeDirectory("SETUPVLD"); },
       " SETUPVLD cannot be started. Press a key...", 'E'},
      {"a directory in its place, in French", switchToFrench, [&] { directory.MakeDirectory("SETUPVLD"); },
       " Impossible de lancer SETUPVLD. Pressez une clé...", 'F'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the directory a previous case may have put there, before this case sets up its own.
    // On the first passes there is nothing to remove and the failure is ignored.
    rmdir(directory.PathOf("SETUPVLD").c_str());
    c.place();
    // The main screen as it stands before utility 5.
    FakeMachine quiet;
    UseMachine(quiet);
    // The same opening keys as in the runs below, so the screen to compare with is already in the
    // language that the case switches to.
    c.before(quiet);
    quiet.After(1000);
    RunMenu();
    const std::string before = ScreenText();

    FakeMachine run;
    UseMachine(run);
    // Setup is also looked for beside the menu program, so that place is pointed at a directory
    // that does not exist; otherwise a setup program there could be found.
    run.SetProgramDirectory(directory.PathOf("nowhere"));
    c.before(run);
    // No key follows the 5, so the run ends with the message still waiting on the screen.
    run.Press("F5").Type("5");
    ASSERT_TRUE(RunMenu().scriptEnded);
    EXPECT_TRUE(run.Children().empty());
    std::string line = ScreenCells(9, 12, 68);
    EXPECT_EQ(line.erase(line.find_last_not_of(' ') + 1), c.message) << "one line of the window";
    EXPECT_TRUE(CellsHaveAttribute(9, 12, 68, 27)) << "in the window's colour";
    EXPECT_NE(ScreenRow(7).find("Utilit"), std::string::npos) << "in the utilities window: " << ScreenRow(7);
    EXPECT_EQ(ScreenText().find("Press any key to return"), std::string::npos);

    // The key that ends the message is taken whole: F1's scan code opens no help afterwards.
    FakeMachine keyed;
    UseMachine(keyed);
    keyed.SetProgramDirectory(directory.PathOf("nowhere"));
    c.before(keyed);
    keyed.Press("F5").Type("5").Press("F1").After(1000);
    ASSERT_TRUE(RunMenu().scriptEnded);
    EXPECT_EQ(ScreenText(), before) << "the main screen as it stood";
    EXPECT_EQ(menu.config.language, c.language);
  }
  rmdir(directory.PathOf("SETUPVLD").c_str());
  UseMachine(machine);
}

// A program that is found but that the host cannot start (a missing "#!" interpreter, say).
TEST_F(UtilitiesTest, ASetupProgramTheHostCannotStartIsSaidSo) {
  directory.Write("SETUPVLD.sh", "exit 0\n");
  // A negative errno says that the start itself failed, unlike an exit code such as 101 from a
  // program that ran. The request is still recorded, so one child is counted here, where a missing
  // program gives none.
  machine.OnChild([](const ChildRequest&) { return -ENOEXEC; });
  machine.Press("F5").Type("5");
  ASSERT_TRUE(RunMenu().scriptEnded);
  ASSERT_EQ(machine.Children().size(), 1u);
  EXPECT_NE(ScreenRow(9).find(" SETUPVLD cannot be started. Press a key..."), std::string::npos) << ScreenText();
}

TEST_F(UtilitiesTest, SetupIsFoundBesideTheMenuProgram) {
  directory.Write("bin/setupvld", "#!/bin/sh\n");
  // The file needs its execute bit because it is started directly: the argument list below begins
  // with its own path, without /bin/sh in front.
  chmod(directory.PathOf("bin/setupvld").c_str(), 0755);
  machine.SetProgramDirectory(directory.PathOf("bin"));
  machine.Press("F5").Type("5").After(1000);
  RunMenu();
  ASSERT_EQ(machine.Children().size(), 1u);
  EXPECT_EQ(machine.Children()[0].request.argv, (std::vector<std::string>{directory.PathOf("bin/setupvld"), "E"}));
}

class SortTest : public UtilitiesTest {};

TEST_F(SortTest, TheExampleTable) {
  // The letter C is left out to show that the sort closes gaps: three entries from A, B and D end
  // up on A to C.
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Payroll", "C", "\\PAY", "PAY"},
                                          {'B', "dos", "D", "\\DOS", "COMMAND"},
                                          {'D', "Accounts", "E", "", "ACC"}}));
  machine.Press("F5").Type("6").After(1000);
  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.scriptEnded);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({{'A', "Accounts", "E", "", "ACC"},
                                                    {'B', "Payroll", "C", "\\PAY", "PAY"},
                                                    {'C', "dos", "D", "\\DOS", "COMMAND"}}));
  EXPECT_EQ(ScreenCells(7, 10, 39), "Accounts" + std::string(22, ' '));
  EXPECT_EQ(ScreenCells(8, 10, 39), "Payroll" + std::string(23, ' '));
  EXPECT_EQ(ScreenCells(9, 10, 39), "dos" + std::string(27, ' '));
  EXPECT_EQ(ScreenCells(10, 10, 39), std::string(30, ' '));
  EXPECT_EQ(SlotOf('A').drive, 'E');
  EXPECT_EQ(SlotOf('C').program, "COMMAND");
  // D gave its entry away and is now a blank slot, but it keeps its letter: letters belong to the
  // places, and only the other fields move.
  EXPECT_EQ(SlotOf('D').definition, " ");
  EXPECT_EQ(SlotOf('D').letter, 'D');
  EXPECT_EQ(ScreenRow(7).find("Utilities"), std::string::npos) << "the main screen was drawn anew";
}

TEST_F(SortTest, ByteOrderWithCapitalsBracesAndAccentsAndTheOrderOfEqualDefinitions) {
  // The first bytes decide: Z (5A) before a (61), before { (7B), before the accented letter (82).
  // The empty text comes first and "Zo" before the longer "Zoo". The two equal "Zo" keep their
  // order, FIVE from E before SEVEN from G.
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "\x82t\x82", "C", "\\1", "ONE"},  // "été" in code page 437
                                          {'B', "{Undefined}", "C", "\\2", "TWO"},
                                          {'C', "apple", "C", "\\3", "THREE"},
                                          {'D', "Zoo", "C", "\\4", "FOUR"},
                                          {'E', "Zo", "C", "\\5", "FIVE"},
                                          {'F', "", "C", "\\6", "SIX"},
                                          {'G', "Zo", "C", "\\7", "SEVEN"}}));
  machine.Press("F5").Type("6").After(1000);
  RunMenu();
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({{'A', "", "C", "\\6", "SIX"},
                                                    {'B', "Zo", "C", "\\5", "FIVE"},
                                                    {'C', "Zo", "C", "\\7", "SEVEN"},
                                                    {'D', "Zoo", "C", "\\4", "FOUR"},
                                                    {'E', "apple", "C", "\\3", "THREE"},
                                                    {'F', "{Undefined}", "C", "\\2", "TWO"},
                                                    {'G', "\x82t\x82", "C", "\\1", "ONE"}}));
}

TEST_F(SortTest, AnAlreadySortedTableIsStillWrittenAndTheScreenDrawnAgain) {
  const std::string sorted = ArrayFile({{'A', "Alpha", "C", "\\A", "A"}, {'B', "Beta", "C", "\\B", "B"}});
  directory.Write("ARRAY.VLD", sorted + "left over\r\n");
  struct stat old {};
  ASSERT_EQ(stat(directory.PathOf("ARRAY.VLD").c_str(), &old), 0);
  const std::string before = QuietMainScreen();
  machine.Press("F5").Type("6").After(1000);
  RunMenu();
  struct stat now {};
  ASSERT_EQ(stat(directory.PathOf("ARRAY.VLD").c_str(), &now), 0);
  // The contents are equal before and after, so only the inode number can show that a save took
  // place; writing into the same file would keep it.
  EXPECT_NE(now.st_ino, old.st_ino) << "replaced by a new file";
  EXPECT_EQ(directory.Read("ARRAY.VLD"), sorted + "left over\r\n") << "the lines past the 130th kept";
  EXPECT_EQ(ScreenText(), before) << "drawn anew, the clock at once";
}

// The sort draws the main screen anew; the clock stands on it at once, not a minute later.
TEST_F(SortTest, TheClockStandsAtOnceAfterTheSort) {
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Beta", "C", "\\B", "B"}, {'B', "Alpha", "C", "\\A", "A"}}));
  // The time starts at second 0, as far as possible from the next change of minute, which could
  // otherwise paint the clock and hide its absence from the first frame.
  machine.SetTime(DateTime{1989, 12, 4, 1, 10, 5, 0, 0});
  struct Frame {
    std::string slotA, clock;
  };
  std::vector<Frame> frames;
  // Collects slot A and the clock from each frame shown, since the final screen alone could not
  // tell whether the clock came late.
  machine.OnPresent([&](const uint8_t*) { frames.push_back({ScreenCells(7, 10, 14), ScreenCells(21, 62, 74)}); });
  machine.Press("F5").After(500).Type("6").After(500);
  RunMenu();
  // Slot A held "Beta" before the sort, so the first frame with "Alpha" is the first sorted one. A
  // later frame would not do, as the clock may have been added by then.
  const auto sorted = std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.slotA == "Alpha"; });
  ASSERT_NE(sorted, frames.end()) << "the sorted screen was shown";
  EXPECT_EQ(sorted->clock, "Time  = 10:05") << "the first frame of the sorted screen shows the clock";
}

// Only a definition of exactly one blank makes a blank slot, which sorts last. Every other
// definition is an entry that keeps its fields and its bytes and sorts by its code page 437
// bytes: the byte 255 (code page 437's no-break space), in a UTF-8 file a lone U+00A0, after
// every other entry; a character code page 437 lacks as '?', between '>' and '@'; an empty
// definition and one of two blanks first.
TEST_F(SortTest, OnlyOneBlankMakesABlankSlotAndEveryOtherDefinitionSortsByItsBytes) {
  struct Case {
    const char* name;
    std::vector<Entry> before, after;
    char nbspLetter;  // where the no-break space's entry is after the sort
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"code page 437",
       {{'A', "\xFF", "C", "\\NB", "NB"}, {'B', "Zebra", "C", "\\Z", "Z"}, {'C', "  ", "C", "\\TWO", "TWO"},
        {'E', "", "C", "", "EMPTY"}, {'F', " ", "D", "\\STILL", "BLANK"}},
       {{'A', "", "C", "", "EMPTY"}, {'B', "  ", "C", "\\TWO", "TWO"}, {'C', "Zebra", "C", "\\Z", "Z"},
        {'D', "\xFF", "C", "\\NB", "NB"}, {'F', " ", "D", "\\STILL", "BLANK"}},
       'D'},
      {"UTF-8",
       {{'A', "\xC2\xA0", "C", "\\NB", "NB"}, {'B', "A@", "C", "", "AT"}, {'C', "A\xE2\x82\xAC", "C", "", "EURO"},
        {'D', "A>", "C", "", "MORE"}, {'E', "Caf\xC3\xA9", "C", "", "CAFE"}},
       {{'A', "A>", "C", "", "MORE"}, {'B', "A\xE2\x82\xAC", "C", "", "EURO"}, {'C', "A@", "C", "", "AT"},
        {'D', "Caf\xC3\xA9", "C", "", "CAFE"}, {'E', "\xC2\xA0", "C", "\\NB", "NB"}},
       'E'},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine fresh;
    UseMachine(fresh);
    directory.Write("ARRAY.VLD", ArrayFile(c.before));
    fresh.Press("F5").Type("6").After(1000);
    ASSERT_TRUE(RunMenu().scriptEnded);
    // In the code page 437 case the four entries fill A to D and the blanks follow in their old
    // order: the one from D goes to E, and the one on F stays there with its drive, directory and
    // program.
    EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile(c.after));
    const MenuItem& nbsp = SlotOf(static_cast<uint8_t>(c.nbspLetter));
    // A slot holds code page 437 bytes whatever the file's encoding, so both cases give the one
    // byte 255 here, although the UTF-8 file has two bytes for it.
    EXPECT_EQ(nbsp.definition, "\xFF");
    EXPECT_FALSE(IsBlankSlot(nbsp)) << "an entry still";

    // It can still be launched.
    FakeMachine launching;
    UseMachine(launching);
    // The directory made in the first pass is still there in the second, so it is made only once.
    if (!directory.Exists("NB")) directory.MakeDirectory("NB");
    directory.Write("NB/NB.sh", "exit 0\n");
    // Turns the capital letter into the small one a user would type: D is 68, and 68 + 97 - 65
    // gives 100, which is d.
    launching.Type(std::string(1, static_cast<char>(c.nbspLetter + 'a' - 'A'))).Type(" ").After(1000);
    ASSERT_TRUE(RunMenu().scriptEnded);
    ASSERT_EQ(launching.Children().size(), 1u);
    EXPECT_EQ(launching.Children()[0].request.argv.back(), directory.PathOf("NB/NB.sh"));
  }
  UseMachine(machine);
}

TEST_F(SortTest, TheKeyAfterTheSortDoesNotLaunchAndTheNextLetterDoes) {
  directory.Write("ZZ.sh", "exit 0\n");
  directory.Write("ARRAY.VLD", ArrayFile({{'Z', "Last", "C", "", "ZZ"}}));
  // The sort brings the only entry from Z to A, so the a typed after it must find the new table in
  // memory and start ZZ.
  machine.Press("F5").Type("6").Type("a").After(1000);
  RunMenu();
  ASSERT_EQ(machine.Children().size(), 1u) << "A holds the entry now";
  EXPECT_EQ(machine.Children()[0].request.argv.back(), directory.PathOf("ZZ.sh"));
}

class DosShellTest : public UtilitiesTest {};

TEST_F(DosShellTest, RunsTheShellUnderTheYellowLineAndPutsTheDirectoryBack) {
  directory.MakeDirectory("menu");
  directory.MakeDirectory("elsewhere");
  directory.Write("menu/VELDORIN.VLD", directory.Read("VELDORIN.VLD"));
  host::StartAtHostDirectory(directory.PathOf("menu"));
  machine.SetEnvironment("SHELL", "/bin/bash");
  std::string screenWhileRunning;
  uint8_t attributeWhileRunning = 0;
  // The screen and colour have to be taken here, while the shell runs; the menu's own screen is
  // back once the run is over.
  machine.OnChild([&](const ChildRequest&) {
    screenWhileRunning = ScreenRow(1) + "|" + ScreenRow(2);
    attributeWhileRunning = CellAttribute(1, 1);
    ChangeDirectory("C:\\elsewhere");  // what the user does in the shell
    return 0;
  });
  const std::string before = QuietMainScreen();
  machine.Press("F5").Type("7").After(1000);
  RunMenu();
  ASSERT_EQ(machine.Children().size(), 1u);
  EXPECT_EQ(machine.Children()[0].request.argv, (std::vector<std::string>{"/bin/bash"}));
  EXPECT_EQ(machine.Children()[0].request.workingDirectory, directory.PathOf("menu"));
  // The bar separates rows 1 and 2: nothing after it means that the row under the line is empty,
  // so the old screen was cleared for the shell.
  EXPECT_EQ(screenWhileRunning, "Type EXIT to return to VELDORIN...|");
  EXPECT_EQ(attributeWhileRunning, 14);
  EXPECT_EQ(CurrentDirectory(0, 70), "C:\\menu");
  // The DOS directory and the host process's own directory are separate state. Both must go back,
  // because a child started later could otherwise begin in the wrong place.
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), directory.PathOf("menu")) << "children start there again";
  EXPECT_EQ(ScreenText(), before) << "the screen comes back as it was";
}

TEST_F(DosShellTest, TheFrenchLine) {
  WriteConfig('F');
  std::string line;
  machine.OnChild([&](const ChildRequest&) {
    line = ScreenRow(1);
    return 0;
  });
  machine.Press("F5").Type("7").After(1000);
  RunMenu();
  EXPECT_EQ(line, "Tapez EXIT pour retourner à VELDORIN...");
}

TEST_F(DosShellTest, ARemovedDirectoryTakesTheMenuToItsParentWhoseFilesItReads) {
  directory.MakeDirectory("menu");
  // The lost directory lies two levels down, so that its parent is not the root of the drive. The
  // parent has an item file but no configuration, which tells the two reads apart afterwards.
  directory.MakeDirectory("menu/gone");
  directory.Write("menu/gone/VELDORIN.VLD", directory.Read("VELDORIN.VLD"));
  directory.Write("menu/ARRAY.VLD", ArrayFile({{'A', "Left behind", "C", "", "X"}}));
  host::StartAtHostDirectory(directory.PathOf("menu/gone"));
  machine.OnChild([&](const ChildRequest&) {
    // cd .. && rm -rf gone && exit
    ChangeDirectory("C:\\menu");
    std::remove(directory.PathOf("menu/gone/VELDORIN.VLD").c_str());
    rmdir(directory.PathOf("menu/gone").c_str());
    return 0;
  });
  machine.Press("F5").Type("7").After(1000);
  const RunOutcome waiting = RunMenu();
  ASSERT_TRUE(waiting.scriptEnded) << "the menu goes on";
  EXPECT_NE(machine.TeletypeText().find("Directory C:\\menu\\gone no longer exists - menu now in C:\\menu\r\n"),
            std::string::npos)
      << machine.TeletypeText();
  EXPECT_NE(machine.TeletypeText().find("Press any key to return to VELDORIN..."), std::string::npos)
      << "the notice waits for a key";

  FakeMachine second;
  UseMachine(second);
  // The first run removed this directory, so it has to be built again before the second, which
  // goes past the notice with a space.
  directory.MakeDirectory("menu/gone");
  directory.Write("menu/gone/VELDORIN.VLD", directory.Read("VELDORIN.VLD"));
  host::StartAtHostDirectory(directory.PathOf("menu/gone"));
  second.OnChild([&](const ChildRequest&) {
    ChangeDirectory("C:\\menu");
    std::remove(directory.PathOf("menu/gone/VELDORIN.VLD").c_str());
    rmdir(directory.PathOf("menu/gone").c_str());
    return 0;
  });
  second.Press("F5").Type("7").Type(" ").After(1000);
  const RunOutcome after = Run([] { RunMenuProgram(); });
  ASSERT_TRUE(after.scriptEnded);
  EXPECT_EQ(CurrentDirectory(0, 70), "C:\\menu");
  EXPECT_EQ(ScreenCells(7, 10, 39), "Left behind" + std::string(19, ' ')) << "the entries of C:\\menu are shown";
  EXPECT_TRUE(menu.configMissing) << "C:\\menu holds no configuration: the defaults hold";
  InstallMachine(&machine);
}
class LanguageSwitchTest : public UtilitiesTest {};

TEST_F(LanguageSwitchTest, TheMainScreenHelpAndClockFollowTheNewLanguageInMemoryOnly) {
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Word processor", "C", "\\WP", "WP"}}));
  directory.Write("HELP.VLD", "English help\r\n");
  // The literal is split after the escape because the next letter, a, is also a hexadecimal digit
  // and would be read as part of it.
  directory.Write("AIDE.VLD",
                  "Aide en fran\x87"
                  "ais\r\n");
  machine.SetTime({2026, 3, 2, 1, 10, 30, 0, 0});  // a Monday
  // F1 follows the switch without an Esc between them: utility 8 closes the window itself, so the
  // key reaches the main screen and opens the help.
  machine.Press("F5").Type("8").Press("F1").After(1000);
  RunMenu();
  EXPECT_EQ(menu.config.language, 'F');
  EXPECT_NE(ScreenRow(21).find("Votre choix <A - Z> :"), std::string::npos);
  EXPECT_NE(ScreenRow(21).find("Heure"), std::string::npos) << "the clock was drawn again: " << ScreenRow(21);
  EXPECT_NE(ScreenRow(5).find("Lundi"), std::string::npos) << ScreenRow(5);
  EXPECT_NE(ScreenRow(23).find("Aide"), std::string::npos);
  EXPECT_EQ(ScreenCells(7, 10, 23), "Word processor") << "definitions as stored";
  EXPECT_NE(ScreenText().find("Aide en français"), std::string::npos) << "F1 opens AIDE.VLD";
  EXPECT_EQ(ScreenText().find("English help"), std::string::npos);
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), "E\r\n113\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n") << "not written";
}

TEST_F(LanguageSwitchTest, SwitchingTwiceGivesEnglishAgainAndARestartTheConfiguredLanguage) {
  // F5 is needed again before the second 8, since the first switch has already gone back to the
  // main screen.
  machine.Press("F5").Type("8").Press("F5").Type("8").After(1000);
  RunMenu();
  EXPECT_EQ(menu.config.language, 'E');
  EXPECT_NE(ScreenRow(21).find("Your choice <A - Z> :"), std::string::npos);

  FakeMachine restart;
  UseMachine(restart);
  WriteConfig('F');
  restart.Press("F5").Type("8").After(1000);
  Run([] { RunMenuProgram(); });
  EXPECT_EQ(menu.config.language, 'E');
  FakeMachine again;
  UseMachine(again);
  // Starts on the same file with no switch: the E left in memory by the run before must give way
  // to the F that the file still holds.
  again.After(1000);
  Run([] { RunMenuProgram(); });
  EXPECT_EQ(menu.config.language, 'F') << "the file's language at the next start";
  InstallMachine(&machine);
}

}  // namespace
