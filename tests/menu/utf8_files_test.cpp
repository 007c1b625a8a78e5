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
#include "tests/support/screen_dump.h"

namespace {

const std::string kMark = "\xEF\xBB\xBF";
// "Café Mañana ☃": the snowman has no code page 437 form.
const std::string kCafeUtf8 = "Caf\xC3\xA9 Ma\xC3\xB1" "ana \xE2\x98\x83";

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
      {"code page 437", "Caf\x82 Ma\xA4" "ana", "Café Mañana"},
      {"UTF-8 with lone LF line ends", kCafeUtf8, "Café Mañana ?", "", "\n"},
      {"UTF-8 after a byte-order mark", kCafeUtf8, "Café Mañana ?", kMark},
      {"ASCII after a byte-order mark", "Plain", "Plain", kMark},
      {"glyphs of the PC's own set in UTF-8", "\xE2\x95\x94\xE2\x95\x90 \xE2\x98\xBA \xCE\xB1\xC3\x9F",
       "╔═ ☺ αß"},
      {"the PC's glyphs of the line and text ends are not taken for them",
       "\xE2\x99\xAA\xE2\x97\x99\xE2\x86\x92 \xE2\x99\xA5 end", "??? ♥ end"},
      {"characters the code page lacks, one '?' each", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xC5\x93",
       "?? ? ?"},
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
const Entry kCp437Cafe{'A', "Caf\x82 Ma\xA4" "ana", "C", "\\CAF\x90", "CAFE"};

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
      {"a UTF-8 file saved unchanged stays byte for byte", utf8, [](FakeMachine& m) { m.Press("F3").Type("5"); },
       utf8},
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
    std::remove(directory.PathOf("ARRAY.VLD").c_str());
    if (!c.before.empty()) directory.Write("ARRAY.VLD", c.before);
    RunMenuWith(fresh, c.keys);
    EXPECT_EQ(directory.Read("ARRAY.VLD"), c.after);
  }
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
