// Two menus on one directory, each having read ARRAY.VLD before either saves: the other menu
// saves its change first, then this menu saves its own. Each row is one rule of how a change
// of entries (add, delete, modify, sort) meets another menu's change, and what the file then
// holds. Then the same rules through the dialogues, with the notices a user sees.
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu/add_item.h"
#include "menu/edit_items.h"
#include "menu/utilities.h"
#include "tests/menu/shared_menus.h"
#include "tests/support/screen_dump.h"

namespace {

const Entry kCalc{'A', "Calc", "C", "\\CALC", "CALC"};
const Entry kWords{'B', "Words", "C", "\\WP", "WP"};
const Entry kGames{'C', "Games", "D", "\\GAMES", "PLAY"};
const Entry kMusic{'?', "Music", "D", "\\MUSIC", "PLAYER"};
const Entry kNotes{'?', "Notes", "C", "\\NOTES", "EDIT"};
const std::vector<Entry> kThree = {kCalc, kWords, kGames};

// One menu's change, made from what that menu shows when it makes it.
struct Op {
  std::function<ItemChange()> make;
};

Op AddAt(char letter, const Entry& entry) {
  return {[=] { return AddChange(static_cast<uint8_t>(letter), ItemOf(At(letter, entry))); }};
}
Op DeleteAt(char letter) {
  return {[=] { return DeleteChange(static_cast<uint8_t>(letter), SlotOf(static_cast<uint8_t>(letter))); }};
}
// The definition (or, with `program`, the program) of the entry at `letter` replaced.
Op ModifyAt(char letter, const std::string& value, bool program = false) {
  return {[=] {
    const MenuItem seen = SlotOf(static_cast<uint8_t>(letter));
    MenuItem edited = seen;
    ReplacedFields replaced;
    if (program) {
      edited.program = value;
      replaced.program = true;
    } else {
      edited.definition = value;
      replaced.definition = true;
    }
    return ModifyChange(static_cast<uint8_t>(letter), seen, edited, replaced);
  }};
}
Op Sort() {
  return {[] { return SortChange(); }};
}

// The 26 slots all used but those given: entries "Slot X" everywhere else.
std::vector<Entry> FullBut(const std::string& freeLetters) {
  std::vector<Entry> entries;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (freeLetters.find(letter) == std::string::npos)
      entries.push_back({letter, std::string("Slot ") + letter, "C", "", "X"});
  }
  return entries;
}

std::vector<Entry> With(std::vector<Entry> entries, const std::vector<Entry>& more) {
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

struct Interleaving {
  const char* rule;
  std::vector<Entry> file;    // ARRAY.VLD when both menus start
  std::vector<Op> meanwhile;  // the other menu's changes, saved first
  Op mine;                    // this menu's change, saved last
  std::vector<Entry> holds;   // ARRAY.VLD afterwards
  ItemChangeResult result = ItemChangeResult::Applied;
  char letter = 0;  // where this menu's change went, when it matters
};

class InterleavingsTest : public SharedMenusTest {};

TEST_F(InterleavingsTest, NoMenuLosesAnEntryWhateverTheOtherDidMeanwhile) {
  // clang-format off
  const std::vector<Interleaving> rows = {
      // This menu adds.
      {"an add to a letter the other filled meanwhile goes to the next free letter", kThree,
       {AddAt('D', kMusic)}, AddAt('D', kNotes), With(kThree, {At('D', kMusic), At('E', kNotes)}),
       ItemChangeResult::Moved, 'E'},
      {"adds to different letters both stay", kThree, {AddAt('E', kMusic)}, AddAt('D', kNotes),
       With(kThree, {At('D', kNotes), At('E', kMusic)}), ItemChangeResult::Applied, 'D'},
      {"an add keeps the other's delete", kThree, {DeleteAt('B')}, AddAt('D', kNotes),
       {kCalc, kGames, At('D', kNotes)}},
      {"an add keeps the other's modify", kThree, {ModifyAt('B', "Letters")}, AddAt('D', kNotes),
       {kCalc, {'B', "Letters", "C", "\\WP", "WP"}, kGames, At('D', kNotes)}},
      {"an add after the other's sort goes to its letter while that is free", kThree, {Sort()}, AddAt('D', kNotes),
       {kCalc, At('B', kGames), At('C', kWords), At('D', kNotes)}, ItemChangeResult::Applied, 'D'},
      {"an add after a sort that filled its letter moves on, and the sort loses nothing",
       {{'A', "Zulu", "C", "", "Z"}, {'B', "Yankee", "C", "", "Y"}, {'C', "Xray", "C", "", "X"},
        {'D', "Whiskey", "C", "", "W"}, {'F', "Alpha", "C", "", "A"}},
       {Sort()}, AddAt('E', {'?', "Victor", "C", "", "V"}),
       {{'A', "Alpha", "C", "", "A"}, {'B', "Whiskey", "C", "", "W"}, {'C', "Xray", "C", "", "X"},
        {'D', "Yankee", "C", "", "Y"}, {'E', "Zulu", "C", "", "Z"}, {'F', "Victor", "C", "", "V"}},
       ItemChangeResult::Moved, 'F'},
      {"the search for a free letter goes on from A after Z", FullBut("BZ"), {AddAt('Z', kMusic)}, AddAt('Z', kNotes),
       With(FullBut("BZ"), {At('Z', kMusic), At('B', kNotes)}), ItemChangeResult::Moved, 'B'},
      // A free letter is one whose definition is exactly one blank: a definition of the byte 255
      // (a no-break space) or of two blanks is an entry.
      {"an add to a letter the other gave a definition of the byte 255 moves on", kThree,
       {AddAt('D', {'?', "\xFF", "D", "\\NBSP", "NB"})}, AddAt('D', kNotes),
       With(kThree, {{'D', "\xFF", "D", "\\NBSP", "NB"}, At('E', kNotes)}), ItemChangeResult::Moved, 'E'},
      {"an add to a letter the other gave two blanks moves on", kThree, {AddAt('D', {'?', "  ", "D", "", "TWO"})},
       AddAt('D', kNotes), With(kThree, {{'D', "  ", "D", "", "TWO"}, At('E', kNotes)}), ItemChangeResult::Moved, 'E'},
      {"with no free letter left the add is refused and the file keeps the other's add", FullBut("Z"),
       {AddAt('Z', kMusic)}, AddAt('Z', kNotes), With(FullBut("Z"), {At('Z', kMusic)}),
       ItemChangeResult::NoFreeLetter},
      // This menu deletes.
      {"a delete keeps the other's add", kThree, {AddAt('D', kMusic)}, DeleteAt('B'),
       {kCalc, kGames, At('D', kMusic)}},
      {"a delete of an entry the other deleted changes nothing", kThree, {DeleteAt('B')}, DeleteAt('B'),
       {kCalc, kGames}, ItemChangeResult::NotFound},
      {"deletes of two entries both stay", kThree, {DeleteAt('C')}, DeleteAt('B'), {kCalc}},
      {"a delete of the entry the other modified wins: the later save", kThree, {ModifyAt('B', "Letters")},
       DeleteAt('B'), {kCalc, kGames}, ItemChangeResult::Applied, 'B'},
      {"a delete keeps the other's modify of another entry", kThree, {ModifyAt('C', "Chess")}, DeleteAt('B'),
       {kCalc, {'C', "Chess", "D", "\\GAMES", "PLAY"}}},
      {"a delete after a sort removes the entry seen, in its new letter", kThree, {Sort()}, DeleteAt('C'),
       {kCalc, At('C', kWords)}, ItemChangeResult::Applied, 'B'},
      {"of two equal entries a delete takes the one nearest the letter seen",
       {kCalc, kWords, At('H', kCalc)}, {Sort()}, DeleteAt('H'), {kCalc, At('C', kWords)},
       ItemChangeResult::Applied, 'B'},
      {"an entry this menu never read in the letter seen counts as the one seen, changed: the later save wins",
       kThree, {DeleteAt('B'), AddAt('B', kMusic)}, DeleteAt('B'), {kCalc, kGames}, ItemChangeResult::Applied, 'B'},
      // This menu modifies.
      {"a modify keeps the other's add", kThree, {AddAt('D', kMusic)}, ModifyAt('B', "Letters"),
       {kCalc, {'B', "Letters", "C", "\\WP", "WP"}, kGames, At('D', kMusic)}},
      {"a modify of an entry the other deleted adds it again", kThree, {DeleteAt('B')}, ModifyAt('B', "Letters"),
       {kCalc, {'B', "Letters", "C", "\\WP", "WP"}, kGames}, ItemChangeResult::Applied, 'B'},
      {"an entry added again goes to the next free letter when its own was filled", kThree,
       {DeleteAt('B'), Sort()}, ModifyAt('B', "Letters"),
       {kCalc, At('B', kGames), {'C', "Letters", "C", "\\WP", "WP"}}, ItemChangeResult::Moved, 'C'},
      {"modifies of different fields of one entry both stay", kThree, {ModifyAt('B', "WRITE", true)},
       ModifyAt('B', "Letters"), {kCalc, {'B', "Letters", "C", "\\WP", "WRITE"}, kGames}},
      {"modifies of the same field: the later save wins", kThree, {ModifyAt('B', "Novels")},
       ModifyAt('B', "Letters"), {kCalc, {'B', "Letters", "C", "\\WP", "WP"}, kGames}},
      {"a modify after a sort changes the entry seen, in its new letter", kThree, {Sort()}, ModifyAt('C', "Chess"),
       {kCalc, {'B', "Chess", "D", "\\GAMES", "PLAY"}, At('C', kWords)}, ItemChangeResult::Applied, 'B'},
      {"fields given to a blank slot the other filled go to the next free letter", kThree, {AddAt('D', kMusic)},
       ModifyAt('D', "Notes"), With(kThree, {At('D', kMusic), {'E', "Notes", " ", " ", " "}}),
       ItemChangeResult::Moved, 'E'},
      // This menu sorts.
      {"a sort sorts the other's add with the rest", kThree, {AddAt('D', {'?', "Apple", "C", "", "A"})}, Sort(),
       {{'A', "Apple", "C", "", "A"}, At('B', kCalc), At('C', kGames), At('D', kWords)}},
      {"a sort keeps the other's delete", kThree, {DeleteAt('A')}, Sort(), {At('A', kGames), kWords}},
      {"a sort sorts by the definition the other gave", kThree, {ModifyAt('C', "Bingo")}, Sort(),
       {{'A', "Bingo", "D", "\\GAMES", "PLAY"}, At('B', kCalc), At('C', kWords)}},
      {"two sorts give one order", kThree, {Sort()}, Sort(), {kCalc, At('B', kGames), At('C', kWords)}},
      {"a sort keeps the other's entry of the byte 255, after the others", kThree,
       {AddAt('A', {'?', "\xFF", "D", "\\NBSP", "NB"})}, Sort(),
       {kCalc, At('B', kGames), At('C', kWords), {'D', "\xFF", "D", "\\NBSP", "NB"}}},
  };
  // clang-format on
  for (const Interleaving& row : rows) {
    SCOPED_TRACE(row.rule);
    directory.Write("ARRAY.VLD", ArrayFile(row.file));
    OtherMenu other = StartMenu();
    OtherMenu mine = StartMenu();
    for (const Op& change : row.meanwhile) {
      As(other, [&] { ASSERT_TRUE(Run([&] { SaveItems(change.make()); }).returned); });
    }
    ItemChangeOutcome outcome;
    As(mine, [&] { ASSERT_TRUE(Run([&] { outcome = SaveItems(row.mine.make()); }).returned); });
    EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile(row.holds));
    EXPECT_EQ(outcome.result, row.result);
    if (row.letter != 0) {
      EXPECT_EQ(outcome.letter, row.letter);
    }
    // The menu that saved last holds what the file holds.
    As(mine, [] {
      const ItemTable held = menu.items;
      LoadItems();
      for (size_t slot = 0; slot < held.size(); ++slot) EXPECT_TRUE(SameFields(held[slot], menu.items[slot])) << slot;
    });
  }
}

// An add refused for want of a free letter does not write the file at all.
TEST_F(InterleavingsTest, ARefusedAddLeavesTheFileUntouched) {
  directory.Write("ARRAY.VLD", ArrayFile(FullBut("Z")));
  OtherMenu other = StartMenu();
  OtherMenu mine = StartMenu();
  As(other, [] { SaveItems(AddChange('Z', ItemOf(At('Z', kMusic)))); });
  struct stat before {};
  ASSERT_EQ(stat(directory.PathOf("ARRAY.VLD").c_str(), &before), 0);
  As(mine,
     [] { EXPECT_EQ(SaveItems(AddChange('Z', ItemOf(At('Z', kNotes)))).result, ItemChangeResult::NoFreeLetter); });
  struct stat after {};
  ASSERT_EQ(stat(directory.PathOf("ARRAY.VLD").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
  As(mine, [] { EXPECT_EQ(SlotOf('Z').definition, "Music") << "the table shows the file"; });
}

// The same rules met through the dialogues: the other menu saves while this one's dialogue is
// open (at a moment of the key script), as two users at two screens do.
class ChangeDialoguesTest : public SharedMenusTest {
 protected:
  // Starts this menu and the other on the file; this menu is the running one.
  void StartBoth(const std::vector<Entry>& entries, char language = 'E') {
    directory.Write("ARRAY.VLD", ArrayFile(entries));
    WriteConfig(language);
    other = StartMenu();
    other.state.config.language = language;
    StartMenu();
    menu.config.language = language;
    DrawMainScreen();
    ActivateMenuWindow();
    LoadItems();
    MoveCursor(28, 20);
  }
  // The other menu's change, at `atMs` of the key script.
  void Meanwhile(long atMs, const Op& change) {
    machine.ChangeFilesAt(atMs, [this, change] { As(other, [&] { SaveItems(change.make()); }); });
  }

  OtherMenu other;
};

const std::vector<Entry> kSortCase = {{'A', "Zulu", "C", "", "Z"},
                                      {'B', "Yankee", "C", "", "Y"},
                                      {'C', "Xray", "C", "", "X"},
                                      {'D', "Whiskey", "C", "", "W"},
                                      {'F', "Alpha", "C", "", "A"}};

TEST_F(ChangeDialoguesTest, AnAddWhoseLetterASortFilledSaysWhereItWentUntilAWholeKey) {
  StartBoth(kSortCase);
  // This menu: F2, letter E; the other sorts; this menu finishes the add.
  machine.Type("e");
  Meanwhile(500, Sort());
  machine.After(1000).Type("Victor\r").Type("c").Type("\r").Type("V\r");
  const RunOutcome waiting = Run(AddItem);
  ASSERT_TRUE(waiting.scriptEnded.has_value());
  EXPECT_EQ(ScreenRow(25), "Letter E was taken meanwhile: the entry went to F.");
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({{'A', "Alpha", "C", "", "A"},
                                                    {'B', "Whiskey", "C", "", "W"},
                                                    {'C', "Xray", "C", "", "X"},
                                                    {'D', "Yankee", "C", "", "Y"},
                                                    {'E', "Zulu", "C", "", "Z"},
                                                    {'F', "Victor", "C", "", "V"}}));
  // The main screen under the notice already shows the file: Zulu in E, Victor in F.
  EXPECT_EQ(Trimmed(ScreenCells(11, 10, 39)), "Zulu");
  EXPECT_EQ(Trimmed(ScreenCells(12, 10, 39)), "Victor");

  // Again, and an extended key ends the notice: the whole key is taken.
  StartBoth(kSortCase);
  const std::string bottomRow = ScreenRow(25);
  machine.Type("e");
  Meanwhile(500, Sort());
  machine.After(1000).Type("Victor\r").Type("c").Type("\r").Type("V\r").Press("F3");
  ASSERT_TRUE(Run(AddItem).returned);
  EXPECT_EQ(machine.KeysLeft(), 0u);
  EXPECT_FALSE(Console().pendingScan.has_value()) << "the scan code of F3 must not reach the main loop";
  EXPECT_EQ(ScreenRow(25), bottomRow) << "the bottom row is back";
}

TEST_F(ChangeDialoguesTest, TheNoticesInFrench) {
  StartBoth(kSortCase, 'F');
  machine.Type("e");
  Meanwhile(500, Sort());
  machine.After(1000).Type("Victor\r").Type("c").Type("\r").Type("V\r");
  ASSERT_TRUE(Run(AddItem).scriptEnded.has_value());
  EXPECT_EQ(ScreenRow(25), "La lettre E a été prise entre-temps : l'entrée est allée en F.");

  StartBoth(FullBut("Z"), 'F');
  machine.Type("z");
  Meanwhile(500, AddAt('Z', kMusic));
  machine.After(1000).Type("Notes\r").Type("c").Type("\r").Type("N\r");
  ASSERT_TRUE(Run(AddItem).scriptEnded.has_value());
  EXPECT_EQ(ScreenRow(25), "Aucune lettre libre : l'entrée n'a pas été enregistrée.");
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile(With(FullBut("Z"), {At('Z', kMusic)})));
}

TEST_F(ChangeDialoguesTest, NoFreeLetterInEnglishAndTheAddIsNotSaved) {
  StartBoth(FullBut("Z"));
  const std::string bottomRow = ScreenRow(25);
  machine.Type("z");
  Meanwhile(500, AddAt('Z', kMusic));
  machine.After(1000).Type("Notes\r").Type("c").Type("\r").Type("N\r").Type(" ");
  ASSERT_TRUE(Run(AddItem).returned);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile(With(FullBut("Z"), {At('Z', kMusic)})));
  EXPECT_EQ(Trimmed(ScreenCells(19, 46, 75)), "Music") << "Z shows the other menu's entry";
  EXPECT_EQ(machine.KeysLeft(), 0u) << "the key that ends the notice is read";
  EXPECT_EQ(ScreenRow(25), bottomRow) << "and only dismisses it: the bottom row is back";
}

TEST_F(ChangeDialoguesTest, TheModifyDialogueSavesOnlyTheFieldsItReplaced) {
  StartBoth(kThree);
  // This menu replaces B's definition; the other meanwhile gave B another program.
  machine.Type("b").Type("1").Type("Letters\r");
  Meanwhile(1500, ModifyAt('B', "WRITE", true));
  machine.After(2000).Press("Esc");
  ASSERT_TRUE(Run(ModifyItem).returned);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kCalc, {'B', "Letters", "C", "\\WP", "WRITE"}, kGames}));
  EXPECT_EQ(SlotOf('B').program, "WRITE") << "the table shows the file";
}

TEST_F(ChangeDialoguesTest, TheDeleteDialogueDeletesTheEntrySeenWhereASortMovedIt) {
  StartBoth(kThree);
  Meanwhile(500, Sort());  // Games goes from C to B, Words from B to C
  machine.After(1000).Type("c");
  ASSERT_TRUE(Run(DeleteItem).returned);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({kCalc, At('C', kWords)}));
  EXPECT_EQ(Trimmed(ScreenCells(8, 10, 39)), "") << "B, where Games went, is blank on the screen too";
  EXPECT_EQ(Trimmed(ScreenCells(9, 10, 39)), "Words");
}

TEST_F(ChangeDialoguesTest, TheSortSortsWhatTheFileHoldsAtItsEnd) {
  StartBoth(kThree);
  Meanwhile(500, AddAt('D', {'?', "Apple", "C", "", "A"}));
  machine.After(1000).Type("6");  // the sort leaves the utilities menu by itself
  ASSERT_TRUE(Run(UtilitiesMenu).returned);
  EXPECT_EQ(directory.Read("ARRAY.VLD"),
            ArrayFile({{'A', "Apple", "C", "", "A"}, At('B', kCalc), At('C', kGames), At('D', kWords)}));
}

}  // namespace
