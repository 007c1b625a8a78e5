// VELDORIN.VLD: what the menu program's reader and the setup program's reader each make of a
// table of files, the defaults of a missing file, and the bytes SaveConfig writes.
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "foundations/config.h"
#include "tests/support/drive_test.h"
#include "tests/support/forked.h"

namespace {

// What LoadConfig should leave in a MenuConfig after one row's bytes. The colours stand here
// already cut to a byte: a file's 300 is expected as 300 - 256 = 44, and -1 as 255.
struct MenuReading {
  char language;
  int mainColor;
  int helpColor;
  std::string title1, title2, printerString;
};
// The same for LoadSetupConfig, without a language, because that reader leaves the field as the
// caller set it. Its colours are not cut: 300 stays 300.
struct SetupReading {
  int mainColor;
  int helpColor;
  std::string title1, title2, printerString;
};

// What a reader gives: the values, or the run-time error that ended the program.
template <typename Reading>
struct Expected {
  // Must hold a value whenever error is 0, since the tests dereference it after looking at error
  // alone. A row that ends the program gives std::nullopt and the exit code, such as 106.
  std::optional<Reading> values;
  int error = 0;
};

struct ConfigCase {
  const char* label;
  std::string bytes;
  Expected<MenuReading> menu;
  Expected<SetupReading> setup;
};

// Longer than the 80 characters the menu's reader keeps of a title, while the setup program's
// reader keeps all 100.
const std::string k100(100, 'T');
// Longer than 255, where both readers cut the printer string.
const std::string k300(300, 'P');

const std::vector<ConfigCase>& Cases() {
  // clang-format off
  static const std::vector<ConfigCase> cases = {
      {"as the setup program writes it", "E\r\n113\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n",
       {MenuReading{'E', 113, 27, "MAIN MENU", "", "0,"}},
       {SetupReading{113, 27, "MAIN MENU", "", "0,"}}},
      {"French", "F\r\n31\r\n78\r\nMENU\r\nSous-titre\r\n27,69\r\n",
       {MenuReading{'F', 31, 78, "MENU", "Sous-titre", "27,69"}},
       {SetupReading{31, 78, "MENU", "Sous-titre", "27,69"}}},
      {"lower-case e is not E", "english\r\n113\r\n27\r\nT\r\n\r\n0,\r\n",
       {MenuReading{'e', 113, 27, "T", "", "0,"}},
       {SetupReading{113, 27, "T", "", "0,"}}},
      {"empty first line: CR, and line 2 is passed over", "\r\n113\r\n27\r\n42 Title\r\nSecond\r\nPrinter\r\n",
       {MenuReading{13, 27, 42, "Second", "Printer", ""}},
       {SetupReading{113, 27, "42 Title", "Second", "Printer"}}},
      {"empty first line and a title that is no number", "\r\n113\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n",
       {std::nullopt, 106},
       {SetupReading{113, 27, "MAIN MENU", "", "0,"}}},
      {"text after a colour is skipped", "E\r\n113 blue on grey\r\n27\tcyan\r\nT\r\n\r\n0,\r\n",
       {MenuReading{'E', 113, 27, "T", "", "0,"}},
       {SetupReading{113, 27, "T", "", "0,"}}},
      // The setup program reads line by line: a colour line without a number gives the default.
      {"a number joined to other characters", "E\r\n113a\r\n27\r\nT\r\n\r\n0,\r\n", {std::nullopt, 106},
       {SetupReading{113, 27, "T", "", "0,"}}},
      {"300 and -1", "E\r\n300\r\n-1\r\nT\r\n\r\n0,\r\n",
       {MenuReading{'E', 44, 255, "T", "", "0,"}},
       {SetupReading{300, -1, "T", "", "0,"}}},
      {"hexadecimal colours", "E\r\n$71\r\n$1B\r\nT\r\n\r\n0,\r\n",
       {MenuReading{'E', 113, 27, "T", "", "0,"}},
       {SetupReading{113, 27, "T", "", "0,"}}},
      {"empty line 2 and a title that is no number", "E\r\n\r\n113\r\nMAIN MENU\r\n\r\n0,\r\n", {std::nullopt, 106},
       {SetupReading{113, 113, "MAIN MENU", "", "0,"}}},
      {"empty line 2 and a title that begins with a number", "E\r\n\r\n113\r\n5 MENU\r\nT2\r\nP\r\n",
       {MenuReading{'E', 113, 5, "T2", "P", ""}},
       {SetupReading{113, 113, "5 MENU", "T2", "P"}}},
      {"a title of 100 characters", "E\r\n113\r\n27\r\n" + k100 + "\r\n" + k100 + "\r\n0,\r\n",
       {MenuReading{'E', 113, 27, k100.substr(0, 80), k100.substr(0, 80), "0,"}},
       {SetupReading{113, 27, k100, k100, "0,"}}},
      {"a printer string of 300 characters", "E\r\n113\r\n27\r\nT\r\n\r\n" + k300 + "\r\n",
       {MenuReading{'E', 113, 27, "T", "", k300.substr(0, 255)}},
       {SetupReading{113, 27, "T", "", k300.substr(0, 255)}}},
      // A colour line the file ends before takes its default, never 0: black on black.
      {"a file that ends early", "F\r\n31\r\n", {MenuReading{'F', 31, 27, "", "", ""}}, {SetupReading{31, 27, "", "", ""}}},
      {"a file of its language alone", "E", {MenuReading{'E', 113, 27, "", "", ""}}, {SetupReading{113, 27, "", "", ""}}},
      {"lone LF line ends", "E\n113\n27\nT1\nT2\n0,\n",
       {MenuReading{'E', 113, 27, "T1", "T2", "0,"}},
       {SetupReading{113, 27, "T1", "T2", "0,"}}},
      {"nothing after line 6 is read", "E\r\n113\r\n27\r\nT\r\n\r\n0,\r\nextra\r\n99\r\n",
       {MenuReading{'E', 113, 27, "T", "", "0,"}},
       {SetupReading{113, 27, "T", "", "0,"}}},
      {"Ctrl-Z ends the text", std::string("E\r\n113\r\n27\r\nT\x1a") + "rest\r\n\r\n0,\r\n",
       {MenuReading{'E', 113, 27, "T", "", ""}},
       {SetupReading{113, 27, "T", "", ""}}},
  };
  // clang-format on
  return cases;
}

class ConfigTest : public DriveTest {};

TEST_F(ConfigTest, TheMenuReaderReadsEachFileOfTheTable) {
  for (const ConfigCase& c : Cases()) {
    dir.Write("VELDORIN.VLD", c.bytes);
    MenuConfig config;
    bool missing = true;
    // Run turns a program end into a value: outcome.ended then holds the exit code and the last
    // text, and the assignment to missing is not reached.
    RunOutcome outcome = Run([&] { missing = LoadConfig(config, MenuConfigRules{}); });
    if (c.menu.error != 0) {
      ASSERT_TRUE(outcome.ended.has_value()) << c.label;
      EXPECT_EQ(outcome.ended->exitCode, c.menu.error) << c.label;
      // An error row has no values to compare, and dereferencing its empty optional would be
      // undefined.
      continue;
    }
    ASSERT_TRUE(outcome.returned) << c.label;
    const MenuReading& want = *c.menu.values;
    EXPECT_FALSE(missing) << c.label;
    EXPECT_EQ(config.language, want.language) << c.label;
    EXPECT_EQ(config.mainColor, want.mainColor) << c.label;
    EXPECT_EQ(config.helpColor, want.helpColor) << c.label;
    EXPECT_EQ(config.title1, want.title1) << c.label;
    EXPECT_EQ(config.title2, want.title2) << c.label;
    EXPECT_EQ(config.printerString, want.printerString) << c.label;
  }
}

TEST_F(ConfigTest, TheSetupReaderReadsEachFileOfTheTable) {
  for (const ConfigCase& c : Cases()) {
    dir.Write("VELDORIN.VLD", c.bytes);
    MenuConfig config;
    config.language = 'F';  // from the command line; the reader never touches it
    // false stands for a screen that is not monochrome, so the colours come from the file; with
    // true they would be 7 and 112 in every row.
    RunOutcome outcome = Run([&] { LoadSetupConfig(config, false); });
    if (c.setup.error != 0) {
      ASSERT_TRUE(outcome.ended.has_value()) << c.label;
      EXPECT_EQ(outcome.ended->exitCode, c.setup.error) << c.label;
      continue;
    }
    ASSERT_TRUE(outcome.returned) << c.label;
    const SetupReading& want = *c.setup.values;
    EXPECT_EQ(config.language, 'F') << c.label;
    EXPECT_EQ(config.mainColor, want.mainColor) << c.label;
    EXPECT_EQ(config.helpColor, want.helpColor) << c.label;
    EXPECT_EQ(config.title1, want.title1) << c.label;
    EXPECT_EQ(config.title2, want.title2) << c.label;
    EXPECT_EQ(config.printerString, want.printerString) << c.label;
  }
}

// An empty file is no configuration: both readers take it as a missing one, and the menu shows
// its setup notice.
TEST_F(ConfigTest, AnEmptyFileReadsAsAMissingOne) {
  dir.Write("VELDORIN.VLD", "");
  MenuConfig config;
  bool missing = false;
  ASSERT_TRUE(Run([&] { missing = LoadConfig(config, MenuConfigRules{}); }).returned);
  EXPECT_TRUE(missing);
  EXPECT_EQ(config.language, 'E');
  EXPECT_EQ(config.mainColor, 113);
  EXPECT_EQ(config.helpColor, 27);
  // Tells a missing file from a short one: a file that ends early gives empty texts, but here the
  // title and the printer string are filled in.
  EXPECT_EQ(config.title1, "MAIN MENU");
  EXPECT_EQ(config.printerString, "0,");
  MenuConfig setupConfig;
  ASSERT_TRUE(Run([&] { LoadSetupConfig(setupConfig, false); }).returned);
  EXPECT_EQ(setupConfig.mainColor, 113);
  EXPECT_EQ(setupConfig.helpColor, 27);
  EXPECT_EQ(setupConfig.title1, "MAIN MENU");
  EXPECT_EQ(setupConfig.printerString, "0,");
}

// What the setup program's reader says it found, for the note on its first screen.
TEST_F(ConfigTest, TheSetupReaderNamesTheColourLinesThatHoldNoNumber) {
  // The flags mark a line that is there but holds no number. Such a line still gets its default,
  // so only the flag tells the two apart.
  struct Case {
    const char* bytes;  // nullptr: no file
    bool missing, mainColorNotANumber, helpColorNotANumber;
  };
  // The digits must end at a blank or the line end, so "113a" is no number, while " 113 blue" is
  // one.
  const Case cases[] = {
      {"E\r\n113\r\n27\r\nT\r\n\r\n0,\r\n", false, false, false},
      {"E\r\n113a\r\n27\r\nT\r\n\r\n0,\r\n", false, true, false},
      {"E\r\n\r\n\r\nT\r\n\r\n0,\r\n", false, true, true},
      {"E\r\n 113 blue\r\nlight cyan\r\n", false, false, true},
      {"F\r\n31\r\n", false, false, false},  // a line that is not there is not named
      {"", true, false, false},
      {nullptr, true, false, false},
  };
  for (const Case& c : cases) {
    // Clears away the previous row's file, or the row with nullptr would read that one. On the
    // first pass there may be nothing to remove.
    std::remove(dir.PathOf("VELDORIN.VLD").c_str());
    if (c.bytes != nullptr) dir.Write("VELDORIN.VLD", c.bytes);
    MenuConfig config;
    SetupConfigReading reading;
    ASSERT_TRUE(Run([&] { reading = LoadSetupConfig(config, false); }).returned);
    const std::string label = c.bytes == nullptr ? "no file" : c.bytes;
    EXPECT_EQ(reading.missing, c.missing) << label;
    EXPECT_EQ(reading.mainColorNotANumber, c.mainColorNotANumber) << label;
    EXPECT_EQ(reading.helpColorNotANumber, c.helpColorNotANumber) << label;
  }
}

TEST_F(ConfigTest, ABadColourIsReportedWithTheFileAndLine) {
  dir.Write("VELDORIN.VLD", "E\r\n113a\r\n27\r\n");
  MenuConfig config;
  RunOutcome outcome = Run([&] { LoadConfig(config, MenuConfigRules{}); });
  ASSERT_TRUE(outcome.ended.has_value());
  EXPECT_EQ(outcome.ended->finalText, "Runtime error 106 at VELDORIN.VLD, line 2.\n");
}

TEST_F(ConfigTest, TheFileIsFoundWhateverTheCaseOfItsName) {
  // Written in lower case while the error text names the file in upper case, so a plain open of
  // that name would miss it on a case-sensitive file system.
  dir.Write("veldorin.vld", "F\r\n31\r\n78\r\nT\r\n\r\n0,\r\n");
  MenuConfig config;
  EXPECT_FALSE(LoadConfig(config, MenuConfigRules{}));
  EXPECT_EQ(config.language, 'F');
  EXPECT_EQ(config.mainColor, 31);
}

TEST_F(ConfigTest, AMissingFileGivesTheMenuDefaultsAndSaysSo) {
  // Every field starts with something other than its default, so a field the reader left alone
  // would show.
  MenuConfig config{'F', 1, 2, "x", "y", "z"};
  EXPECT_TRUE(LoadConfig(config, MenuConfigRules{}));
  EXPECT_EQ(config.language, 'E');
  EXPECT_EQ(config.mainColor, 113);
  EXPECT_EQ(config.helpColor, 27);
  EXPECT_EQ(config.title1, "MAIN MENU");
  EXPECT_EQ(config.title2, "");
  EXPECT_EQ(config.printerString, "0,");
}

TEST_F(ConfigTest, ASingleLanguageEditionUsesItsOwnLetterAndDefaultTitle) {
  // Under these rules the letter is F both with no file and with a file that says E; the title is
  // a default only and gives way to the file's.
  const MenuConfigRules french{'F', 'F', "MENU PRINCIPAL"};
  MenuConfig config;
  EXPECT_TRUE(LoadConfig(config, french));
  EXPECT_EQ(config.language, 'F');
  EXPECT_EQ(config.title1, "MENU PRINCIPAL");

  dir.Write("VELDORIN.VLD", "E\r\n113\r\n27\r\nTITLE\r\n\r\n0,\r\n");
  EXPECT_FALSE(LoadConfig(config, french));
  EXPECT_EQ(config.language, 'F');
  EXPECT_EQ(config.title1, "TITLE");

  // The letter is replaced right after line 1 is read, so the out-of-step read of an empty
  // first line happens all the same.
  dir.Write("VELDORIN.VLD", "\r\n113\r\n27\r\n42 x\r\nT1\r\n");
  EXPECT_FALSE(LoadConfig(config, MenuConfigRules{'E', 'E', "MAIN MENU"}));
  EXPECT_EQ(config.language, 'E');
  EXPECT_EQ(config.mainColor, 27);
  EXPECT_EQ(config.helpColor, 42);
}

TEST_F(ConfigTest, AMissingFileGivesTheSetupDefaultsWithoutTouchingTheLanguage) {
  // The same non-default start as for the menu, but here the F must survive while the other five
  // fields are replaced.
  MenuConfig config{'F', 1, 2, "x", "y", "z"};
  LoadSetupConfig(config, false);
  EXPECT_EQ(config.language, 'F');
  EXPECT_EQ(config.mainColor, 113);
  EXPECT_EQ(config.helpColor, 27);
  EXPECT_EQ(config.title1, "MAIN MENU");
  EXPECT_EQ(config.title2, "");
  EXPECT_EQ(config.printerString, "0,");
}

TEST_F(ConfigTest, OnAMonochromeScreenTheSetupColoursAre7And112WhateverTheFileHolds) {
  MenuConfig config;
  LoadSetupConfig(config, true);
  EXPECT_EQ(config.mainColor, 7);
  EXPECT_EQ(config.helpColor, 112);
  dir.Write("VELDORIN.VLD", "E\r\n31\r\n78\r\nT\r\n\r\n0,\r\n");
  // The screen overrides only the colours, 31 and 78 in the file; the title T still has to come
  // through, which shows that the file was read.
  LoadSetupConfig(config, true);
  EXPECT_EQ(config.mainColor, 7);
  EXPECT_EQ(config.helpColor, 112);
  EXPECT_EQ(config.title1, "T");
}

TEST_F(ConfigTest, SaveConfigWritesTheSixLinesExactly) {
  SaveConfig(MenuConfig{'E', 113, 27, "MAIN MENU", "", "0,"});
  EXPECT_EQ(dir.Read("VELDORIN.VLD"), "E\r\n113\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n");
  // Nothing is clamped, cut or escaped on the way out: 300 and -5, the 100 characters of the title
  // and the quotes are written as held.
  SaveConfig(MenuConfig{'F', 300, -5, k100, "Deux", "27,69,\"x\""});
  EXPECT_EQ(dir.Read("VELDORIN.VLD"), "F\r\n300\r\n-5\r\n" + k100 + "\r\nDeux\r\n27,69,\"x\"\r\n");
}

TEST_F(ConfigTest, WhatTheSetupProgramSavesItReadsBackAsItWasHeld) {
  // Values that the setup program's reader can give back but the menu's cannot: that one would
  // make 44 and 255 of the colours and cut the title to 80.
  const MenuConfig saved{'F', 300, -1, k100, "Sous-titre", "27,69"};
  SaveConfig(saved);
  MenuConfig read;
  LoadSetupConfig(read, false);
  EXPECT_EQ(read.mainColor, 300);
  EXPECT_EQ(read.helpColor, -1);
  EXPECT_EQ(read.title1, k100);
  EXPECT_EQ(read.title2, "Sous-titre");
  EXPECT_EQ(read.printerString, "27,69");
}

// Leaves out "." and "..". The order is readdir's, which is not sorted, and a directory that
// cannot be opened gives an empty list.
std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = opendir(directory.c_str())) {
    while (dirent* entry = readdir(d))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
    closedir(d);
  }
  return names;
}

TEST_F(ConfigTest, ASaveIntoAReadOnlyDirectoryEndsWithError5AndLeavesTheOldFileWhole) {
  const std::string old = "E\r\n113\r\n27\r\nOLD\r\n\r\n0,\r\n";
  dir.Write("VELDORIN.VLD", old);
  chmod(dir.PathOf("VELDORIN.VLD").c_str(), 0644);
  // Without the write bit no name can be created, renamed or removed in the directory, so a save
  // by way of a second file fails as well.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  // Root writes into read-only directories: the save then runs as nobody.
  int result = RunForked(
      [&] {
        // The child's checks come back as its result, a different number for each failure and 0
        // when all of them hold.
        RunOutcome outcome = Run([&] { SaveConfig(MenuConfig{'F', 31, 78, "NEW", "", "0,"}); });
        if (!outcome.ended) return 10;
        if (outcome.ended->exitCode != 5) return 11;
        if (outcome.ended->finalText.rfind("Runtime error 5 at VELDORIN.VLD", 0) != 0) return 12;
        return 0;
      },
      true);
  // Write access comes back before the checks, so that the directory can be cleaned up whatever
  // they find.
  chmod(dir.Path().c_str(), 0700);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dir.Read("VELDORIN.VLD"), old);
  // No second file from the failed save may stay behind next to the old one.
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"VELDORIN.VLD"});
}

}  // namespace
