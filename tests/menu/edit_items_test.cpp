// The delete (F3) and modify (F4) dialogues: key scripts with the windows as they stand when
// the keys run out, or ARRAY.VLD and the main screen after the dialogue has returned; and the
// function keys of the main loop that open the entry dialogues.
#include "menu/edit_items.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/dos.h"
#include "menu/main_loop.h"
#include "tests/menu/entry_dialogue_test.h"

namespace {

// The fields are letter, definition, drive, directory and program. Start puts just these two
// entries in the table, so B and W are the used slots and a case that needs a blank one can take
// C.
const Entry kSpreadsheet{'B', "Spreadsheet", "C", "\\CALC", "CALC"};
const Entry kWords{'W', "Words", "D", "\\WP", "WP"};
// Exactly as long as a definition may be, so one more typed character shows where the cut falls.
const std::string kThirty = "Word processor for the letters";  // 30 characters

// A case ends in one of two ways. With a window, the keys run out while the dialogue is still
// open, and file and slotShown are not looked at. Without one, the dialogue must return, and file
// tells a save from no save: a table equal to the old one still demands that it was written, while
// nullopt demands that it was not.
struct EditCase {
  const char* label;
  // A function rather than a string, because a script can mix typed text with named keys, and
  // because it has to be applied to the machine after Start has replaced it.
  std::function<void(FakeMachine&)> keys;
  // The working area of the modify window when the keys run out there; empty when the
  // dialogue returns.
  std::vector<std::string> window;
  // The table ARRAY.VLD holds afterwards; none when the file is not written.
  std::optional<std::string> file = std::nullopt;
  // With 0 the whole screen must be as it was.
  char slotShown = 0;  // the slot whose 30 cells may differ from the screen before
};

class EditItemsTest : public EntryDialogueTest {
 protected:
  // A test with a single run can begin at once. Tests with several runs call Start again before
  // each, so that no run sees the table, file or screen left by the one before.
  explicit EditItemsTest(char language = 'E') : EntryDialogueTest(language) { Start(); }

  void Start() {
    // Drops any keys that an earlier run left unread. Scripts must therefore be typed after Start,
    // never before it.
    machine = FakeMachine();
    ResetConsole();
    ResetMenuState();
    menu.config.language = language_;
    DrawMainScreen();
    ActivateMenuWindow();
    Put(kSpreadsheet);
    Put(kWords);
    ActivateMenuWindow();
    MoveCursor(28, 20);
    // The file as the menu read it; its inode tells whether a dialogue wrote it again (a save
    // puts a new file in its place, also with the same bytes).
    directory.Write("ARRAY.VLD", ArrayFile({kSpreadsheet, kWords}));
    // Table, copy and stamp must agree when a dialogue begins, as they would after a real read.
    // The stamp can be taken only once the file has been written.
    menu.itemsAsRead = menu.items;
    menu.itemFileStamp = FileStamp("ARRAY.VLD");
    // Taken after the write above; otherwise the setup itself could pass for a save by the
    // dialogue.
    inodeBefore_ = ItemFileInode();
  }

  // The one row of the letter prompt window (absolute 12,22 to 68,22).
  static std::string PromptRow() { return Cells(22, 12, 68); }
  // The eight rows of the modify window's working area (absolute 11,9 to 68,16).
  static std::vector<std::string> WorkRows() {
    // Column 11 is the first one inside the left border, which stands in column 10. Cells drops
    // the blanks at the end of a row but keeps those in front, so the expected rows are written
    // with their indent.
    std::vector<std::string> rows;
    for (int row = 9; row <= 16; ++row) rows.push_back(Cells(row, 11, 68));
    return rows;
  }

  // Checks one case after its run; shared by the delete and modify tables.
  void Check(const EditCase& c, const RunOutcome& outcome, const Buffer& before, const std::vector<std::string>& window,
             const std::string& file) const {
    // Comparing the contents could not show a save here, since several cases expect the same table
    // to be written again.
    const bool written = ItemFileInode() != inodeBefore_;
    // The script ended inside the dialogue, so its window still covers the main screen and the
    // checks below, which hold only after a return, are left out.
    if (!c.window.empty()) {
      ASSERT_TRUE(outcome.scriptEnded.has_value());
      EXPECT_EQ(window, c.window);
      EXPECT_FALSE(written) << "nothing is written before the field menu is left";
      return;
    }
    // A failed ASSERT leaves only this function, not the caller's loop, so the remaining cases
    // still run.
    ASSERT_TRUE(outcome.returned);
    EXPECT_EQ(ActiveAttribute(), menu.config.mainColor);
    // Checks both directions: "a non-letter writes the unchanged table" fails without a new inode,
    // and "Esc changes nothing" fails with one.
    EXPECT_EQ(written, c.file.has_value());
    if (c.file) {
      EXPECT_EQ(file, *c.file);
    }
    // Everything but the 30 cells of the slot must be restored, which also shows that the
    // dialogue's windows were closed.
    ExpectScreenAsBefore(before, c.slotShown);
    if (c.slotShown != 0) {
      // The table holds text in the DOS code page and a blank definition as one space, so it is
      // converted and trimmed before it is compared with the screen. For a blank slot both sides
      // are then empty.
      EXPECT_EQ(SlotText(c.slotShown), Trimmed(Utf8(SlotOf(static_cast<uint8_t>(c.slotShown)).definition)));
    }
  }

  // Start reads this for the menu's language. The initialiser sets it before the constructor body
  // runs, so the first Start is an English one whatever the constructor was given.
  char language_ = 'E';
  ino_t inodeBefore_ = 0;
};

class DeleteItemTest : public EditItemsTest {};
class ModifyItemTest : public EditItemsTest {};

// Esc is the one key here that leaves the file alone. '5' and Up name no slot, yet the table is
// saved again with the same contents. Modify differs: there a non-letter ends without a save.
TEST_F(DeleteItemTest, KeyScripts) {
  // clang-format off
  const std::vector<EditCase> cases = {
      {"a used slot", [](FakeMachine& m) { m.Type("b"); }, {}, ArrayFile({kWords}), 'B'},
      {"a lower-case letter works on its capital", [](FakeMachine& m) { m.Type("w"); }, {},
       ArrayFile({kSpreadsheet}), 'W'},
      {"a blank slot is blanked again", [](FakeMachine& m) { m.Type("C"); }, {},
       ArrayFile({kSpreadsheet, kWords}), 'C'},
      {"a non-letter writes the unchanged table", [](FakeMachine& m) { m.Type("5"); }, {},
       ArrayFile({kSpreadsheet, kWords})},
      {"an extended key names no slot", [](FakeMachine& m) { m.Press("Up"); }, {},
       ArrayFile({kSpreadsheet, kWords})},
      {"Esc changes nothing", [](FakeMachine& m) { m.Press("Esc"); }, {}, std::nullopt},
  };
  // clang-format on
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.label);
    Start();
    c.keys(machine);
    // Taken after Start and before the run, so it is the main screen with both entries and no
    // dialogue on it.
    const Buffer before = ScreenBuffer();
    const RunOutcome outcome = Run(DeleteItem);
    // No delete case stops inside the dialogue, so there are no window rows to hand over.
    Check(c, outcome, before, {}, directory.Read("ARRAY.VLD"));
    // Check has compared the file and the screen; this looks at the table in memory, which must be
    // blank in the same slot.
    if (c.slotShown != 0) {
      EXPECT_TRUE(IsBlankSlot(SlotOf(static_cast<uint8_t>(c.slotShown))));
    }
  }
}

TEST_F(DeleteItemTest, ThePromptWindow) {
  // Without any key the run stops at the first read, which leaves the prompt window on the screen.
  ASSERT_TRUE(Run(DeleteItem).scriptEnded.has_value());
  EXPECT_EQ(ScreenCells(21, 28, 51), "═ Delete - ESC to quit ═");
  EXPECT_EQ(PromptRow(), "Delete which item?");
  // The column counts from the window's left edge: the question fills columns 1 to 18, column 19
  // stays blank and the cursor stands in 20.
  EXPECT_EQ(CursorColumn(), 20) << "the cursor waits after the question";
  EXPECT_TRUE(CellsHaveAttribute(22, 12, 68, static_cast<uint8_t>(menu.config.helpColor)));
}

TEST_F(DeleteItemTest, AnExtendedKeyIsTakenWholeAndNamesNoSlot) {
  // A copy, since the dialogue works on menu.items itself.
  const ItemTable before = menu.items;
  machine.Press("Up").Type("x");  // Up's scan code 72 is the code of 'H'
  ASSERT_TRUE(Run(DeleteItem).returned);
  for (size_t slot = 0; slot < before.size(); ++slot) EXPECT_TRUE(SameEntry(menu.items[slot], before[slot])) << slot;
  // An extended key arrives in two parts. Had the dialogue read only the first, the scan code
  // would come out here as 'H' before the typed 'x'.
  EXPECT_EQ(GetKey(), 'x') << "nothing of Up is left for the next reader";
}

TEST_F(DeleteItemTest, ADeletedLetterIsFreeForTheAddDialogueAndIsNotLaunched) {
  machine.Type("b");
  ASSERT_TRUE(Run(DeleteItem).returned);
  // A blank slot keeps a single space in each field, not an empty string. An empty directory means
  // something else: it is what Enter alone stores for the root.
  EXPECT_EQ(SlotOf('B').definition, " ");
  EXPECT_EQ(SlotOf('B').drive, ' ');
  EXPECT_EQ(SlotOf('B').directory, " ");
  EXPECT_EQ(SlotOf('B').program, " ");
  // The main screen lists the slots in two columns of 13, so row 8 carries B on the left and O on
  // the right. Both are blank now.
  EXPECT_EQ(Cells(8, 1, 78), "║    B -                                 O -");
}

// The list has one string for each of the eight working rows, blank ones included, because the
// comparison with WorkRows also counts the rows.
const std::vector<std::string> kSpreadsheetMenu = {
    "",
    "  1 - DEFINITION : Spreadsheet",
    "  2 - DRIVE      : C",
    "  3 - DIRECTORY  : \\CALC",
    "  4 - PROGRAM    : CALC",
    "",
    "",
    "  Your choice <1..4> :",
};

// Works on its own copy, so the shared constants stay as they are and a case can state its
// expected entry as the one difference from them.
Entry Changed(Entry entry, const std::function<void(Entry&)>& change) {
  change(entry);
  return entry;
}

// Field dialogues return to the field menu, and Esc there saves and ends. In
// "c1Games\r2d3\\GAMES\r4PLAY\r" the text fields end with Enter, but the drive takes the single
// letter d, so the 3 behind it already picks the directory. Without the final Esc a change shows
// in the menu but the file stays as it was; Esc at the letter prompt, before a slot is chosen,
// saves nothing.
TEST_F(ModifyItemTest, KeyScripts) {
  // clang-format off
  const std::vector<EditCase> cases = {
      {"the field menu", [](FakeMachine& m) { m.Type("b"); }, kSpreadsheetMenu},
      {"the definition dialogue",
       [](FakeMachine& m) { m.Type("b1"); },
       {"", " Current definition : Spreadsheet", "", " REMEMBER : MAXIMUM OF 30 CHARACTERS.", "",
        " New definition :", "", ""}},
      {"the drive dialogue",
       [](FakeMachine& m) { m.Type("b2"); },
       {"", " Current DRIVE : C", "", " New DRIVE     :", "", "", "", ""}},
      {"the directory dialogue",
       [](FakeMachine& m) { m.Type("b3"); },
       {"", " Current DIRECTORY : \\CALC", "", " Give the full path starting with a '\\' except if you",
        " want the root directory in which case, just press ENTER.", "", " New DIRECTORY :", ""}},
      {"the program dialogue",
       [](FakeMachine& m) { m.Type("b4"); },
       {"", " Current PROGRAM : CALC", "", " Type the name of the executable program. Omit the",
        " extensions such as COM, EXE, BAT.", "", " New PROGRAM :", ""}},
      {"a changed field is shown in the menu but not yet written",
       [](FakeMachine& m) { m.Type("b1Accounts\r"); },
       {"", "  1 - DEFINITION : Accounts", "  2 - DRIVE      : C", "  3 - DIRECTORY  : \\CALC",
        "  4 - PROGRAM    : CALC", "", "", "  Your choice <1..4> :"}},
      {"other keys show the menu again", [](FakeMachine& m) { m.Type("b9x "); }, kSpreadsheetMenu},
      {"a blank slot shows blanks",
       [](FakeMachine& m) { m.Type("c"); },
       {"", "  1 - DEFINITION :", "  2 - DRIVE      :", "  3 - DIRECTORY  :", "  4 - PROGRAM    :", "", "",
        "  Your choice <1..4> :"}},
      {"an extended key is none of the choices (Alt+N's scan code is the code of '1')",
       [](FakeMachine& m) { m.Type("b").Press("Alt+N"); },
       kSpreadsheetMenu},
      {"a function key at the choice prompt shows the menu again",
       [](FakeMachine& m) { m.Type("b").Press("F1"); },
       kSpreadsheetMenu},

      {"the definition", [](FakeMachine& m) { m.Type("b1Accounts\r").Press("Esc"); }, {},
       ArrayFile({Changed(kSpreadsheet, [](Entry& e) { e.definition = "Accounts"; }), kWords}), 'B'},
      {"Enter alone at the definition stores {Undefined}", [](FakeMachine& m) { m.Type("b1\r").Press("Esc"); }, {},
       ArrayFile({Changed(kSpreadsheet, [](Entry& e) { e.definition = "{Undefined}"; }), kWords}), 'B'},
      {"31 characters are cut to 30", [](FakeMachine& m) { m.Type("b1" + kThirty + "s\r").Press("Esc"); }, {},
       ArrayFile({Changed(kSpreadsheet, [](Entry& e) { e.definition = kThirty; }), kWords}), 'B'},
      {"the drive: Esc and digits are ignored, lower case is its capital",
       [](FakeMachine& m) { m.Type("b2").Press("Esc").Type("9d").Press("Esc"); }, {},
       ArrayFile({Changed(kSpreadsheet, [](Entry& e) { e.drive = "D"; }), kWords}), 'B'},
      {"the directory", [](FakeMachine& m) { m.Type("b3\\Sheets\r").Press("Esc"); }, {},
       ArrayFile({Changed(kSpreadsheet, [](Entry& e) { e.directory = "\\Sheets"; }), kWords}), 'B'},
      {"Enter alone at the directory: the root", [](FakeMachine& m) { m.Type("b3\r").Press("Esc"); }, {},
       ArrayFile({Changed(kSpreadsheet, [](Entry& e) { e.directory = ""; }), kWords}), 'B'},
      {"the program", [](FakeMachine& m) { m.Type("b4SHEET\r").Press("Esc"); }, {},
       ArrayFile({Changed(kSpreadsheet, [](Entry& e) { e.program = "SHEET"; }), kWords}), 'B'},
      {"Enter alone at the program", [](FakeMachine& m) { m.Type("b4\r").Press("Esc"); }, {},
       ArrayFile({Changed(kSpreadsheet, [](Entry& e) { e.program = ""; }), kWords}), 'B'},
      {"a longer directory and program are cut to their fields",
       [](FakeMachine& m) {
         // Types 45 characters for the directory, the backslash and 44 letters, and 30 for the
         // program. Both are longer than their fields.
         m.Type("b3\\" + std::string(44, 'd') + "\r4" + std::string(30, 'p') + "\r").Press("Esc");
       },
       {},
       ArrayFile({Changed(kSpreadsheet,
                                  [](Entry& e) {
                                    // The backslash counts, so 39 letters remain in a field of 40.
                                    // The program below keeps 25 of its 30 letters.
                                    e.directory = "\\" + std::string(39, 'd');
                                    e.program = std::string(25, 'p');
                                  }),
                          kWords}),
       'B'},
      {"two fields, then Esc", [](FakeMachine& m) { m.Type("b1Accounts\r4ACC\r").Press("Esc"); }, {},
       ArrayFile({Changed(kSpreadsheet,
                                  [](Entry& e) {
                                    // Both changes belong to one visit to the field menu: the
                                    // first must survive while the second is typed, and the Esc at
                                    // the end saves them together.
                                    e.definition = "Accounts";
                                    e.program = "ACC";
                                  }),
                          kWords}),
       'B'},
      {"an extended key at the choice, then the definition",
       [](FakeMachine& m) { m.Type("b").Press("Alt+N").Type("1Accounts\r").Press("Esc"); }, {},
       ArrayFile({Changed(kSpreadsheet, [](Entry& e) { e.definition = "Accounts"; }), kWords}), 'B'},
      {"a blank slot filled field by field",
       [](FakeMachine& m) { m.Type("c1Games\r2d3\\GAMES\r4PLAY\r").Press("Esc"); }, {},
       ArrayFile({kSpreadsheet, {'C', "Games", "D", "\\GAMES", "PLAY"}, kWords}), 'C'},
      {"Esc at the field menu writes the table once, unchanged", [](FakeMachine& m) { m.Type("b").Press("Esc"); },
       {}, ArrayFile({kSpreadsheet, kWords}), 'B'},
      {"Esc at the letter prompt changes nothing", [](FakeMachine& m) { m.Press("Esc"); }, {}, std::nullopt},
      {"a non-letter ends as Esc does", [](FakeMachine& m) { m.Type("5"); }, {}, std::nullopt},
  };
  // clang-format on
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.label);
    Start();
    // After Start, which would otherwise throw the keys away with the old machine.
    c.keys(machine);
    const Buffer before = ScreenBuffer();
    const RunOutcome outcome = Run(ModifyItem);
    // The window's rows mean something only while the dialogue is open; after a return the same
    // cells show the main screen. If a case that should return gets stuck, its empty window sends
    // Check on to the test for a return, which then fails.
    Check(c, outcome, before, outcome.scriptEnded ? WorkRows() : std::vector<std::string>{},
          directory.Read("ARRAY.VLD"));
  }
}

TEST_F(ModifyItemTest, TheWindows) {
  ASSERT_TRUE(Run(ModifyItem).scriptEnded.has_value());
  EXPECT_EQ(ScreenCells(21, 28, 51), "═ Modify - ESC to quit ═");
  EXPECT_EQ(PromptRow(), "Modify which item?");

  // The first run stopped with the prompt window open, so the screen has to be drawn afresh before
  // the rows under that window can be noted.
  Start();
  // Rows 21 to 23 are those the prompt window covers: its upper border, the question and its lower
  // border.
  const std::vector<std::string> mainRows = {Cells(21, 1, 80), Cells(22, 1, 80), Cells(23, 1, 80)};
  machine.Type("w");
  ASSERT_TRUE(Run(ModifyItem).scriptEnded.has_value());
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_EQ((std::vector<std::string>{Cells(21, 1, 80), Cells(22, 1, 80), Cells(23, 1, 80)}), mainRows)
      << "the prompt window is gone and the main screen under it is back";
  // The title names the slot by its capital, although a small w was typed. Row 8 is the upper
  // border, rows 9 to 16 the working area and row 17 the lower border.
  EXPECT_EQ(ScreenCells(8, 27, 52), "═ Modify W - ESC to quit ═");
  EXPECT_EQ(Cells(9, 10, 68), "║");
  EXPECT_EQ(Cells(10, 10, 68), "║  1 - DEFINITION : Words");
  EXPECT_EQ(Cells(17, 10, 11), "╚═");
  EXPECT_TRUE(CellsHaveAttribute(10, 11, 68, static_cast<uint8_t>(menu.config.helpColor)));
}

TEST_F(ModifyItemTest, TheSlotLetterIsSetFromTheKey) {
  // Only the table in memory is damaged; the file written by Start still has B.
  SlotOf('B').letter = 'X';  // a damaged file put X in B's place
  // The copy gets the same wrong letter, so the damage counts as something that was read and not
  // as a change made since.
  menu.itemsAsRead = menu.items;
  machine.Type("b").Press("Esc");
  ASSERT_TRUE(Run(ModifyItem).returned);
  // No field was changed, yet the saved slot carries B again: the letter comes from the key that
  // chose the slot, not from what the slot held.
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kSpreadsheet, kWords}));
  EXPECT_EQ(SlotText('B'), "Spreadsheet");
}

class FrenchEditItemsTest : public EditItemsTest {
 protected:
  // The base constructor has already run Start with language_ still at 'E'. The language must be
  // set here and Start run once more, or the main screen and the dialogues would be the English
  // ones.
  FrenchEditItemsTest() : EditItemsTest('F') {
    language_ = 'F';
    Start();
  }
};

TEST_F(FrenchEditItemsTest, FrenchWindows) {
  // With no keys the run stops at the letter prompt, and prompt is compared; with keys it stops in
  // the modify window, and window is compared. Each row fills in just one of the two.
  const struct {
    const char* label;
    std::function<void()> dialogue;
    std::string keys;
    std::vector<std::string> window;  // working area of the modify window; empty: prompt row only
    std::string prompt = "";
  } cases[] = {
      {"delete prompt", DeleteItem, "", {}, "Quel item voulez-vous effacer?"},
      {"modify prompt", ModifyItem, "", {}, "Quel item voulez-vous modifier?"},
      {"field menu",
       ModifyItem,
       "b",
       {"", "  1 - DEFINITION : Spreadsheet", "  2 - DISQUE     : C", "  3 - REPERTOIRE : \\CALC",
        "  4 - FICHIER    : CALC", "", "", "  Votre choix <1..4> :"}},
      {"definition",
       ModifyItem,
       "b1",
       {"", " Définition actuelle : Spreadsheet", "", " RAPPEL : NE DOIT PAS EXCEDER 30 CARACTERES.", "",
        " Nouvelle définition :", "", ""}},
      {"drive", ModifyItem, "b2", {"", " DISQUE actuel  : C", "", " Nouveau DISQUE :", "", "", "", ""}},
      {"directory",
       ModifyItem,
       "b3",
       {"", " REPERTOIRE actuel : \\CALC", "", " Décrivez le 'path' et le répertoire en commencant",
        " par un '\\' sauf lorsque vous désirez le répertoire", " principal. Le cas échéant, pressez uniquement ENTER.",
        "", " Nouveau REPERTOIRE :"}},
      {"program",
       ModifyItem,
       "b4",
       {"", " FICHIER existant : CALC", "", " Décrivez le nom du fichier exécutable. Omettez les",
        " extensions COM, EXE et BAT.", "", " Nouveau FICHIER :", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Start();
    machine.Type(c.keys);
    // No script here closes its dialogue, so each run has to end for want of keys with the window
    // still open.
    ASSERT_TRUE(Run(c.dialogue).scriptEnded.has_value());
    if (c.window.empty()) {
      EXPECT_EQ(PromptRow(), c.prompt);
    } else {
      EXPECT_EQ(WorkRows(), c.window);
    }
  }
  // The titles stand in the borders, outside the rows compared above, so they get runs of their
  // own. They are centred on the same middle as the English ones: columns 23 to 56 here and 27 to
  // 52 there both add up to 79.
  Start();
  machine.Type("w");
  ASSERT_TRUE(Run(ModifyItem).scriptEnded.has_value());
  EXPECT_EQ(ScreenCells(8, 23, 56), "═ Modifier W - ESC pour terminer ═");
  Start();
  ASSERT_TRUE(Run(DeleteItem).scriptEnded.has_value());
  EXPECT_EQ(ScreenCells(21, 25, 54), "═ Effacer - ESC pour annuler ═");
}

TEST_F(FrenchEditItemsTest, EnterAloneAtTheDefinitionStoresIndefinie) {
  machine.Type("b1\r").Press("Esc");
  ASSERT_TRUE(Run(ModifyItem).returned);
  // The file holds é as the single byte 0x82 of the DOS code page. The literal is split behind it
  // because f is a hexadecimal digit and would otherwise be read as part of the escape.
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({{'B',
                                                     "{Ind\x82"
                                                     "finie}",
                                                     "C", "\\CALC", "CALC"},
                                                    kWords}));
  // The same text as the screen shows it, given in UTF-8.
  EXPECT_EQ(SlotText('B'), "{Indéfinie}");
}

// The main loop's dispatch: the scan code of an extended key picks the dialogue.
TEST_F(EditItemsTest, FunctionKeysOpenTheEntryDialogues) {
  const struct {
    const char* key;
    // The row and column where the title's text begins, behind the "═ " of the border: the delete
    // title starts in column 28 with the line and in column 30 with its first letter.
    int titleRow;
    int titleColumn;
    const char* title;
  } cases[] = {
      {"F2", 17, 31, "Add - ESC to quit"},
      {"F3", 21, 30, "Delete - ESC to quit"},
      {"F4", 21, 30, "Modify - ESC to quit"},
  };
  // Without a configuration file the setup notice would come first and take the function key to
  // close itself, and no dialogue would open.
  WriteConfig();
  directory.Write("ARRAY.VLD", ArrayFile({kSpreadsheet, kWords}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Each key gets a fresh machine, so the menu starts with that key alone in its script.
    machine = FakeMachine();
    machine.Press(c.key);
    // The menu is still waiting inside the dialogue when the keys run out, which keeps the window
    // on the screen for the check of its title.
    ASSERT_TRUE(RunMenu().scriptEnded.has_value());
    // The last column is worked out from the length in bytes, which equals the number of cells
    // only while the titles are plain ASCII. "Add - ESC to quit" has 17 characters, so from column
    // 31 it ends in column 47.
    EXPECT_EQ(Cells(c.titleRow, c.titleColumn, c.titleColumn + static_cast<int>(std::string(c.title).size()) - 1),
              c.title);
  }
}

}  // namespace
