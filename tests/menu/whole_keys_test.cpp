// Every pause, prompt and field of the menu takes a key whole: a function, cursor or modified
// key closes a pause and no more, counts as none of a prompt's choices, and leaves nothing of
// itself (its scan code) for the next reader. On the PC the scan code of such a key would reach
// the main loop or the prompt as a character: Down (80) as 'P', F7 (65) as 'A', Alt+N (49) as
// '1'. Every slot but Z is defined here, so that any letter that came through would launch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "basics/pc_keys.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"

namespace {

struct TestKey {
  const char* name;
  PcKey key;
};

// Each of these has a scan code that is the code of a letter, a digit or a character some
// reader waits for.
const std::vector<TestKey> kExtendedKeys = {
    {"Up (72, 'H')", {0, pc::kUp}},
    {"Down (80, 'P')", {0, pc::kDown}},
    {"Left (75, 'K')", {0, pc::kLeft}},
    {"Right (77, 'M')", {0, pc::kRight}},
    {"Home (71, 'G')", {0, pc::kHome}},
    {"F7 (65, 'A')", {0, pc::FunctionKey(7)}},
    {"F10 (68, 'D')", {0, pc::kF10}},
    {"Shift-F1 (84, 'T')", {0, pc::kShiftF1}},
    {"Ctrl-F4 (97, 'a')", {0, static_cast<uint8_t>(pc::kCtrlF1 + 3)}},
    {"Alt-F1 (104, 'h')", {0, pc::kAltF1}},
    {"Alt+N (49, '1')", {0, 49}},
    {"Alt+B (48, '0')", {0, 48}},
    {"Alt+M (50, '2')", {0, 50}},
};

// Where a reader waits: the keys that bring the menu there from its main screen.
struct Place {
  const char* name;
  std::function<void(FakeMachine&)> reach;
  bool letterIsAChoice = false;  // a letter is what this place asks for
  size_t childrenBefore = 0;     // programs that ran to get there
};

class WholeKeysTest : public MenuTest {
 public:
  WholeKeysTest() {
    std::string array;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const bool defined = letter != 'Z';
      array += std::string(1, letter) + "\r\n" + (defined ? std::string("Entry ") + letter : " ") + "\r\n" +
               (defined ? "C" : " ") + "\r\n" + (defined ? "" : " ") + "\r\n" + (defined ? "SH" : " ") + "\r\n";
    }
    arrayFile = array;
  }

  void Prepare(bool withConfig) {
    directory.Write("ARRAY.VLD", arrayFile);
    directory.Write("SH.sh", "true\n");
    if (withConfig) WriteConfig();
  }

  std::string arrayFile;
};

const std::vector<Place>& Places() {
  static const std::vector<Place> places = {
      {"the help window", [](FakeMachine& m) { m.Press("F1"); }},
      {"the return prompt", [](FakeMachine& m) { m.Type("a"); }, false, 1},
      {"the add dialogue's letter prompt", [](FakeMachine& m) { m.Press("F2"); }},
      {"the add dialogue's message for a used letter", [](FakeMachine& m) { m.Press("F2").Type("a"); }},
      {"the add dialogue's drive prompt", [](FakeMachine& m) { m.Press("F2").Type("z").Type("New\r"); }, true},
      {"the add dialogue's directory field", [](FakeMachine& m) { m.Press("F2").Type("z").Type("New\r").Type("c"); },
       true},
      {"the delete dialogue's letter prompt", [](FakeMachine& m) { m.Press("F3"); }, true},
      {"the modify dialogue's letter prompt", [](FakeMachine& m) { m.Press("F4"); }, true},
      {"the modify dialogue's choice", [](FakeMachine& m) { m.Press("F4").Type("a"); }},
      {"the modify dialogue's definition field", [](FakeMachine& m) { m.Press("F4").Type("a1"); }, true},
      {"the utilities' choice", [](FakeMachine& m) { m.Press("F5"); }},
      {"the backup count's result", [](FakeMachine& m) { m.Press("F5").Type("4"); }},
      {"the printer utility's field", [](FakeMachine& m) { m.Press("F5").Type("2"); }, true},
  };
  return places;
}

TEST_F(WholeKeysTest, NoKeyAtAPauseOrPromptStartsAnEntryOrTakesAChoice) {
  for (const Place& place : Places()) {
    std::vector<TestKey> keys = kExtendedKeys;
    if (!place.letterIsAChoice) keys.push_back({"the letter x", {'x', 0}});
    for (const TestKey& key : keys) {
      FakeMachine keyboard;
      UseMachine(keyboard);
      Prepare(true);
      place.reach(keyboard);
      keyboard.PressKey(key.key).After(1000);
      const RunOutcome outcome = RunMenu();
      const std::string where = std::string(place.name) + ", " + key.name;
      EXPECT_TRUE(outcome.scriptEnded.has_value()) << where;
      EXPECT_EQ(keyboard.Children().size(), place.childrenBefore) << where << ": an entry started";
      EXPECT_EQ(directory.Read("ARRAY.VLD"), arrayFile) << where << ": an entry changed";
      EXPECT_TRUE(keyboard.PrinterBytes().empty()) << where << ": a printer utility ran";
    }
  }
  InstallMachine(&machine);
}

// The notices that wait for any key: the setup notice, a help file that is missing, a printer
// that is not ready, and what a locked menu refuses.
TEST_F(WholeKeysTest, TheNoticesTakeTheirKeyWhole) {
  struct Notice {
    const char* name;
    std::function<void(WholeKeysTest&, FakeMachine&)> set;
  };
  const std::vector<Notice> notices = {
      {"the setup notice", [](WholeKeysTest& t, FakeMachine&) { t.Prepare(false); }},
      {"a missing help file",
       [](WholeKeysTest& t, FakeMachine& m) {
         t.Prepare(true);
         m.Press("F1");
       }},
      {"a printer that is not ready",
       [](WholeKeysTest& t, FakeMachine& m) {
         t.Prepare(true);
         m.SetPrinterStatus(0x08);
         m.Press("F5").Type("1");
       }},
      {"a locked menu's refusal",
       [](WholeKeysTest& t, FakeMachine& m) {
         t.Prepare(true);
         menu.locked = true;
         m.Press("F5").Type("6");
       }},
  };
  for (const Notice& notice : notices) {
    for (const TestKey& key : kExtendedKeys) {
      FakeMachine keyboard;
      UseMachine(keyboard);
      notice.set(*this, keyboard);
      keyboard.PressKey(key.key).After(1000);
      const RunOutcome outcome = RunMenu();
      const std::string where = std::string(notice.name) + ", " + key.name;
      EXPECT_TRUE(outcome.scriptEnded.has_value()) << where;
      EXPECT_TRUE(keyboard.Children().empty()) << where << ": an entry started";
      EXPECT_EQ(directory.Read("ARRAY.VLD"), arrayFile) << where;
      EXPECT_TRUE(keyboard.PrinterBytes().empty()) << where;
    }
  }
  InstallMachine(&machine);
}

// The line editor passes an extended key over whole: its scan code is no character of the line.
TEST_F(WholeKeysTest, AFieldKeepsNothingOfAnExtendedKey) {
  Prepare(true);
  machine.Press("F4").Type("a1").Press("Down").PressKey({0, pc::kShiftF1}).Press("Alt+N").Type("Words\r");
  machine.Press("Esc");
  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.scriptEnded.has_value());
  EXPECT_NE(directory.Read("ARRAY.VLD").find("A\r\nWords\r\nC\r\n"), std::string::npos) << directory.Read("ARRAY.VLD");
  EXPECT_TRUE(machine.Children().empty());
}

}  // namespace
