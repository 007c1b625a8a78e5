// The titles dialogue: both lines asked in order, each entry replacing its title as typed.
#include "setup/titles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundations/console.h"
#include "tests/setup/setup_test.h"
#include "tests/support/plain_encoding.h"
#include "tests/support/screen_dump.h"

namespace {

using TitlesTest = SetupTest;

// One entry is typed, so the script ends as the dialogue waits for the second. The screen then
// shows the old second title and the new first one together.
TEST_F(TitlesTest, TheEnglishRowsAsTheSecondLineIsAwaited) {
  setup.config.title1 = "MAIN MENU";
  setup.config.title2 = "Accounts";
  machine.Type("ACME Ltd\r");
  ASSERT_TRUE(RunDialogue('E', EditTitles).scriptEnded);
  EXPECT_EQ(ScreenText(),
            "YOU HAVE TWO LINES FOR YOUR SCREEN TITLE.\n"
            "\n"
            "Current 1st line: MAIN MENU\n"
            "\n"
            "Input 1st line <ex: Company Name> :\n"
            "\n"
            "ACME Ltd\n"
            "\n"
            "Current 2nd line: Accounts\n"
            "\n"
            "Input 2nd line <ex: Dept. Name>   :\n"
            "\n"
            "\n\n\n\n\n\n\n\n\n\n\n\n");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 13);
  // The first title is already stored while the second is still awaited; it does not wait for the
  // end of the dialogue.
  EXPECT_EQ(setup.config.title1, "ACME Ltd");
}

// The heading takes two rows here, so everything below is one row lower than in English and the
// cursor waits on row 14. The second title is empty, and its row ends after the colon.
TEST_F(TitlesTest, TheFrenchRowsAsTheSecondLineIsAwaited) {
  setup.config.title1 = "MENU PRINCIPAL";
  machine.Type("Ma compagnie\r");
  ASSERT_TRUE(RunDialogue('F', EditTitles).scriptEnded);
  EXPECT_EQ(ScreenText(),
            "VOUS AVEZ DROIT A 2 LIGNES AU HAUT DE VOTRE\n"
            "ECRAN POUR LE TITRE.\n"
            "\n"
            "1ère ligne actuelle : MENU PRINCIPAL\n"
            "\n"
            "Inscrivez la 1ère ligne <ex: nom de la compagnie> :\n"
            "\n"
            "Ma compagnie\n"
            "\n"
            "2ème ligne actuelle :\n"
            "\n"
            "Inscrivez la 2ème ligne <ex: nom du service>      :\n"
            "\n"
            "\n\n\n\n\n\n\n\n\n\n\n");
  EXPECT_EQ(CursorRow(), 14);
}

// The two entries as typed, and the two titles that must result.
struct TitleCase {
  const char* label;
  std::string typed1, typed2;
  std::string title1, title2;
};

// Both titles start with text, so an entry that failed to replace its title would show. Enter
// alone does not mean "keep": it stores an empty title. Blanks are not trimmed, neither around the
// text nor when they are all there is.
TEST_F(TitlesTest, EachEntryReplacesItsTitleAsTyped) {
  const TitleCase cases[] = {
      {"both typed", "First", "Second", "First", "Second"},
      {"Enter alone empties a title", "", "Kept by typing it", "", "Kept by typing it"},
      {"both empty", "", "", "", ""},
      {"blanks are kept", "  A  ", " ", "  A  ", " "},
  };
  for (const TitleCase& c : cases) {
    ResetConsole();
    ResetSetupState();
    setup.config.title1 = "Old one";
    setup.config.title2 = "Old two";
    machine.Type(c.typed1).Type("\r").Type(c.typed2).Type("\r");
    ASSERT_TRUE(RunDialogue('E', EditTitles).returned) << c.label;
    EXPECT_EQ(setup.config.title1, c.title1) << c.label;
    EXPECT_EQ(setup.config.title2, c.title2) << c.label;
  }
}

// Esc drops the whole entry and the same line is still asked. Backspace drops one character: "Two"
// becomes "Tw", and the o completes it again.
TEST_F(TitlesTest, EscWhileTypingErasesTheEntryAndTheDialogueWaitsForEnter) {
  machine.Type("Wrong").Press("Esc").Type("Right\r").Type("Two").Press("Backspace").Type("o\r");
  ASSERT_TRUE(RunDialogue('E', EditTitles).returned);
  EXPECT_EQ(setup.config.title1, "Right");
  EXPECT_EQ(setup.config.title2, "Two");
}

// The title is longer than a screen row of 80, and its two halves differ, so a cut or a repeated
// part would show in the file. The second Enter leaves the other title empty.
TEST_F(TitlesTest, AHundredCharacterTitleIsKeptAndSavedWhole) {
  const std::string hundred = std::string(50, 'a') + std::string(50, 'B');
  machine.Type("2").Type(hundred).Type("\r\r").Press("Esc");
  const RunOutcome outcome = RunSetup({"e"});
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(ConfigFile(), ConfigBytes("E", "113", "27", hundred, "", "0,"));
}

// Of 130 characters the last four are dropped, and Enter still ends the full line.
TEST_F(TitlesTest, TheKeyboardLineHoldsAt126Characters) {
  machine.Type(std::string(130, 'x')).Type("\r\r");
  ASSERT_TRUE(RunDialogue('E', EditTitles).returned);
  EXPECT_EQ(setup.config.title1, std::string(126, 'x'));
}

// The label takes 18 cells, which leaves 62 of the 80 for the title; the other 38 go to row 4. The
// prompt moves from row 5 to row 6 and the cursor waits on row 8.
TEST_F(TitlesTest, ALongCurrentTitleWrapsAndMovesTheLaterRowsDown) {
  setup.config.title1 = std::string(100, 'T');  // as loaded from a file: up to 255 kept
  ASSERT_TRUE(RunDialogue('E', EditTitles).scriptEnded);
  EXPECT_EQ(ScreenRow(3), "Current 1st line: " + std::string(62, 'T'));
  EXPECT_EQ(ScreenRow(4), std::string(38, 'T'));
  EXPECT_EQ(ScreenRow(6), "Input 1st line <ex: Company Name> :");
  EXPECT_EQ(CursorRow(), 8);
}

// Titles typed as a UTF-8 terminal sends them, saved on Esc: in a UTF-8 VELDORIN.VLD (or an
// ASCII one or none where the settings say text_encoding = utf-8) what code page 437 lacks is
// written as typed; in a code page 437 one it is refused with the bell.
TEST_F(TitlesTest, TypedCharactersBeyondCodePage437ReachTheFileWhereItCanHoldThem) {
  // Code page 437 has neither of these two characters, but it does have é (byte 82 hexadecimal)
  // and ½, which the cases use for contrast.
  const std::string euro = "\xE2\x82\xAC", check = "\xE2\x9C\x93";
  const std::string utf8File = ConfigBytes("E", "113", "27", "Caf\xC3\xA9 " + euro, "Two", "0,");
  // The file before, the text_encoding setting, the two entries, the file after and the number of
  // bells, one for each refused character.
  struct Case {
    const char* name;
    std::string before;  // "" for none
    TextEncoding plain;
    std::string typed1, typed2;
    std::string after;
    int bells;
  };
  // The file's own bytes come before the setting: a UTF-8 file stays UTF-8 under Cp437, and one
  // with the byte 82 stays code page 437 under Utf8. The setting decides for an ASCII file or
  // none. A refused character is left out and the rest of the entry stays, so "Cost €5" becomes
  // "Cost 5". The euro sign is shown as '?', so typing "Café ?" again keeps the euro in the file,
  // while a typed check mark replaces it.
  const std::vector<Case> cases = {
      {"UTF-8: as typed", utf8File, TextEncoding::Cp437, "Cost " + euro + "5 \xC2\xBD", "Two",
       ConfigBytes("E", "113", "27", "Cost " + euro + "5 \xC2\xBD", "Two", "0,"), 0},
      {"UTF-8: typed over a title that shows the same '?'", utf8File, TextEncoding::Cp437, "Caf\xC3\xA9 " + check,
       "Two", ConfigBytes("E", "113", "27", "Caf\xC3\xA9 " + check, "Two", "0,"), 0},
      {"UTF-8: typed again as the screen shows it keeps the bytes read", utf8File, TextEncoding::Cp437, "Caf\xC3\xA9 ?",
       "Two", utf8File, 0},
      {"code page 437: refused with the bell", ConfigBytes("E", "113", "27", "Caf\x82", "", "0,"), TextEncoding::Utf8,
       "Cost " + euro + "5", "Caf\xC3\xA9", ConfigBytes("E", "113", "27", "Cost 5", "Caf\x82", "0,"), 1},
      {"ASCII with text_encoding = utf-8: in UTF-8", ConfigBytes("E", "113", "27", "Plain", "", "0,"),
       TextEncoding::Utf8, "Plain", "Price " + euro, ConfigBytes("E", "113", "27", "Plain", "Price " + euro, "0,"), 0},
      {"none with text_encoding = utf-8: a new file in UTF-8", "", TextEncoding::Utf8, "Caf\xC3\xA9", check,
       ConfigBytes("E", "113", "27", "Caf\xC3\xA9", check, "0,"), 0},
      {"none: a new file in code page 437", "", TextEncoding::Cp437, "Caf\xC3\xA9", check,
       ConfigBytes("E", "113", "27", "Caf\x82", "", "0,"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The object has a name so that it lives until the end of this pass; an unnamed one would be
    // destroyed before the program runs.
    const PlainEncoding setting(c.plain);
    // A new machine for each case starts with no keys and no bells, so the count below belongs to
    // this case alone.
    FakeMachine fresh;
    InstallMachine(&fresh);
    ResetConsole();
    ResetSetupState();
    std::remove(dir.PathOf("VELDORIN.VLD").c_str());
    if (!c.before.empty()) dir.Write("VELDORIN.VLD", c.before);
    fresh.Type("2").TypeUtf8(c.typed1 + "\r").TypeUtf8(c.typed2 + "\r").Press("Esc");
    ASSERT_TRUE(RunSetup({"e"}).ended);
    EXPECT_EQ(ConfigFile(), c.after);
    EXPECT_EQ(fresh.Bells(), c.bells);
  }
  // The machines of the loop no longer exist here, so the fixture's own is installed again.
  InstallMachine(&machine);
}

}  // namespace
