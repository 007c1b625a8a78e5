// The main screen as drawn, in both languages and on colour and monochrome screens, and the
// main loop: the keys it acts on, the exit, and keys it must ignore.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundations/console.h"
#include "menu/main_screen.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"

namespace {

using MainScreenTest = MenuTest;

// Monday 4 December 1989 (the fake machine's date), English, default configuration.
constexpr const char* kEnglishMainScreen = R"(
╔═════════════════ V E L D O R I N  v.1.2 (c) Veldorin Works ═════════════════╗
║                                                                             ║
║                                  MAIN MENU                                  ║
║                                                                             ║
║                           Monday, 4 December, 1989                          ║
║ ═══════════════════════════════════════════════════════════════════════════ ║
║    A -                                 N -                                  ║
║    B -                                 O -                                  ║
║    C -                                 P -                                  ║
║    D -                                 Q -                                  ║
║    E -                                 R -                                  ║
║    F -                                 S -                                  ║
║    G -                                 T -                                  ║
║    H -                                 U -                                  ║
║    I -                                 V -                                  ║
║    J -                                 W -                                  ║
║    K -                                 X -                                  ║
║    L -                                 Y -                                  ║
║    M -                                 Z -                                  ║
║ ═══════════════════════════════════════════════════════════════════════════ ║
║    Your choice <A - Z> :                                                    ║
║ ═══════════════════════════════════════════════════════════════════════════ ║
║    F1-Help   F2-Add      F3-Delete   F4-Modify   F5-Utilities   F10-Quit    ║
║                                                                             ║
╚═════════════════════════════════════════════════════════════════════════════╝)";

TEST_F(MainScreenTest, EnglishScreenWithTheDefaults) {
  DrawMainScreen();
  EXPECT_EQ("\n" + ScreenText(), kEnglishMainScreen);
  EXPECT_EQ(CursorColumn(), 73) << "after the last label, in the inner window";
}

TEST_F(MainScreenTest, ColoursOnAColourScreen) {
  DrawMainScreen();
  const uint8_t main = 113;     // blue on light grey
  const uint8_t bright = 0x7F;  // bright white on the same background
  EXPECT_TRUE(CellsHaveAttribute(1, 1, 79, main));
  EXPECT_TRUE(CellsHaveAttribute(7, 3, 8, bright)) << "letter line A";
  EXPECT_TRUE(CellsHaveAttribute(19, 42, 45, bright)) << "letter line Z";
  EXPECT_TRUE(CellsHaveAttribute(7, 10, 39, main)) << "the definitions' columns";
  EXPECT_TRUE(CellsHaveAttribute(23, 3, 8, bright)) << "key name F1-";
  EXPECT_TRUE(CellsHaveAttribute(23, 9, 12, main)) << "label Help";
  EXPECT_TRUE(CellsHaveAttribute(23, 67, 70, bright)) << "key name F10-";
  EXPECT_TRUE(CellsHaveAttribute(21, 3, 27, main)) << "the prompt";
  EXPECT_EQ(CellAttribute(80, 1), main) << "column 80 is cleared in the main colour, left blank";
  EXPECT_EQ(CellCharacter(80, 12), ' ');
}

TEST_F(MainScreenTest, MonochromeScreenWritesLettersAndKeysInTheMainColour) {
  machine.SetMonochrome(true);
  ResetConsole();
  menu.config.mainColor = 7;
  DrawMainScreen();
  EXPECT_TRUE(CellsHaveAttribute(7, 3, 8, 7));
  EXPECT_TRUE(CellsHaveAttribute(23, 3, 70, 7));
}

TEST_F(MainScreenTest, FrenchTexts) {
  menu.config.language = 'F';
  DrawMainScreen();
  EXPECT_EQ(ScreenCells(5, 29, 51), "Lundi, 4 décembre, 1989");
  EXPECT_EQ(ScreenCells(21, 3, 27), "   Votre choix <A - Z> : ");
  EXPECT_EQ(ScreenRow(23), "║    F1-Aide   F2-Ajouter  F3-Effacer  F4-Modifier F5-Utilitaires F10-Fin     ║");
}

TEST_F(MainScreenTest, AnyLanguageButEnglishGivesFrenchTexts) {
  menu.config.language = 'e';
  DrawMainScreen();
  EXPECT_EQ(ScreenCells(21, 3, 27), "   Votre choix <A - Z> : ");
}

TEST_F(MainScreenTest, TitlesAreCentredUpTo76Characters) {
  menu.config.title1 = std::string(76, 'T');
  menu.config.title2 = "";
  DrawMainScreen();
  EXPECT_EQ(ScreenCells(3, 3, 78), std::string(76, 'T'));
  EXPECT_EQ(ScreenRow(4), "║                                                                             ║");
}

TEST_F(MainScreenTest, ALongerTitleStartsWhereTheCursorStandsAndRunsOn) {
  menu.config.title1 = std::string(78, 'T');  // centred column 0: the cursor stays at 1,1
  DrawMainScreen();
  EXPECT_EQ(ScreenCells(2, 3, 78), std::string(76, 'T'));
  EXPECT_EQ(ScreenCells(3, 3, 4), "TT") << "runs on to the next row at the window's edge";
}

using MainLoopTest = MenuTest;

TEST_F(MainLoopTest, F10ClearsTheScreenToLightGreyAndEndsWithCodeZero) {
  WriteConfig();
  machine.Press("F10");
  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.ended->exitCode, 0);
  EXPECT_EQ(ScreenText(), std::string(24, '\n'));
  EXPECT_TRUE(CellsHaveAttribute(1, 1, 80, 7));
  EXPECT_TRUE(CellsHaveAttribute(25, 1, 80, 7));
}

TEST_F(MainLoopTest, KeysThatAreNoChoiceDoNothing) {
  WriteConfig();
  machine.Press("Ctrl+C").Press("F6").Press("Up").Press("F12").Type("q1 ").Press("Esc");
  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.scriptEnded) << "the program is still waiting for a key";
  EXPECT_EQ(machine.Children().size(), 0u);
  EXPECT_EQ(ScreenCells(21, 3, 27), "   Your choice <A - Z> : ");
  EXPECT_EQ(CursorColumn(), 28) << "the cursor waits on the prompt row";
  EXPECT_EQ(CursorRow(), 20);
}

// Terminals that keep the function keys for themselves: Esc and a digit, or Alt and a digit,
// on the main screen. Each run is compared with the run of the function key itself.
class FunctionKeyStandInTest : public MenuTest {
 protected:
  struct Shown {
    std::string screen;
    RunOutcome outcome;
    size_t children = 0;
  };

  // The menu after `script` has pressed its keys, on a machine of its own.
  Shown ShownAfter(const std::function<void(FakeMachine&)>& script) {
    FakeMachine other;
    UseMachine(other);
    script(other);
    Shown shown;
    shown.outcome = RunMenu();
    shown.screen = ScreenText();
    shown.children = other.Children().size();
    UseMachine(machine);
    return shown;
  }

  void SetUp() override {
    WriteConfig();
    directory.Write("ARRAY.VLD", ArrayFile({{'A', "Word processor", "C", "", "WP"}, {'T', "Terminal", "C", "", "TT"}}));
    directory.Write("HELP.VLD", "Help for the menu\r\n");
    directory.Write("WP.sh", "echo words\n");
    directory.Write("TT.sh", "echo terminal\n");
  }
};

void ExpectSameEnd(const RunOutcome& got, const RunOutcome& wanted, const std::string& name) {
  EXPECT_EQ(got.ended.has_value(), wanted.ended.has_value()) << name;
  EXPECT_EQ(got.scriptEnded.has_value(), wanted.scriptEnded.has_value()) << name;
  if (got.ended && wanted.ended) {
    EXPECT_EQ(got.ended->exitCode, wanted.ended->exitCode) << name;
  }
}

TEST_F(FunctionKeyStandInTest, EscThenADigitWithinASecondAndAltWithADigitActAsTheFunctionKeys) {
  const std::string quiet = QuietMainScreen();
  const struct {
    char digit;
    const char* functionKey;
  } cases[] = {{'1', "F1"}, {'2', "F2"}, {'3', "F3"}, {'4', "F4"}, {'5', "F5"}, {'0', "F10"}};
  for (const auto& c : cases) {
    const std::string digit(1, c.digit);
    const Shown wanted = ShownAfter([&](FakeMachine& keys) { keys.Press(c.functionKey); });
    ASSERT_TRUE(wanted.outcome.ended.has_value() || wanted.screen != quiet) << c.functionKey << " does something";
    const Shown afterEsc = ShownAfter([&](FakeMachine& keys) { keys.Press("Esc").After(900).Type(digit); });
    EXPECT_EQ(afterEsc.screen, wanted.screen) << "Esc " << digit;
    ExpectSameEnd(afterEsc.outcome, wanted.outcome, "Esc " + digit);
    const Shown withAlt = ShownAfter([&](FakeMachine& keys) { keys.Press("Alt+" + digit); });
    EXPECT_EQ(withAlt.screen, wanted.screen) << "Alt+" << digit;
    ExpectSameEnd(withAlt.outcome, wanted.outcome, "Alt+" + digit);
  }
}

// A character that carries Alt+digit as its scan code (xterm's 8-bit meta, with meta_digits)
// is that function key on the main screen, and the character it is in a field.
TEST_F(FunctionKeyStandInTest, AnEightBitMetaDigitActsOnTheMainScreenAndIsTypedInAField) {
  const Shown wanted = ShownAfter([](FakeMachine& keys) { keys.Press("F5"); });
  const Shown meta = ShownAfter([](FakeMachine& keys) { keys.PressKey(PcKey{0xE6, 124}); });  // µ, Alt+5
  EXPECT_EQ(meta.screen, wanted.screen);
  const Shown f1 = ShownAfter([](FakeMachine& keys) { keys.Press("F1"); });
  const Shown none = ShownAfter([](FakeMachine& keys) { keys.PressKey(PcKey{0, 120}); });  // ¹, Alt+1
  EXPECT_EQ(none.screen, f1.screen);
  // In the modify dialogue's definition field µ is the character typed.
  ShownAfter([](FakeMachine& keys) {
    keys.Press("F4").Type("a1").PressKey(PcKey{0xE6, 124}).Type("m\r").Press("Esc");
  });
  EXPECT_NE(directory.Read("ARRAY.VLD").find("A\r\n\xE6m\r\n"), std::string::npos) << directory.Read("ARRAY.VLD");
}

TEST_F(FunctionKeyStandInTest, EscKeepsItsMeaningOtherwise) {
  const std::string quiet = QuietMainScreen();
  // A digit more than a second after Esc is a key of its own, and no choice.
  const Shown late = ShownAfter([](FakeMachine& keys) { keys.Press("Esc").After(1100).Type("1"); });
  EXPECT_TRUE(late.outcome.scriptEnded.has_value());
  EXPECT_EQ(late.screen, quiet);
  // Any other key after Esc is the choice it always was.
  const Shown letter = ShownAfter([](FakeMachine& keys) { keys.Press("Esc").After(300).Type("a"); });
  EXPECT_EQ(letter.children, 1u) << "the letter runs its entry";
  const Shown escapes =
      ShownAfter([](FakeMachine& keys) { keys.Press("Esc").After(500).Press("Esc").After(500).Type("0"); });
  EXPECT_TRUE(escapes.outcome.ended.has_value()) << "the second Esc starts its own second";
  // Esc and a digit stand for a function key on the main screen only: Esc closes the help
  // window, and the digit that follows reaches the main screen alone.
  const Shown inHelp = ShownAfter([](FakeMachine& keys) { keys.Press("F1").Press("Esc").After(100).Type("2"); });
  EXPECT_TRUE(inHelp.outcome.scriptEnded.has_value());
  EXPECT_EQ(inHelp.screen, quiet) << "no add dialogue";
}

TEST_F(FunctionKeyStandInTest, FunctionKeysWithShiftCtrlOrAltDoNothingOnTheMainScreen) {
  const std::string quiet = QuietMainScreen();
  // Shift-F1 84 (the code of 'T', whose slot is defined), Shift-F10 93, Ctrl-F1 94,
  // Ctrl-F10 103, Alt-F1 104, Alt-F10 113.
  for (const uint8_t scan : {84, 93, 94, 103, 104, 113}) {
    const Shown shown = ShownAfter([&](FakeMachine& keys) { keys.PressKey(PcKey{0, scan}); });
    EXPECT_TRUE(shown.outcome.scriptEnded.has_value()) << "scan " << int(scan) << " does not quit";
    EXPECT_EQ(shown.screen, quiet) << "scan " << int(scan);
    EXPECT_EQ(shown.children, 0u) << "scan " << int(scan);
  }
}

TEST_F(FunctionKeyStandInTest, APromptTakesAModifiedFunctionKeyWhole) {
  // Shift-F1 (scan code 84, the code of 'T') closes the help window, and no more.
  const Shown shown = ShownAfter([](FakeMachine& keys) { keys.Press("F1").PressKey(PcKey{0, 84}); });
  EXPECT_EQ(shown.children, 0u) << "entry T does not run";
  // The add dialogue's drive prompt passes over the whole key and takes the next letter.
  ShownAfter([](FakeMachine& keys) {
    keys.Press("F2").Type("c").Type("Calculator").Press("Enter").PressKey(PcKey{0, 84}).Type("d");
    keys.Press("Enter").Type("CALC").Press("Enter");
  });
  EXPECT_NE(directory.Read("ARRAY.VLD").find("C\r\nCalculator\r\nD\r\n"), std::string::npos)
      << directory.Read("ARRAY.VLD");
}

TEST_F(MainLoopTest, DefinitionsStandBesideTheirLetters) {
  WriteConfig();
  directory.Write("ARRAY.VLD",
                  ArrayFile({{'A', "Word processor", "C", "\\WP", "WP"}, {'Z', std::string(30, 'z'), "C", "", "ZED"}}));
  RunMenu();
  EXPECT_EQ(ScreenCells(7, 3, 40), "   A - Word processor                 ");
  EXPECT_EQ(ScreenCells(19, 42, 76), "Z - " + std::string(30, 'z') + " ");
}

}  // namespace
