// The colour dialogue: the chart of the 128 attributes, the interpretation box, the current
// colours in their own attributes, the colour prompts, and the monochrome dialogue.
#include "setup/colours.h"

#include <gtest/gtest.h>

#include "foundations/console.h"
#include "tests/setup/setup_test.h"
#include "tests/support/screen_dump.h"

namespace {

using ColoursTest = SetupTest;

// The colour path as it waits at the first prompt, English, with the default colours.
const char* const kColourScreen =
    "┌──────────────────────────────────────────────────────────────────────────────┐\n"
    "│             Menu colors               │          Couleurs des menus          │\n"
    "└──────────────────────────────────────────────────────────────────────────────┘\n"
    "\n"
    "   0    1    2    3    4    5    6    7    8    9   10   11   12   13   14   15\n"
    "  16   17   18   19   20   21   22   23   24   25   26   27   28   29   30   31\n"
    "  32   33   34   35   36   37   38   39   40   41   42   43   44   45   46   47\n"
    "  48   49   50   51   52   53   54   55   56   57   58   59   60   61   62   63\n"
    "  64   65   66   67   68   69   70   71   72   73   74   75   76   77   78   79\n"
    "  80   81   82   83   84   85   86   87   88   89   90   91   92   93   94   95\n"
    "  96   97   98   99  100  101  102  103  104  105  106  107  108  109  110  111\n"
    " 112  113  114  115  116  117  118  119  120  121  122  123  124  125  126  127\n"
    "\n"
    "Interpretation:                         │ Interprétation:\n"
    "                                        │ Si votre choix est le no. 27, les\n"
    "If you choose no. 27, your foreground   │ caractères seront de couleur bleu\n"
    "will be cyan on a blue background.      │ pâle sur fond bleu foncé.\n"
    "\n"
    "Current main menu color   : 113\n"
    "MAIN MENU Choice <1..127> :\n"
    "\n\n\n\n";

// No key is scripted, so the run stops at the dialogue's first wait for input. That sets
// scriptEnded instead of returned and leaves the screen as it stood, ready to be compared.
TEST_F(ColoursTest, TheColourPathAsItWaitsForTheMainColour) {
  const RunOutcome outcome = RunDialogue('E', ChooseColours);
  ASSERT_TRUE(outcome.scriptEnded);
  EXPECT_EQ(ScreenText(), kColourScreen);
  // ScreenText shows the separator as a drawn line, while the screen cell holds character code
  // 179. Column 41 follows from the header: one border, 39 cells of text, then the separator.
  EXPECT_EQ(CellCharacter(41, 2), 179) << "the header's separator";
  for (int row = 14; row <= 17; ++row) EXPECT_EQ(CellCharacter(41, row), 179) << "row " << row;
  // The prompt has 27 characters and a blank follows it in column 28, so typing starts in column
  // 29. The comparison of the whole screen cannot show that blank, because the expected rows carry
  // no trailing spaces.
  EXPECT_EQ(Console().cursorX, 29) << "the cursor waits after the prompt";
  EXPECT_EQ(Console().cursorY, 20);
  EXPECT_TRUE(CellsHaveAttribute(20, 1, 80, 7));
  EXPECT_TRUE(CellsHaveAttribute(14, 1, 80, 7));
}

TEST_F(ColoursTest, EachSampleOfTheChartIsInItsOwnAttribute) {
  ASSERT_TRUE(RunDialogue('E', ChooseColours).scriptEnded);
  for (int attribute = 0; attribute < 128; ++attribute) {
    // Sixteen samples of five cells fill the 80 columns, and the eight rows of the chart are rows
    // 5 to 12. Attribute 27 gives row 5 + 1 = 6 and first column 1 + 5 * 11 = 56; attribute 127
    // ends in column 80 of row 12.
    const int row = 5 + attribute / 16;
    const int first = 1 + 5 * (attribute % 16);
    EXPECT_TRUE(CellsHaveAttribute(row, first, first + 4, static_cast<uint8_t>(attribute))) << attribute;
  }
  // The sample of the interpretation box: 27 is light cyan (11) on blue (1).
  EXPECT_EQ(ScreenCells(6, 56, 60), "  27 ");
  EXPECT_EQ(RowAttributes(6, 56, 60), std::vector<uint8_t>(5, 0x1B));
  EXPECT_EQ(ScreenCells(5, 1, 5), "   0 ") << "sample 0 is there, black on black";
  // CellAttribute takes the column before the row, as CellCharacter does, whereas ScreenCells and
  // RowAttributes take the row first. This is column 1 of row 5, the first cell of sample 0.
  EXPECT_EQ(CellAttribute(1, 5), 0);
}

TEST_F(ColoursTest, TheCurrentColoursShowAcrossTheWholeRowInTheirAttribute) {
  setup.config.mainColor = 113;
  setup.config.helpColor = 300;  // a 16-bit value from the file: shown as 300, drawn in 300 & 255
  // One answer is enough to bring up the help colour's lines; the script then runs out at the
  // second prompt. Row 19 was drawn before the answer, so it still shows 113 afterwards.
  machine.Type("27\r");
  ASSERT_TRUE(RunDialogue('E', ChooseColours).scriptEnded);
  EXPECT_EQ(ScreenRow(19), "Current main menu color   : 113");
  EXPECT_TRUE(CellsHaveAttribute(19, 1, 80, 113)) << "blue on light grey to the right edge";
  EXPECT_EQ(ScreenRow(20), "MAIN MENU Choice <1..127> : 27");
  EXPECT_EQ(ScreenRow(21), "Current help screen color : 300");
  // 300 & 0xFF is 44, the low byte, since a cell's attribute has eight bits. The number in the
  // text keeps its full value.
  EXPECT_TRUE(CellsHaveAttribute(21, 1, 80, 300 & 0xFF));
  EXPECT_EQ(ScreenRow(22), "HELP MENU Choice <1..127> :");
  EXPECT_TRUE(CellsHaveAttribute(22, 1, 80, 7));
  EXPECT_EQ(setup.config.mainColor, 27) << "accepted before the help colour is asked";
}

TEST_F(ColoursTest, TheFrenchTexts) {
  machine.Type("27\r");
  ASSERT_TRUE(RunDialogue('F', ChooseColours).scriptEnded);
  EXPECT_EQ(ScreenRow(2), "│             Menu colors               │          Couleurs des menus          │")
      << "the header is in both languages";
  EXPECT_EQ(ScreenRow(19), "Couleur actuelle du menu principal : 113");
  EXPECT_EQ(ScreenRow(20), "MEMU PRINCIPAL - Choix <1..127>    : 27");
  // This 27 is the help colour the configuration already held, not the main colour just typed. The
  // two happen to be equal here.
  EXPECT_EQ(ScreenRow(21), "Couleur actuelle du menu d'aide    : 27");
  EXPECT_EQ(ScreenRow(22), "MENU D'AIDE - Choix <1..127>       :");
}

struct ColourEntry {
  const char* typed;
  bool accepted;
  // Compared for accepted entries; the refused ones carry 0 as a filler.
  int value;
};

// Blanks before the number are skipped and a blank ends it, so "27 blue" counts as 27 while
// "27blue" is refused whole. A leading $ means hexadecimal: $1B is 16 + 11 = 27. The entry 257
// guards the range test: cut to its low byte first, it would become 1 and pass.
TEST_F(ColoursTest, OnlyNumbersFrom1To127AreAccepted) {
  const ColourEntry entries[] = {
      {"1", true, 1},    {"127", true, 127},        {"27 blue", true, 27}, {"   42", true, 42}, {"+8", true, 8},
      {"$1B", true, 27}, {"0", false, 0},           {"128", false, 0},     {"255", false, 0},   {"256", false, 0},
      {"257", false, 0}, {"-1", false, 0},          {"-27", false, 0},     {"blue", false, 0},  {"27blue", false, 0},
      {"1.5", false, 0}, {"99999999999", false, 0}, {"$", false, 0},
  };
  for (const ColourEntry& entry : entries) {
    // All entries share one fixture. Without both resets the rows and the colours left by one
    // entry would carry into the next, and the fixed rows 20 to 22 and the help colour 27 would no
    // longer hold.
    ResetConsole();
    ResetSetupState();
    machine.Type(entry.typed).Type("\r");
    // No entry in the table yields 5, so finding 5 in the configuration proves that it came from
    // the second answer and that the refused one left nothing behind.
    if (!entry.accepted) machine.Type("5\r");  // asked again on the next row
    const RunOutcome outcome = RunDialogue('E', ChooseColours);
    ASSERT_TRUE(outcome.scriptEnded) << entry.typed;
    EXPECT_EQ(ScreenRow(20), std::string("MAIN MENU Choice <1..127> : ") + entry.typed) << entry.typed;
    if (entry.accepted) {
      EXPECT_EQ(setup.config.mainColor, entry.value) << entry.typed;
      EXPECT_EQ(ScreenRow(21), "Current help screen color : 27") << entry.typed;
    } else {
      EXPECT_EQ(ScreenRow(21), "MAIN MENU Choice <1..127> : 5") << entry.typed;
      EXPECT_EQ(ScreenRow(22), "Current help screen color : 27") << entry.typed;
      EXPECT_EQ(setup.config.mainColor, 5) << entry.typed;
    }
  }
}

TEST_F(ColoursTest, BothColoursAreSetAndTheScreenIsClearedAtTheEnd) {
  // Each prompt gets one refused answer and one accepted: 0 then 14 for the main colour, 200 then
  // 113 for the help colour. With both accepted the dialogue returns by itself, so the outcome is
  // returned and not scriptEnded.
  machine.Type("0\r").Type("14\r").Type("200\r").Type("113\r");
  const RunOutcome outcome = RunDialogue('E', ChooseColours);
  ASSERT_TRUE(outcome.returned);
  EXPECT_EQ(setup.config.mainColor, 14);
  EXPECT_EQ(setup.config.helpColor, 113);
  // Twenty-four line ends separate 25 empty rows.
  EXPECT_EQ(ScreenText(), std::string(24, '\n'));
}

TEST_F(ColoursTest, EnterAloneMovesDownAndStillWaitsWithoutANewPrompt) {
  // An empty or blank line is not a refused number: the input goes on reading on the next row,
  // with no prompt. The 9 therefore stands in column 1 of row 22, two rows below its prompt.
  machine.Type("\r").Type("   \r").Type("9\r");
  ASSERT_TRUE(RunDialogue('E', ChooseColours).scriptEnded);
  EXPECT_EQ(ScreenRow(20), "MAIN MENU Choice <1..127> :");
  EXPECT_EQ(ScreenRow(21), "");
  EXPECT_EQ(ScreenRow(22), "9");
  EXPECT_EQ(ScreenRow(23), "Current help screen color : 27");
  EXPECT_EQ(setup.config.mainColor, 9);
}

TEST_F(ColoursTest, EscWhileTypingErasesTheNumberAndTheDialogueGoesOn) {
  // If Esc left the digits in place, the entry would read 123, which is also within the range, so
  // the value 3 shows that they are gone.
  machine.Type("12").Press("Esc").Type("3\r");
  ASSERT_TRUE(RunDialogue('E', ChooseColours).scriptEnded);
  EXPECT_EQ(ScreenRow(20), "MAIN MENU Choice <1..127> : 3");
  EXPECT_EQ(setup.config.mainColor, 3);
}

TEST_F(ColoursTest, RepeatedPromptsScrollTheWholeScreen) {
  // Prompts on rows 20 to 25; the Enter on row 25 scrolls, and the next prompt stands on row 25.
  for (int i = 0; i < 6; ++i) machine.Type("0\r");
  ASSERT_TRUE(RunDialogue('E', ChooseColours).scriptEnded);
  EXPECT_EQ(ScreenRow(1), "│             Menu colors               │          Couleurs des menus          │")
      << "the chart and the header have moved up one row";
  EXPECT_EQ(ScreenRow(4), "   0    1    2    3    4    5    6    7    8    9   10   11   12   13   14   15");
  // This is the sixth refused answer, typed on row 25 and moved up by the scroll; the seventh
  // prompt now waits below it.
  EXPECT_EQ(ScreenRow(24), "MAIN MENU Choice <1..127> : 0");
  EXPECT_EQ(ScreenRow(25), "MAIN MENU Choice <1..127> :");
}

// The monochrome dialogue as it waits for its answer, after the header.
TEST_F(ColoursTest, TheMonochromeDialogue) {
  UseMonochromeScreen();
  setup.config.mainColor = 7;
  setup.config.helpColor = 112;
  ASSERT_TRUE(RunDialogue('E', ChooseColours).scriptEnded);
  EXPECT_EQ(ScreenText(),
            "┌──────────────────────────────────────────────────────────────────────────────┐\n"
            "│             Menu colors               │          Couleurs des menus          │\n"
            "└──────────────────────────────────────────────────────────────────────────────┘\n"
            "\n"
            " Monochrome monitor.\n"
            "\n"
            " 1 - Black background\n"
            " 2 - White background\n"
            "\n"
            " Your choice <1..2> :\n"
            "\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
  EXPECT_TRUE(CellsHaveAttribute(8, 1, 5, 7));
  // The prefix " 2 - " takes columns 1 to 5 and the 16 letters and blanks of "White background"
  // columns 6 to 21. The help colour covers just that text, not the number or the rest of the row.
  EXPECT_TRUE(CellsHaveAttribute(8, 6, 21, 112)) << "the second look in the help colour";
  EXPECT_TRUE(CellsHaveAttribute(8, 22, 80, 7));
  EXPECT_EQ(Console().cursorX, 23);
  EXPECT_EQ(Console().cursorY, 10);
}

TEST_F(ColoursTest, TheMonochromeDialogueInFrenchWritesItsPromptInTheMainColour) {
  UseMonochromeScreen();
  setup.config.mainColor = 0x0F;  // colours unlike the usual ones show where each applies
  setup.config.helpColor = 0x70;
  ASSERT_TRUE(RunDialogue('F', ChooseColours).scriptEnded);
  EXPECT_EQ(ScreenRow(5), "Ecran monochrome.");
  EXPECT_EQ(ScreenRow(7), " 1 - Fond noir");
  EXPECT_EQ(ScreenRow(8), " 2 - Fond blanc");
  // "Fond blanc" has ten characters, so the help colour ends at column 15 here, where the English
  // text reaches 21.
  EXPECT_TRUE(CellsHaveAttribute(8, 6, 15, 0x70));
  EXPECT_EQ(ScreenRow(10), " Votre choix <1..2> :");
  EXPECT_TRUE(CellsHaveAttribute(10, 1, 21, 0x0F));
  EXPECT_EQ(ActiveAttribute(), 0x0F);
}

TEST_F(ColoursTest, TheMonochromeDialogueTakesOnly1Or2) {
  UseMonochromeScreen();
  // Esc, Enter, 0, 3, a and F1 are read and passed over. The 2 is taken as a single key: no Enter
  // follows it, so a dialogue that waited for one would end with scriptEnded.
  machine.Press("Esc").Type("\r03a").Press("F1").Type("2");
  const RunOutcome outcome = RunDialogue('E', ChooseColours);
  ASSERT_TRUE(outcome.returned);
  // The answer is kept as the character typed, apart from the two colours in the configuration.
  EXPECT_EQ(setup.monochromeAnswer, '2');
  EXPECT_EQ(machine.KeysLeft(), 0u);
  EXPECT_EQ(setup.config.mainColor, 113) << "the colours are put in place only when saving";
}

}  // namespace
