// The add dialogue (F2): key scripts through the letter prompt, the definition with its
// 31-character check, the drive, directory and program, with the form as it stands when the
// keys run out, or ARRAY.VLD and the main screen after the dialogue has returned.
#include "menu/add_item.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/menu/entry_dialogue_test.h"

namespace {

// Letter B is thus the one slot in use before a dialogue starts, which is why typing b in the
// scripts brings the message for a used letter while c, d, n and z are free.
const Entry kSpreadsheet{'B', "Spreadsheet", "C", "\\CALC", "CALC"};
// It sits exactly on the limit: as it stands it must be accepted, and with one s appended, as
// several scripts do, it becomes 31 characters and must be refused.
const std::string kThirty = "Word processor for the letters";  // 30 characters

class AddItemTest : public EntryDialogueTest {
 protected:
  // The language is a parameter so that a derived fixture can run the same set-up in another
  // language. ARRAY.VLD already holds one entry when a test body starts, so tests expect that
  // entry beside the ones they add.
  explicit AddItemTest(char language = 'E') : EntryDialogueTest(language) {
    Put(kSpreadsheet);
    ActivateMenuWindow();
    MoveCursor(28, 20);  // where the main loop parks the cursor
  }

  // The five rows of the form's inner window (absolute 12,18 to 68,22).
  static std::vector<std::string> Form() {
    // Index 0 is screen row 18, the letter, and index 4 is row 22, the program. Rows are compared
    // without trailing blanks, so an untouched row is an empty string, while the leading blank of
    // a label counts.
    std::vector<std::string> rows;
    for (int row = 18; row <= 22; ++row) rows.push_back(Cells(row, 12, 68));
    return rows;
  }
};

// Three outcomes are told apart. A non-empty form means the keys ran out inside the dialogue, and
// added is then not looked at. An empty form with an entry means it was stored, and an empty form
// without one means the dialogue was left with Esc. A form of five empty strings would still count
// as non-empty.
struct AddCase {
  const char* label;
  // A function rather than a string, because a script may mix typed characters with named keys
  // such as Esc or F1.
  std::function<void(FakeMachine&)> keys;
  // The form when the keys run out inside the dialogue; empty when the dialogue returns.
  std::vector<std::string> form;
  // The entry the dialogue stored; none when it left without writing ARRAY.VLD.
  std::optional<Entry> added;
};

TEST_F(AddItemTest, KeyScripts) {
  // Keys are taken strictly in order, so a script that brings a message must spend one extra key
  // on dismissing it. In "bx" the b is refused and the x only clears the message, which leaves the
  // letter prompt empty.
  const std::vector<AddCase> cases = {
      {"Esc at the letter prompt", [](FakeMachine& m) { m.Press("Esc"); }, {}, std::nullopt},
      {"a used letter gets its message",
       [](FakeMachine& m) { m.Type("b"); },
       {" ITEM       : This item already used. Press a key...", "", "", "", ""},
       std::nullopt},
      {"the key that dismisses the message is not taken as the letter, which is asked again",
       [](FakeMachine& m) { m.Type("bx"); },
       {" ITEM       :", "", "", "", ""},
       std::nullopt},
      {"a used letter, then a free one",
       [](FakeMachine& m) { m.Type("b").Type(" ").Type("c").Type("Editor\r").Type("c").Type("\\ED\r").Type("ED\r"); },
       {},
       Entry{'C', "Editor", "C", "\\ED", "ED"}},
      {"a non-letter gets its message",
       [](FakeMachine& m) { m.Type("5"); },
       {" ITEM       : MUST be a letter from A-Z. Press a key...", "", "", "", ""},
       std::nullopt},
      {"Esc after a message still leaves", [](FakeMachine& m) { m.Type("5 ").Press("Esc"); }, {}, std::nullopt},
      {"an extended key is no letter: the message, which the next key dismisses whole",
       [](FakeMachine& m) { m.Press("F1"); },
       {" ITEM       : MUST be a letter from A-Z. Press a key...", "", "", "", ""},
       std::nullopt},
      {"an extended key dismisses the message whole and the letter is asked again",
       [](FakeMachine& m) { m.Press("F1").Press("Down"); },
       {" ITEM       :", "", "", "", ""},
       std::nullopt},
      {"an extended key brings the message; a key dismisses it, then a free letter",
       [](FakeMachine& m) { m.Press("Up").Type(" ").Type("d").Type("Editor\r").Type("c").Type("\\ED\r").Type("ED\r"); },
       {},
       Entry{'D', "Editor", "C", "\\ED", "ED"}},
      {"the accepted letter is written and the definition asked",
       [](FakeMachine& m) { m.Type("c"); },
       {" ITEM       : C", " DEFINITION :", "", "", ""},
       std::nullopt},
      {"30 characters are accepted",
       [](FakeMachine& m) { m.Type("c").Type(kThirty + "\r").Type("c").Type("\\WP\r").Type("WP\r"); },
       {},
       Entry{'C', kThirty, "C", "\\WP", "WP"}},
      {"31 characters bring the message",
       [](FakeMachine& m) { m.Type("c").Type(kThirty + "s\r"); },
       {" ITEM       : C", " DEFINITION : Exceeds 30 characters. Press a key...", "", "", ""},
       std::nullopt},
      {"after the message the definition is asked again on a clean row; the key that dismissed it is not typed",
       [](FakeMachine& m) { m.Type("c").Type(kThirty + "s\r").Type(" ").Type("x"); },
       {" ITEM       : C", " DEFINITION : x", "", "", ""},
       std::nullopt},
      {"a long line twice, then a short one",
       [](FakeMachine& m) {
         // Both refused lines, of 31 and 60 characters, are followed by a blank that only
         // dismisses the message. Without it the first character of the next line would be lost.
         m.Type("c").Type(kThirty + "s\r").Type(" ").Type(std::string(60, 'x') + "\r").Type(" ").Type("Letters\r");
         m.Type("c").Type("\\WP\r").Type("WP\r");
       },
       {},
       Entry{'C', "Letters", "C", "\\WP", "WP"}},
      {"Enter alone stores {Undefined}",
       [](FakeMachine& m) { m.Type("c\r").Type("c").Type("\\WP\r").Type("WP\r"); },
       {},
       Entry{'C', "{Undefined}", "C", "\\WP", "WP"}},
      {"a single blank is stored as it is",
       [](FakeMachine& m) { m.Type("c \r").Type("c").Type("\\WP\r").Type("WP\r"); },
       {},
       Entry{'C', " ", "C", "\\WP", "WP"}},
      {"Esc, digits and punctuation at the drive prompt are neither taken nor echoed",
       [](FakeMachine& m) { m.Type("cEditor\r").Press("Esc").Type("1;").Press("F6"); },
       {" ITEM       : C", " DEFINITION : Editor", " DRIVE      :", "", ""},
       std::nullopt},
      {"a lower-case drive is stored as its capital",
       [](FakeMachine& m) { m.Type("cEditor\r").Press("Esc").Type("1;d").Type("\\ED\r").Type("ED\r"); },
       {},
       Entry{'C', "Editor", "D", "\\ED", "ED"}},
      {"the form as the program name is asked",
       [](FakeMachine& m) { m.Type("cEditor\rd\\Ed\r"); },
       {" ITEM       : C", " DEFINITION : Editor", " DRIVE      : D", " DIRECTORY  : \\Ed", " PROGRAM    :"},
       std::nullopt},
      {"empty directory and program",
       [](FakeMachine& m) { m.Type("zEditor\rd\r\r"); },
       {},
       Entry{'Z', "Editor", "D", "", ""}},
      {"case and blanks are kept, longer directory and program are cut",
       [](FakeMachine& m) {
         // The directory typed is 7 + 40 = 47 characters and is stored as 7 + 33 = 40. The program
         // is typed with 30 characters and stored with 25.
         m.Type("n  My Editor \r").Type("e").Type("\\Tools\\" + std::string(40, 'd') + "\r");
         m.Type(std::string(30, 'p') + "\r");
       },
       {},
       Entry{'N', "  My Editor ", "E", "\\Tools\\" + std::string(33, 'd'), std::string(25, 'p')}},
      {"an accented definition is kept in code page 437",
       [](FakeMachine& m) { m.Type("c").Type("Caf\x82 cr\x8Ame\r").Type("c\\CAFE\rCAFE\r"); },
       {},
       Entry{'C', "Caf\x82 cr\x8Ame", "C", "\\CAFE", "CAFE"}},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets a fresh machine, so keys left over from the case before cannot leak into this
    // one, and the console and menu state are rebuilt for the same reason.
    machine = FakeMachine();
    ResetConsole();
    ResetMenuState();
    DrawMainScreen();
    ActivateMenuWindow();
    Put(kSpreadsheet);
    // Taken after Put, so that storing the starting entry does not count as a write. An unchanged
    // inode after the run is read as the file not having been replaced.
    const ino_t written = ItemFileInode();
    ActivateMenuWindow();
    MoveCursor(28, 20);
    c.keys(machine);
    // The picture must be taken after the last set-up step and before the run, since it is what
    // the screen is compared with once the dialogue has returned.
    const Buffer before = ScreenBuffer();

    const RunOutcome outcome = Run(AddItem);

    // The keys ran out with the form still open, so only the form and the untouched file can be
    // checked; the checks on a restored screen further down would not apply.
    if (!c.form.empty()) {
      ASSERT_TRUE(outcome.scriptEnded.has_value());
      std::vector<std::string> expected;
      for (const std::string& row : c.form) expected.push_back(row);
      EXPECT_EQ(Form(), expected);
      EXPECT_EQ(ItemFileInode(), written) << "ARRAY.VLD is not written";
      continue;
    }
    ASSERT_TRUE(outcome.returned);
    EXPECT_EQ(ActiveAttribute(), menu.config.mainColor);
    if (!c.added) {
      ExpectScreenAsBefore(before);
      EXPECT_EQ(CursorColumn(), 28) << "the cursor is back on the prompt row";
      EXPECT_EQ(CursorRow(), 20);
      EXPECT_EQ(ItemFileInode(), written) << "ARRAY.VLD is not written";
      // A definition of one blank is how a free slot looks, so C is still free after Esc.
      EXPECT_EQ(SlotOf('C').definition, " ");
      continue;
    }
    const Entry& added = *c.added;
    // The whole file is compared. The new entry comes second because each letter added in these
    // cases comes after B.
    EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kSpreadsheet, added}));
    // The stored definition is in code page 437 and may have blanks around it, so it is converted
    // and trimmed before it is compared with the slot's text.
    EXPECT_EQ(SlotText(added.letter), Trimmed(Utf8(added.definition)));
    ExpectScreenAsBefore(before, added.letter);
    // A definition of a single blank is written to the file, yet its slot cannot be told from a
    // free one. Any other definition, even one with leading blanks, makes the slot used.
    EXPECT_EQ(IsBlankSlot(SlotOf(static_cast<uint8_t>(added.letter))), added.definition == " ");
  }
}

TEST_F(AddItemTest, TheNewDefinitionStandsBesideItsLetter) {
  // One script feeds both runs: the first stops reading after WP and Enter, and the second goes on
  // from n.
  machine.Type("A").Type(kThirty + "\r").Type("c\\WP\rWP\r").Type("n").Type("Games\r").Type("d\\GAMES\rPLAY\r");
  ASSERT_TRUE(Run(AddItem).returned);
  ASSERT_TRUE(Run(AddItem).returned);
  // The menu has two columns, with N thirteen letters after A on the same row. A definition of the
  // full 30 characters must still leave two blanks before the right column.
  EXPECT_EQ(Cells(7, 1, 78), "║    A - " + kThirty + "  N - Games");
  EXPECT_EQ(Cells(8, 1, 78), "║    B - Spreadsheet                     O -");
  // Entries are in letter order, not in order of adding: A is stored before B although B was there
  // first.
  EXPECT_EQ(directory.Read("ARRAY.VLD"),
            ArrayFile({{'A', kThirty, "C", "\\WP", "WP"}, kSpreadsheet, {'N', "Games", "D", "\\GAMES", "PLAY"}}));
}

TEST_F(AddItemTest, FormAndHelpWindows) {
  directory.Write("ADDHELP.VLD", "Give a free letter.\r\nThen the four fields.\r\n");
  // A single key leaves the dialogue waiting at the definition, so both windows are still on the
  // screen when the run ends.
  machine.Type("c");
  ASSERT_TRUE(Run(AddItem).scriptEnded.has_value());
  // The frame is 60 cells wide, 1 + 26 + 6 + 26 + 1, in columns 10 to 69. Column 70 is read as
  // well, so a frame that is too wide would show.
  EXPECT_EQ(
      Cells(2, 10, 70), "╔" + [] {
        std::string s;
        for (int i = 0; i < 26; ++i) s += "═";
        s += " Help ";
        for (int i = 0; i < 26; ++i) s += "═";
        return s + "╗";
      }());
  EXPECT_EQ(Cells(3, 12, 68), "Give a free letter.");
  EXPECT_EQ(Cells(4, 12, 68), "Then the four fields.");
  EXPECT_EQ(Cells(5, 12, 68), "");
  EXPECT_EQ(
      Cells(15, 10, 70), "╚" + [] {
        std::string s;
        for (int i = 0; i < 58; ++i) s += "═";
        return s + "╝";
      }());
  // The title takes 21 cells, centred in the 60 with the odd cell left on the right: it starts at
  // 10 + 19 = 29.
  EXPECT_EQ(ScreenCells(17, 29, 49), "═ Add - ESC to quit ═");
  // The form is bright white on the help colour's background; the help text is in helpColor.
  EXPECT_TRUE(CellsHaveAttribute(18, 12, 30, 0x1F));
  // 27 is 0x1B, so both windows share background 1 and differ only in the foreground, 11 for the
  // help and 15 for the form.
  EXPECT_TRUE(CellsHaveAttribute(3, 12, 30, 27));
}

TEST_F(AddItemTest, AMissingHelpFileOnlyShowsTheMessage) {
  machine.Type("c");
  ASSERT_TRUE(Run(AddItem).scriptEnded.has_value());
  EXPECT_EQ(Cells(3, 12, 68), "File does not exist. Press a key...");
  // Had the message waited for a key, it would have swallowed the c, and the form would still be
  // at the letter prompt.
  EXPECT_EQ(Form()[1], " DEFINITION :") << "no key was awaited for the message";
}

TEST_F(AddItemTest, OnAMonochromeScreenTheFormIsInTheHelpColour) {
  // Must be set before the run, as the form is coloured while the dialogue draws it. The cells
  // checked are those that are 0x1F on a colour screen.
  Console().monochrome = true;
  machine.Type("c");
  ASSERT_TRUE(Run(AddItem).scriptEnded.has_value());
  EXPECT_TRUE(CellsHaveAttribute(18, 12, 30, 27));
}

TEST_F(AddItemTest, EnterAloneMakesTheSlotUsed) {
  // The first run uses everything up to the second Enter after the directory; the last c is left
  // for the second run, which must refuse it.
  machine.Type("c\rc\\WP\rWP\r").Type("c");
  ASSERT_TRUE(Run(AddItem).returned);
  ASSERT_TRUE(Run(AddItem).scriptEnded.has_value());
  EXPECT_EQ(Form()[0], " ITEM       : This item already used. Press a key...");
}

class FrenchAddItemTest : public AddItemTest {
 protected:
  FrenchAddItemTest() : AddItemTest('F') {}
};

TEST_F(FrenchAddItemTest, FrenchTexts) {
  directory.Write("ADDAIDE.VLD", "Donnez une lettre libre.\r\n");
  // The English help is there too, so finding the French line on the screen proves that the
  // language chose the file.
  directory.Write("ADDHELP.VLD", "Give a free letter.\r\n");
  const struct {
    const char* label;
    std::string keys;
    std::vector<std::string> form;
  } cases[] = {
      {"a used letter", "b", {" ITEM       : Item déjà utilisé. Pressez une clé...", "", "", "", ""}},
      {"a non-letter", "?", {" ITEM       : Entre A et Z s.v.p. Pressez une clé...", "", "", "", ""}},
      {"31 characters",
       "c" + kThirty + "s\r",
       {" ITEM       : C", " DEFINITION : Excède 30 caractères. Pressez une clé...", "", "", ""}},
      {"the labels",
       "c\rd\\X\r",
       {" ITEM       : C", " DEFINITION :", " DISQUE     : D", " REPERTOIRE : \\X", " FICHIER    :"}},
  };
  // None of these scripts completes an entry, so the cases can share one ARRAY.VLD and only the
  // machine is replaced.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    machine = FakeMachine();
    machine.Type(c.keys);
    ASSERT_TRUE(Run(AddItem).scriptEnded.has_value());
    EXPECT_EQ(Cells(3, 12, 68), "Donnez une lettre libre.");
    EXPECT_EQ(ScreenCells(17, 25, 54), "═ Ajouter - ESC pour annuler ═");
    EXPECT_EQ(Form(), c.form);
    // The run stopped inside the dialogue, before it could put back the main colour and the menu
    // window, so this is done by hand for the next case.
    ActiveAttribute() = static_cast<uint8_t>(menu.config.mainColor);
    ActivateMenuWindow();
  }
}

TEST_F(FrenchAddItemTest, EnterAloneStoresIndefinie) {
  machine.Type("c\rc\\WP\rWP\r");
  ASSERT_TRUE(Run(AddItem).returned);
  // The literal is split after \x82 because f is a hexadecimal digit and would otherwise be read
  // as part of the escape.
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kSpreadsheet,
                                                    {'C',
                                                     "{Ind\x82"
                                                     "finie}",
                                                     "C", "\\WP", "WP"}}));
  EXPECT_EQ(SlotText('C'), "{Indéfinie}");
}

}  // namespace
