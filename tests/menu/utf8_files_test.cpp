// The menu's files written in UTF-8 beside those in code page 437: what the title, a definition
// and a help file show, and what a save writes back (UTF-8 stays UTF-8, code page 437 stays
// byte for byte, a byte-order mark stays, a character the screen cannot show is never lost).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/config.h"
#include "menu/help.h"
#include "menu/item_table.h"
#include "tests/menu/menu_test.h"
#include "tests/support/plain_encoding.h"
#include "tests/support/screen_dump.h"

namespace {

const std::string kMark = "\xEF\xBB\xBF";
// "Café Mañana ☃": the snowman has no code page 437 form.
const std::string kCafeUtf8 =
    "Caf\xC3\xA9 Ma\xC3\xB1"
    "ana \xE2\x98\x83";

enum class Place { Title, Definition, HelpLine };

// A file of `place`'s kind whose one text there is `text`, with the line end `end`.
std::string FileWith(Place place, const std::string& text, const std::string& end = "\r\n") {
  std::vector<std::string> lines;
  switch (place) {
    case Place::Title: lines = {"E", "113", "27", text, "", "0,"}; break;
    case Place::Definition:
      for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const bool a = letter == 'A';
        lines.insert(lines.end(), {std::string(1, letter), a ? text : " ", a ? "C" : " ", a ? "" : " ", a ? "P" : " "});
      }
      break;
    case Place::HelpLine: lines = {text, "second line"}; break;
  }
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

class Utf8FilesTest : public MenuTest {
 protected:
  // What the menu shows of `place`'s text, as UTF-8, read from `bytes`.
  std::string Shown(FakeMachine& keys, Place place, const std::string& bytes) {
    switch (place) {
      case Place::Title: {
        directory.Write("VELDORIN.VLD", bytes);
        keys.After(1000);
        RunMenu();
        std::string cells = ScreenCells(3, 3, 78);
        cells.erase(cells.find_last_not_of(' ') + 1);
        return cells.erase(0, cells.find_first_not_of(' '));
      }
      case Place::Definition: {
        WriteConfig();
        directory.Write("ARRAY.VLD", bytes);
        keys.After(1000);
        RunMenu();
        std::string cells = ScreenCells(7, 10, 39);
        return cells.erase(cells.find_last_not_of(' ') + 1);
      }
      case Place::HelpLine: {
        directory.Write("HELP.VLD", bytes);
        ActivateMenuWindow();
        Run([] { ShowHelp(); });  // stops at the window's key, with the text on the screen
        std::string cells = ScreenCells(9, 12, 68);
        return cells.erase(cells.find_last_not_of(' ') + 1);
      }
    }
    return "";
  }

  // The whole menu program with `keys` on ARRAY.VLD as `before` ("" for none), ended by F10;
  // gives what ARRAY.VLD holds afterwards.
  std::string ItemFileAfter(FakeMachine& installed, const std::string& before,
                            const std::function<void(FakeMachine&)>& keys) {
    std::remove(directory.PathOf("ARRAY.VLD").c_str());
    if (!before.empty()) directory.Write("ARRAY.VLD", before);
    RunMenuWith(installed, keys);
    return directory.Read("ARRAY.VLD");
  }

  // The whole menu program with `keys`, ended by F10.
  void RunMenuWith(FakeMachine& installed, const std::function<void(FakeMachine&)>& keys) {
    if (!directory.Exists("VELDORIN.VLD")) WriteConfig();
    keys(installed);
    installed.Press("F10");
    const RunOutcome outcome = RunMenu();
    ASSERT_TRUE(outcome.ended.has_value()) << ScreenText();
    EXPECT_EQ(outcome.ended->exitCode, 0);
  }
};

struct ShownCase {
  const char* name;
  std::string text;  // the bytes of the one text in the file
  std::string shown;
  std::string before = "";  // bytes in front of the whole file
  std::string end = "\r\n";
};

TEST_F(Utf8FilesTest, TitleDefinitionAndHelpLineShowWhatTheFileSays) {
  const std::vector<ShownCase> cases = {
      {"UTF-8", kCafeUtf8, "Café Mañana ?"},
      {"code page 437",
       "Caf\x82 Ma\xA4"
       "ana",
       "Café Mañana"},
      {"UTF-8 with lone LF line ends", kCafeUtf8, "Café Mañana ?", "", "\n"},
      {"UTF-8 after a byte-order mark", kCafeUtf8, "Café Mañana ?", kMark},
      {"ASCII after a byte-order mark", "Plain", "Plain", kMark},
      {"glyphs of the PC's own set in UTF-8", "\xE2\x95\x94\xE2\x95\x90 \xE2\x98\xBA \xCE\xB1\xC3\x9F", "╔═ ☺ αß"},
      {"the PC's glyphs of the line and text ends are not taken for them",
       "\xE2\x99\xAA\xE2\x97\x99\xE2\x86\x92 \xE2\x99\xA5 end", "??? ♥ end"},
      {"characters the code page lacks, one '?' each", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xC5\x93", "?? ? ?"},
      {"a byte that is not UTF-8 makes the file code page 437", "Caf\xC3\xA9 \x82", "Caf├⌐ é"},
      {"an overlong form is not UTF-8", "\xC0\xAF \xC3\xA9", "└» ├⌐"},
  };
  for (const Place place : {Place::Title, Place::Definition, Place::HelpLine}) {
    for (const ShownCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in place " + std::to_string(static_cast<int>(place)));
      FakeMachine fresh;
      UseMachine(fresh);
      EXPECT_EQ(Shown(fresh, place, c.before + FileWith(place, c.text, c.end)), c.shown);
    }
  }
  UseMachine(machine);
}

// The bounds of the fields count characters, as on the screen, not the bytes of UTF-8.
TEST_F(Utf8FilesTest, FieldLengthsCountCharacters) {
  std::string thirtyFive;
  for (int i = 0; i < 35; ++i) thirtyFive += "\xC3\xA9";
  directory.Write("ARRAY.VLD", FileWith(Place::Definition, thirtyFive));
  ActivateMenuWindow();
  LoadItems();
  EXPECT_EQ(SlotOf('A').definition, std::string(30, '\x82'));
  EXPECT_EQ(SlotOf('A').drive, 'C') << "the next line is the drive";
  EXPECT_EQ(menu.itemFileFormat.encoding, TextEncoding::Utf8);
}

// The table of what a save writes: each case starts from an ARRAY.VLD, runs the menu with keys
// and compares the whole file afterwards.
struct SaveCase {
  const char* name;
  std::string before;  // ARRAY.VLD before the run ("" for none)
  std::function<void(FakeMachine&)> keys;
  std::string after;
};

const std::string kSnowman = "Snow \xE2\x98\x83 and \xE6\x97\xA5";  // shown "Snow ? and ?"
const Entry kUtf8Cafe{'A', kCafeUtf8, "C", "\\CAF\xC3\x89", "CAFE"};
const Entry kUtf8Snow{'B', kSnowman, "C", "\\SNOW", "SNOW"};
const Entry kCp437Cafe{'A',
                       "Caf\x82 Ma\xA4"
                       "ana",
                       "C", "\\CAF\x90", "CAFE"};

void AddTheEntry(FakeMachine& m) { m.Press("F2").Type("c").Type("Th\x82 vert\r").Type("c\\T\r").Type("TEA\r"); }

std::vector<SaveCase> SaveCases() {
  const std::string utf8 = ArrayFile({kUtf8Cafe, kUtf8Snow});
  const std::string cp437 = ArrayFile({kCp437Cafe});
  return {
      {"a UTF-8 file through an add: the new entry in UTF-8, the others as they were", utf8, AddTheEntry,
       ArrayFile({kUtf8Cafe, kUtf8Snow, {'C', "Th\xC3\xA9 vert", "C", "\\T", "TEA"}})},
      {"a code page 437 file through an add", cp437, AddTheEntry,
       ArrayFile({kCp437Cafe, {'C', "Th\x82 vert", "C", "\\T", "TEA"}})},
      {"no file: the new file is code page 437", "", AddTheEntry, ArrayFile({{'C', "Th\x82 vert", "C", "\\T", "TEA"}})},
      {"a code page 437 file saved unchanged stays byte for byte", cp437,
       [](FakeMachine& m) { m.Press("F3").Type("5"); }, cp437},
      {"a UTF-8 file saved unchanged stays byte for byte", utf8, [](FakeMachine& m) { m.Press("F3").Type("5"); }, utf8},
      {"the byte-order mark is kept", kMark + utf8, AddTheEntry,
       kMark + ArrayFile({kUtf8Cafe, kUtf8Snow, {'C', "Th\xC3\xA9 vert", "C", "\\T", "TEA"}})},
      {"the byte-order mark of a code page 437 file is kept", kMark + cp437,
       [](FakeMachine& m) { m.Press("F3").Type("5"); }, kMark + cp437},
      {"a modified program leaves the definition it cannot show as it was", utf8,
       [](FakeMachine& m) { m.Press("F4").Type("b").Type("4").Type("ICE\r").Press("Esc"); },
       ArrayFile({kUtf8Cafe, {'B', kSnowman, "C", "\\SNOW", "ICE"}})},
      {"a modified definition is written from what the screen holds, in UTF-8", utf8,
       [](FakeMachine& m) { m.Press("F4").Type("b").Type("1").Type("Neige \x82t\x82\r").Press("Esc"); },
       ArrayFile({kUtf8Cafe, {'B', "Neige \xC3\xA9t\xC3\xA9", "C", "\\SNOW", "SNOW"}})},
      {"a deleted entry is blank and the others keep their bytes", utf8,
       [](FakeMachine& m) { m.Press("F3").Type("a"); }, ArrayFile({kUtf8Snow})},
      {"code page 437 text that would read back as UTF-8 is written in UTF-8", "",
       [](FakeMachine& m) { m.Press("F2").Type("c").Type("\xC4\x82t\xC4\x82\r").Type("c\\T\r").Type("TEA\r"); },
       ArrayFile({{'C', "\xE2\x94\x80\xC3\xA9t\xE2\x94\x80\xC3\xA9", "C", "\\T", "TEA"}})},
      {"the sort moves each field's bytes with it",
       ArrayFile({{'A', kSnowman, "C", "\\SNOW", "SNOW"}, {'B', kCafeUtf8, "C", "\\CAF\xC3\x89", "CAFE"}}),
       [](FakeMachine& m) { m.Press("F5").Type("6"); }, utf8},
  };
}

TEST_F(Utf8FilesTest, WhatASaveWritesBack) {
  for (const SaveCase& c : SaveCases()) {
    SCOPED_TRACE(c.name);
    FakeMachine fresh;
    UseMachine(fresh);
    EXPECT_EQ(ItemFileAfter(fresh, c.before, c.keys), c.after);
  }
  UseMachine(machine);
}

// Typed as a UTF-8 terminal sends them: what code page 437 lacks is kept where the file is
// UTF-8, and refused with the bell where it is not (code page 437, ASCII alone or none, unless
// the settings say text_encoding = utf-8). No character is ever dropped without a sound.
struct TypedCase {
  const char* name;
  std::string before;  // ARRAY.VLD before the run ("" for none)
  TextEncoding plain;  // the settings' text_encoding
  std::function<void(FakeMachine&)> keys;
  std::string after;
  int bells;  // characters refused
};

// F2 at C with the three texts typed in UTF-8 and the drive C.
std::function<void(FakeMachine&)> AddTyped(const std::string& definition, const std::string& directory = "\\T",
                                           const std::string& program = "TEA") {
  return [=](FakeMachine& m) {
    m.Press("F2").Type("c").TypeUtf8(definition + "\r").Type("c").TypeUtf8(directory + "\r").TypeUtf8(program + "\r");
  };
}

// F4 on B, field `choice` retyped in UTF-8.
std::function<void(FakeMachine&)> ModifyTyped(char choice, const std::string& text) {
  return
      [=](FakeMachine& m) { m.Press("F4").Type("b").Type(std::string(1, choice)).TypeUtf8(text + "\r").Press("Esc"); };
}

const std::string kCost =
    "Cost \xE2\x82\xAC"
    "5 \xC2\xBD";  // "Cost €5 ½"
const std::string kPrice =
    "Price \xE2\x82\xAC"
    "5 \xE2\x9C\x93 ok";  // "Price €5 ✓ ok"
const std::string kAscii = ArrayFile({{'A', "Plain", "C", "\\PLAIN", "PLAIN"}, {'B', "Words", "C", "\\WP", "WP"}});

std::vector<TypedCase> TypedCases() {
  const std::string utf8 = ArrayFile({kUtf8Cafe, kUtf8Snow});
  const std::string cp437 = ArrayFile({kCp437Cafe});
  const Entry plainA{'A', "Plain", "C", "\\PLAIN", "PLAIN"};
  const Entry plainB{'B', "Words", "C", "\\WP", "WP"};
  const TextEncoding kCp = TextEncoding::Cp437, kUtf = TextEncoding::Utf8;
  return {
      {"UTF-8: \"Cost €5 ½\" as typed", utf8, kCp, AddTyped(kCost),
       ArrayFile({kUtf8Cafe, kUtf8Snow, {'C', kCost, "C", "\\T", "TEA"}}), 0},
      {"UTF-8: \"Price €5 ✓ ok\" as typed", utf8, kCp, AddTyped(kPrice),
       ArrayFile({kUtf8Cafe, kUtf8Snow, {'C', kPrice, "C", "\\T", "TEA"}}), 0},
      {"UTF-8: the directory and the program as typed", utf8, kCp,
       AddTyped("Tea", "\\Caf\xC3\xA9 \xE2\x98\x95",
                "T\xE2\x82\xAC"
                "A"),
       ArrayFile({kUtf8Cafe,
                  kUtf8Snow,
                  {'C', "Tea", "C", "\\Caf\xC3\xA9 \xE2\x98\x95",
                   "T\xE2\x82\xAC"
                   "A"}}),
       0},
      {"UTF-8: Backspace takes a typed character whole", utf8, kCp,
       [](FakeMachine& m) {
         m.Press("F2").Type("c").TypeUtf8("Cost \xE2\x82\xAC\xE2\x9C\x93").Press("Backspace").TypeUtf8("5\r");
         m.Type("c").Type("\\T\r").Type("TEA\r");
       },
       ArrayFile({kUtf8Cafe,
                  kUtf8Snow,
                  {'C',
                   "Cost \xE2\x82\xAC"
                   "5",
                   "C", "\\T", "TEA"}}),
       0},
      {"UTF-8: a definition typed over one that shows the same '?'s gets the typed bytes", utf8, kCp,
       ModifyTyped('1', "Snow \xE2\x9C\x93 and \xE2\x9C\x93"),
       ArrayFile({kUtf8Cafe, {'B', "Snow \xE2\x9C\x93 and \xE2\x9C\x93", "C", "\\SNOW", "SNOW"}}), 0},
      {"UTF-8: a definition typed as the screen shows it keeps the bytes it was read with", utf8, kCp,
       ModifyTyped('1', "Snow ? and ?"), utf8, 0},
      {"UTF-8: a modified program as typed, the definition as it was", utf8, kCp, ModifyTyped('4', "IC\xE2\x82\xAC"),
       ArrayFile({kUtf8Cafe, {'B', kSnowman, "C", "\\SNOW", "IC\xE2\x82\xAC"}}), 0},
      {"code page 437: the euro refused with the bell, the rest in code page 437", cp437, kCp, AddTyped(kCost),
       ArrayFile({kCp437Cafe, {'C', "Cost 5 \xAB", "C", "\\T", "TEA"}}), 1},
      {"code page 437: in the modify dialogue too", cp437, kCp,
       [](FakeMachine& m) { m.Press("F4").Type("a").Type("1").TypeUtf8(kPrice + "\r").Press("Esc"); },
       ArrayFile({{'A', "Price 5  ok", "C", "\\CAF\x90", "CAFE"}}), 2},
      {"code page 437 stays code page 437 whatever the settings say", cp437, kUtf, AddTyped(kCost),
       ArrayFile({kCp437Cafe, {'C', "Cost 5 \xAB", "C", "\\T", "TEA"}}), 1},
      {"ASCII alone counts as code page 437", kAscii, kCp, AddTyped(kCost),
       ArrayFile({plainA, plainB, {'C', "Cost 5 \xAB", "C", "\\T", "TEA"}}), 1},
      {"no file: a new file is code page 437", "", kCp, AddTyped(kCost),
       ArrayFile({{'C', "Cost 5 \xAB", "C", "\\T", "TEA"}}), 1},
      {"ASCII alone with text_encoding = utf-8: the typed text in UTF-8, the rest as it was", kAscii, kUtf,
       AddTyped(kCost), ArrayFile({plainA, plainB, {'C', kCost, "C", "\\T", "TEA"}}), 0},
      {"ASCII alone with text_encoding = utf-8: an accented letter in UTF-8 too", kAscii, kUtf, AddTyped("Th\xC3\xA9"),
       ArrayFile({plainA, plainB, {'C', "Th\xC3\xA9", "C", "\\T", "TEA"}}), 0},
      {"no file with text_encoding = utf-8: a new file in UTF-8", "", kUtf, AddTyped(kPrice),
       ArrayFile({{'C', kPrice, "C", "\\T", "TEA"}}), 0},
      {"ASCII after a byte-order mark is UTF-8", kMark + kAscii, kCp, AddTyped(kCost),
       kMark + ArrayFile({plainA, plainB, {'C', kCost, "C", "\\T", "TEA"}}), 0},
  };
}

TEST_F(Utf8FilesTest, TypedCharactersBeyondCodePage437) {
  for (const TypedCase& c : TypedCases()) {
    SCOPED_TRACE(c.name);
    const PlainEncoding setting(c.plain);
    FakeMachine fresh;
    UseMachine(fresh);
    EXPECT_EQ(ItemFileAfter(fresh, c.before, c.keys), c.after);
    EXPECT_EQ(fresh.Bells(), c.bells);
  }
  UseMachine(machine);
}

// What the screen shows of a typed character that code page 437 lacks: '?', as for read text,
// in the form as it is typed and beside its letter afterwards.
TEST_F(Utf8FilesTest, ATypedCharacterTheScreenCannotShowIsShownAsAQuestionMark) {
  directory.Write("ARRAY.VLD", ArrayFile({kUtf8Cafe}));
  WriteConfig();
  machine.Press("F2").Type("c").TypeUtf8(kCost);
  ASSERT_TRUE(RunMenu().scriptEnded);
  EXPECT_EQ(ScreenCells(19, 26, 34), "Cost ?5 ½") << "the form's definition row";

  FakeMachine saved;
  UseMachine(saved);
  AddTyped(kCost)(saved);
  saved.After(1000);
  ASSERT_TRUE(RunMenu().scriptEnded);
  EXPECT_EQ(ScreenCells(9, 10, 18), "Cost ?5 ½");
  EXPECT_EQ(SlotOf('C').definition, "Cost ?5 \xAB");
  UseMachine(machine);
}

// The setup program's save: a title it did not change keeps its bytes, a changed one is written
// in the file's encoding, and a file in code page 437 stays byte for byte.
TEST_F(Utf8FilesTest, TheSetupProgramWritesTheConfigurationBackInItsOwnEncoding) {
  const std::string utf8 = kMark + "E\r\n113\r\n27\r\n" + kCafeUtf8 + "\r\n" + kSnowman + "\r\n27,\r\n";
  directory.Write("VELDORIN.VLD", utf8);
  MenuConfig config;
  LoadSetupConfig(config, false);
  EXPECT_EQ(Utf8(config.title1), "Café Mañana ?");
  SaveConfig(config);
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), utf8) << "nothing changed";

  config.title2 = "Neige \x82t\x82";
  SaveConfig(config);
  EXPECT_EQ(directory.Read("VELDORIN.VLD"),
            kMark + "E\r\n113\r\n27\r\n" + kCafeUtf8 + "\r\nNeige \xC3\xA9t\xC3\xA9\r\n27,\r\n");

  const std::string cp437 = "E\r\n113\r\n27\r\nCaf\x82\r\n\xC9\xCD\xBB\r\n27,\r\n";
  directory.Write("VELDORIN.VLD", cp437);
  LoadSetupConfig(config, false);
  SaveConfig(config);
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), cp437);
}

}  // namespace
