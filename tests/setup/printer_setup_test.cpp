// The printer dialogues of the setup program: the control string typed at choice 3 and what
// choice 4 sends of it, with the test line, or the not-ready message.
#include "setup/printer_setup.h"

#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/console.h"
#include "foundations/control_string.h"
#include "tests/setup/setup_test.h"
#include "tests/support/screen_dump.h"

namespace {

using PrinterSetupTest = SetupTest;

// ENTER ends the string, but no key is typed for the final "Press any key...", so the script runs
// out while the dialogue still waits and the screen can be read as the user sees it.
TEST_F(PrinterSetupTest, TheEnglishConfigurationRows) {
  machine.Type("27,19,15\r");
  ASSERT_TRUE(RunDialogue('E', ConfigurePrinter).scriptEnded) << "it waits for a key at the end";
  EXPECT_EQ(ScreenText(),
            "PRINTER CONFIGURATION FACILITY\n"
            "\n"
            "Printer configuration string must be given in decimal form\n"
            "and each command separated by a comma. Press ENTER when done.\n"
            "\n"
            "For example : 27,19,15\n"
            "\n"
            "Configuration string : 27,19,15\n"
            "\n"
            "On returning to the menu, we suggest you test your printer\n"
            "(option 4) prior to leaving this program. Press any key...\n"
            "\n\n\n\n\n\n\n\n\n\n\n\n\n");
  // The last row holds 58 characters, so the cursor stands in column 59. It has not moved to a new
  // row.
  EXPECT_EQ(CursorColumn(), 59) << "the cursor waits after the last text";
  EXPECT_EQ(CursorRow(), 11);
  // The stored string already has its closing comma, although the screen shows the text without
  // it.
  EXPECT_EQ(setup.config.printerString, "27,19,15,");
}

// The heading text takes one row more than in English, which moves the prompt from row 8 to row 9
// and the last row from 11 to 13.
TEST_F(PrinterSetupTest, TheFrenchConfigurationRows) {
  machine.Type("12\r");
  ASSERT_TRUE(RunDialogue('F', ConfigurePrinter).scriptEnded);
  EXPECT_EQ(ScreenText(),
            "CONFIGURATION D'IMPRIMANTE\n"
            "\n"
            "Les instructions se donnent en forme décimale. Chaque\n"
            "instruction doit être séparée par une virgule. Une fois\n"
            "terminé, pressez ENTER.\n"
            "\n"
            "Exemple : 27,19,15\n"
            "\n"
            "Instruction : 12\n"
            "\n"
            "Dès votre retour au menu, nous suggérons que vous\n"
            "procédiez à l'option 4 pour tester votre imprimante.\n"
            "Pressez une clé...\n"
            "\n\n\n\n\n\n\n\n\n\n\n");
  // "Pressez une clé..." fills 18 cells: é counts as one cell although it takes two bytes in the
  // UTF-8 source text.
  EXPECT_EQ(CursorColumn(), 19);
  EXPECT_EQ(CursorRow(), 13);
}

// The line as typed before Enter, and the string that must then be in the configuration.
struct StoredCase {
  std::string typed;
  std::string stored;
};

// The comma is added without looking at the text: an entry that already ends in one gets a second,
// and an empty entry becomes a lone comma. Nothing is checked at this point, so "x y" is stored
// too. The longest entry tried, 126 characters, becomes 127 with its comma.
TEST_F(PrinterSetupTest, WhatIsTypedIsStoredWithOneCommaAppended) {
  const StoredCase cases[] = {
      {"27,19,15", "27,19,15,"},
      {"27,19,15,", "27,19,15,,"},
      {"", ","},
      {"x y", "x y,"},
      {std::string(126, '9'), std::string(126, '9') + ","},
  };
  for (const StoredCase& c : cases) {
    // The console and the setup state start afresh for each case, but the machine does not. Its
    // printer bytes add up over the loop, so the single check after it covers all five cases.
    ResetConsole();
    ResetSetupState();
    machine.Type(c.typed).Type("\r").Type(" ");
    ASSERT_TRUE(RunDialogue('E', ConfigurePrinter).returned) << c.typed;
    EXPECT_EQ(setup.config.printerString, c.stored) << c.typed;
    EXPECT_EQ(machine.KeysLeft(), 0u) << "one key ends the dialogue";
  }
  EXPECT_TRUE(machine.PrinterBytes().empty()) << "nothing is sent at choice 3";
}

// Esc empties the entry without leaving the dialogue: the 7 typed next is the whole string. The k
// answers the wait for a key at the end.
TEST_F(PrinterSetupTest, EscWhileTypingErasesTheString) {
  machine.Type("1,2,3").Press("Esc").Type("7\r").Type("k");
  ASSERT_TRUE(RunDialogue('E', ConfigurePrinter).returned);
  EXPECT_EQ(setup.config.printerString, "7,");
}

// Builds the bytes expected at the printer: first those of the control string, then the test line,
// then six carriage return and line feed bytes in exactly this order. The vector comes by value,
// so it can be extended and returned.
std::vector<uint8_t> SentWithTestLine(std::vector<uint8_t> bytes) {
  for (const char c : kEnglishTestLine) bytes.push_back(static_cast<uint8_t>(c));
  for (const uint8_t b : {13, 10, 10, 13, 13, 10}) bytes.push_back(b);
  return bytes;
}

// Each search starts one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa". The callers use it to require that a message appears once and not once for
// each field.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// One run through choices 3 and 4. The bytes sent and the string saved are kept apart because the
// text is saved as typed even where a field of it is invalid.
struct TestPrinterCase {
  const char* label;
  const char* typed;    // at choice 3; nullptr: the string loaded (the default "0,")
  int invalidMessages;  // each waits for one key
  std::vector<uint8_t> sent;
  const char* saved;  // the printer string line of the file
};

// Through the whole program, so the string typed at choice 3 is the one choice 4 sends in
// the same run, before anything is saved.
TEST_F(PrinterSetupTest, ChoiceFourSendsTheStringAndTheTestLine) {
  // A final comma typed by hand leaves an empty fourth field, which costs one message while the
  // three numbers still go out. Values are cut to one byte: 300 becomes 300 - 256 = 44 and -1
  // becomes 255. $0C is read as hexadecimal 12, and the blank before 27 is accepted.
  const TestPrinterCase cases[] = {
      {"a typed string", "27,19,15", 0, SentWithTestLine({27, 19, 15}), "27,19,15,"},
      {"a typed final comma", "27,19,15,", 1, SentWithTestLine({27, 19, 15}), "27,19,15,,"},
      {"Enter alone", "", 1, SentWithTestLine({}), ","},
      {"the default string", nullptr, 0, SentWithTestLine({0}), "0,"},
      {"values as bytes", "300,-1,$0C, 27", 0, SentWithTestLine({44, 255, 12, 27}), "300,-1,$0C, 27,"},
  };
  for (const TestPrinterCase& c : cases) {
    machine = FakeMachine{};
    ResetConsole();
    ResetSetupState();
    // The Esc of the case before has saved a file. Left in place, it would be loaded, and the
    // default string case would start from "," instead of "0,".
    std::remove(dir.PathOf("VELDORIN.VLD").c_str());
    if (c.typed != nullptr) machine.Type("3").Type(c.typed).Type("\r").Type(" ");
    machine.Type("4");
    // Each message takes one key. With a key too few, the message would take the Esc meant for the
    // menu and the run would not end.
    for (int i = 0; i < c.invalidMessages; ++i) machine.Type("k");
    // Nothing waits after a successful send: the setup menu comes back and reads this Esc.
    machine.Press("Esc");
    const RunOutcome outcome = RunSetup({"e"});
    ASSERT_TRUE(outcome.ended) << c.label;
    EXPECT_EQ(machine.PrinterBytes(), c.sent) << c.label;
    EXPECT_EQ(machine.Bells(), 0) << c.label;
    EXPECT_EQ(ConfigFile(), ConfigBytes("E", "113", "27", "MAIN MENU", "", c.saved)) << c.label;
  }
}

// The string is put straight into the state and the dialogue is run alone. The empty field between
// the two commas gives one message and sends no byte, and the 15 after it is still sent.
TEST_F(PrinterSetupTest, AnInvalidFieldIsReportedAtItsComma) {
  setup.config.printerString = "27,,15,";
  machine.Type("k");
  ASSERT_TRUE(RunDialogue('E', TestPrinter).returned);
  EXPECT_EQ(machine.PrinterBytes(), SentWithTestLine({27, 15}));
  EXPECT_EQ(Occurrences(ScreenText(), "Configuration string is invalid. Press any key..."), 1);
}

// The lone comma is one empty field: one message in French, no control bytes, and then the test
// line.
TEST_F(PrinterSetupTest, TheFrenchInvalidFieldMessageAndTheEnglishTestLine) {
  setup.config.printerString = ",";
  machine.Type("k");
  ASSERT_TRUE(RunDialogue('F', TestPrinter).returned);
  EXPECT_EQ(Occurrences(ScreenText(), "La chaîne d'instruction est invalide. Pressez une clé..."), 1);
  EXPECT_EQ(machine.PrinterBytes(), SentWithTestLine({})) << "the English test line in both languages";
}

// A status byte for the printer and the eight screen rows expected for it, with "" for an empty
// row.
struct NotReadyCase {
  char language;
  uint8_t status;
  const char* rows[8];
};

// The three status values tried lead to the same message, which lists the possible causes without
// picking one. The bell sounds once, and neither the control string nor the test line is sent.
TEST_F(PrinterSetupTest, APrinterThatIsNotReadyGetsNothing) {
  const NotReadyCase cases[] = {
      {'E',
       0x00,
       {"Either your printer :", "", " - is not on.", " - is already busy.", " - is out of paper.",
        " - does not exist.", "", "Press any key..."}},
      {'E',
       0xD0,
       {"Either your printer :", "", " - is not on.", " - is already busy.", " - is out of paper.",
        " - does not exist.", "", "Press any key..."}},
      {'F',
       0x10,
       {"Soit que votre imprimante :", "", " - n'est pas en marche.", " - est déjà occupée.", " - n'a plus de papier.",
        " - n'existe pas.", "", "Pressez une clé..."}},
  };
  for (const NotReadyCase& c : cases) {
    machine = FakeMachine{};
    ResetConsole();
    ResetSetupState();
    // The status belongs to the machine, so it is set after the machine has been replaced for this
    // case.
    machine.SetPrinterStatus(c.status);
    machine.Type("x");
    const RunOutcome outcome = RunDialogue(c.language, TestPrinter);
    ASSERT_TRUE(outcome.returned) << "any one key returns";
    EXPECT_EQ(machine.KeysLeft(), 0u);
    EXPECT_EQ(machine.Bells(), 1);
    EXPECT_TRUE(machine.PrinterBytes().empty());
    for (int row = 1; row <= 8; ++row) EXPECT_EQ(ScreenRow(row), c.rows[row - 1]) << c.language << " row " << row;
    EXPECT_EQ(setup.config.printerString, "0,") << "kept for a later try";
  }
}

TEST_F(PrinterSetupTest, TheTestLineNamesTheProgram) {
  EXPECT_EQ(kEnglishTestLine.size(), 26u);
  EXPECT_NE(kEnglishTestLine.find("VELDORIN"), std::string_view::npos);
}

}  // namespace
