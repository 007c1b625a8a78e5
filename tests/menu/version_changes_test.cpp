// What the list of earlier versions says changed from one version of a file to the next: entries
// added, deleted, modified and moved, by letter and definition, a sort, the fields of
// VELDORIN.VLD, and nothing where only the bytes around the fields differ.
#include "menu/version_changes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/menu/menu_test.h"

namespace {

// By letter the definitions run Zeta, Alpha, Mid, so a sort has to move all three. No two share a
// definition or program, so a moved entry cannot be mistaken for another.
const Entry kZeta{'A', "Zeta", "C", "\\Z", "Z"};
const Entry kAlpha{'B', "Alpha", "C", "\\A", "A"};
const Entry kMid{'C', "Mid", "D", "", "M"};

// Takes the entry by value, so the shared constants keep their own letters; the same fields under
// a new letter are what counts as a move.
Entry At(char letter, Entry entry) {
  entry.letter = letter;
  return entry;
}

// A `newer` of nullopt means the file is gone, which differs from a file without entries. `said`
// is compared whole, so the order of the changes and the "; " between them count too.
struct ChangeCase {
  const char* name;
  std::string older;
  std::optional<std::string> newer;
  std::string said;
};

TEST(VersionChanges, WhatChangedInTheEntries) {
  const std::string three = ArrayFile({kZeta, kAlpha, kMid});
  std::string lf = three;
  // After each erase `at` stands on the "\n" that is left, so the search resumes there.
  for (size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at)) lf.erase(at, 1);
  std::string relettered = three;
  // "Alpha" in the search ties the match to the second entry's letter line. The five characters
  // replaced are "\r\nB\r\n", so only the letter changes and the block stays in its place: a
  // modified entry, not a move.
  relettered.replace(relettered.find("\r\nB\r\nAlpha"), 5, "\r\nX\r\n");
  const std::vector<ChangeCase> cases = {
      {"an add", ArrayFile({kZeta, kAlpha}), three, "C 'Mid' added"},
      {"a delete", three, ArrayFile({kZeta, kMid}), "B 'Alpha' deleted"},
      {"a modify", three, ArrayFile({kZeta, {'B', "Alpha", "C", "\\A", "ICE"}, kMid}),
       "B 'Alpha' modified (program 'A' -> 'ICE')"},
      {"a new definition and directory", three, ArrayFile({kZeta, {'B', "Beta", "C", "\\B", "A"}, kMid}),
       "B 'Alpha' modified (definition 'Alpha' -> 'Beta', directory '\\A' -> '\\B')"},
      {"the letter line", three, relettered, "B 'Alpha' modified (letter 'B' -> 'X')"},
      {"a sort", three, ArrayFile({At('A', kAlpha), At('B', kMid), At('C', kZeta)}), "the entries sorted"},
      {"moves that are no sort", three, ArrayFile({At('A', kMid), At('B', kZeta), At('C', kAlpha)}),
       "A 'Zeta' moved to B; B 'Alpha' moved to C; C 'Mid' moved to A"},
      {"an add beside a move", ArrayFile({kZeta, kAlpha}), ArrayFile({At('A', kMid), kAlpha, At('C', kZeta)}),
       "A 'Mid' added; A 'Zeta' moved to C"},
      {"a delete beside a move", three, ArrayFile({kZeta, At('D', kAlpha)}), "C 'Mid' deleted; B 'Alpha' moved to D"},
      {"a delete and an add", three, ArrayFile({kZeta, kMid, {'D', "New", "C", "", "N"}}),
       "B 'Alpha' deleted; D 'New' added"},
      {"only the line ends and a note differ", three, lf + "# note\n", "no entry changed"},
      {"the file is gone", three, std::nullopt, "the file is no longer there"},
      {"the glyphs of the file's bytes, never a control byte", ArrayFile({}),
       ArrayFile({{'A', "Caf\x82 \x1b[2J", "C", "", "X"}}), "A 'Café ←[2J' added"},
  };
  for (const ChangeCase& c : cases) {
    EXPECT_EQ(DescribeFileChange("ARRAY.VLD", c.older, c.newer), c.said) << c.name;
  }
  // Lower case must still select the comparison of entries, not that of configuration fields.
  EXPECT_EQ(DescribeFileChange("array.vld", ArrayFile({kZeta}), ArrayFile({})), "A 'Zeta' deleted")
      << "the name as the directory holds it";
}

TEST(VersionChanges, WhatChangedInTheConfiguration) {
  // In order: language, main colour, help colour, two titles (the second empty) and the printer
  // string.
  const std::string config = "E\r\n113\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n";
  // Values are compared as read, not as text: "113a" falls back to the default 113, which equals
  // the newer file's number, so nothing is reported.
  const std::vector<ChangeCase> cases = {
      {"the colours", config, "E\r\n7\r\n112\r\nMAIN MENU\r\n\r\n0,\r\n",
       "main colour 113 -> 7; help colour 27 -> 112"},
      {"the language and a title", config, "F\r\n113\r\n27\r\nMAIN MENU\r\nSous-titre\r\n0,\r\n",
       "language 'E' -> 'F'; title 2 '' -> 'Sous-titre'"},
      {"the printer string and the first title", config, "E\r\n113\r\n27\r\nMENU\r\n\r\n27,69,\r\n",
       "title 1 'MAIN MENU' -> 'MENU'; printer string '0,' -> '27,69,'"},
      {"a colour line that holds no number reads as its default", "E\r\n113a\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n", config,
       "no field changed"},
      {"only the line ends", config, "E\n113\n27\nMAIN MENU\n\n0,\n", "no field changed"},
  };
  for (const ChangeCase& c : cases) {
    EXPECT_EQ(DescribeFileChange("VELDORIN.VLD", c.older, c.newer), c.said) << c.name;
  }
}

TEST(VersionChanges, OnlyTheTwoFilesHaveVersions) {
  EXPECT_EQ(VersionedFileOf("ARRAY.VLD"), "ARRAY.VLD");
  // The answer is the upper-case name, whatever the case given.
  EXPECT_EQ(VersionedFileOf("Veldorin.vld"), "VELDORIN.VLD");
  EXPECT_EQ(VersionedFileOf("HELP.VLD"), "");
  // The whole name must match; beginning with a versioned name is not enough.
  EXPECT_EQ(VersionedFileOf("ARRAY.VLD.user"), "");
}

}  // namespace
