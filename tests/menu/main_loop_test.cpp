// The main loop's turn: a letter launches the entry of its slot; a function key (Esc and a
// digit, Alt and a digit, a click on a key's name) opens its dialogue and the turn ends there,
// whatever slot the dialogue worked on and whatever key ended it. Every slot but C is defined
// here, Z included: a save and a reload of the entries walk the slots to Z, and the letter a
// dialogue asks for names a defined slot, so that a turn that went on after its dialogue
// would launch one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "basics/pc_keys.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"

namespace {

class MainLoopTurnTest : public MenuTest {
 protected:
  MainLoopTurnTest() {
    std::vector<Entry> entries;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (letter != 'C') entries.push_back({letter, std::string("Entry ") + letter, "C", "", "SH"});
    }
    directory.Write("SH.sh", "true\n");
    directory.Write("SETUPVLD.sh", "exit 0\n");
    arrayFile = ArrayFile(entries);
  }

  // The whole menu on `run` with these entries, from its start until `keys` and a second after
  // them have run out.
  void RunWith(FakeMachine& run, const std::function<void(FakeMachine&)>& keys) {
    UseMachine(run);
    WriteConfig();
    directory.Write("ARRAY.VLD", arrayFile);
    keys(run);
    run.After(1000);
    ASSERT_TRUE(RunMenu().scriptEnded.has_value());
  }

  // The programs of entries that ran (the setup program and the shell are none of them).
  size_t Launches(const FakeMachine& run) const {
    size_t launches = 0;
    for (const RecordedChild& child : run.Children()) {
      if (!child.request.argv.empty() && child.request.argv.back() == directory.PathOf("SH.sh")) ++launches;
    }
    return launches;
  }

  std::string arrayFile;
};

struct DialogueCase {
  const char* label;
  std::function<void(FakeMachine&)> keys;  // from the main screen back to it
};

TEST_F(MainLoopTurnTest, NoDialogueLaunchesAnEntryWhenItEnds) {
  const std::vector<DialogueCase> cases = {
      {"F1, the help closed by a letter", [](FakeMachine& m) { m.Press("F1").Type("a"); }},
      {"F2, an entry added", [](FakeMachine& m) { m.Press("F2").Type("cNew\rc\rSH\r"); }},
      {"F2, Esc at the letter", [](FakeMachine& m) { m.Press("F2").Press("Esc"); }},
      {"F2, a used letter's message dismissed by a letter, then Esc",
       [](FakeMachine& m) { m.Press("F2").Type("ab").Press("Esc"); }},
      {"F3, an entry deleted", [](FakeMachine& m) { m.Press("F3").Type("b"); }},
      {"F3, a key that names no slot", [](FakeMachine& m) { m.Press("F3").Type("5"); }},
      {"F3, Esc", [](FakeMachine& m) { m.Press("F3").Press("Esc"); }},
      {"F4, a field changed", [](FakeMachine& m) { m.Press("F4").Type("b1Changed\r").Press("Esc"); }},
      {"F4, Esc at the field menu", [](FakeMachine& m) { m.Press("F4").Type("b").Press("Esc"); }},
      {"F4, a key that names no slot", [](FakeMachine& m) { m.Press("F4").Type("5"); }},
      {"F5, a form feed, then Esc", [](FakeMachine& m) { m.Press("F5").Type("3").Press("Esc"); }},
      {"F5, the backup count answered by a letter, then Esc",
       [](FakeMachine& m) { m.Press("F5").Type("4a").Press("Esc"); }},
      {"F5, the setup program", [](FakeMachine& m) { m.Press("F5").Type("5"); }},
      {"F5, the sort", [](FakeMachine& m) { m.Press("F5").Type("6"); }},
      {"F5, the shell", [](FakeMachine& m) { m.Press("F5").Type("7"); }},
      {"F5, the language switch, and back", [](FakeMachine& m) { m.Press("F5").Type("8").Press("F5").Type("8"); }},
      {"Esc and 3 (F3), an entry deleted", [](FakeMachine& m) { m.Press("Esc").Type("3").Type("b"); }},
      {"Alt+4 (F4), a field changed", [](FakeMachine& m) { m.Press("Alt+4").Type("b1Changed\r").Press("Esc"); }},
      {"a click on F2's name, an entry added",
       [](FakeMachine& m) {
         m.PressKey({0, pc::kF2}).Type("cNew\rc\rSH\r");
       }},
  };
  for (const DialogueCase& c : cases) {
    SCOPED_TRACE(c.label);
    FakeMachine run;
    RunWith(run, c.keys);
    EXPECT_EQ(run.KeysLeft(), 0u);
    EXPECT_EQ(Launches(run), 0u) << "the dialogue's end launched an entry";
    EXPECT_NE(ScreenRow(21).find(" <A - Z> : "), std::string::npos) << "the main screen waits for a key";

    // The next letter is the next turn's, and launches its entry.
    FakeMachine again;
    RunWith(again, [&c](FakeMachine& m) {
      c.keys(m);
      m.Type("a");
    });
    EXPECT_EQ(Launches(again), 1u) << "the letter after the dialogue";
  }
  InstallMachine(&machine);
}

// A letter launches only a defined slot, in either case; a key that is neither a letter nor a
// function key does nothing.
TEST_F(MainLoopTurnTest, ALetterLaunchesOnlyADefinedSlot) {
  const struct {
    const char* keys;
    size_t launches;
  } cases[] = {{"a", 1}, {"A", 1}, {"c", 0}, {"C", 0}, {"5", 0}, {" ", 0}, {"z", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeMachine run;
    RunWith(run, [&c](FakeMachine& m) { m.Type(c.keys); });
    EXPECT_EQ(Launches(run), c.launches);
  }
  InstallMachine(&machine);
}

}  // namespace
