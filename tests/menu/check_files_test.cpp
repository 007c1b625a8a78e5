// The check of the menu's files: a table of broken files, each with what the check must say
// and where, and one sound pair of files that gives nothing to report.
#include "menu/check_files.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundations/config.h"
#include "menu/edition.h"
#include "menu/item_table.h"
#include "tests/menu/menu_test.h"

namespace {

// Each line gets the terminator, the last one too, so a file built here ends in a line end. Tests
// pass "\r" or "\n" as `end` to build files with other line ends.
std::string Lines(const std::vector<std::string>& lines, std::string_view end = "\r\n") {
  std::string text;
  // The view is turned into a string first because std::string has no operator+ for a string_view
  // in C++20.
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

// One line each for the language, two colours, two titles and the printer string. The second title
// is empty on purpose, as an empty title is sound. 113 is 7 * 16 + 1, foreground 1 on background
// 7; the broken case 119 is 7 * 16 + 7, text in its own background.
std::string SoundConfig() { return Lines({"E", "113", "27", "MAIN MENU", "", "27,19,15,"}); }

std::string SoundArray() {
  return ArrayFile({{'A', "Go", "C", "\\BIN", "GO"}, {'N', "Shell", "C", "", "SHELL first second"}});
}

// Lines count from 1. The file must have CR LF line ends and at least `line` lines, as a search
// that finds nothing is not handled. Calls can be nested to change several lines, since the line
// count stays the same when the replacement holds no line end.
std::string WithLine(const std::string& file, int line, const std::string& replacement) {
  std::string text = file;
  size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find("\r\n", start) + 2;
  // Only the text before the line end is replaced, so the terminator stays; an empty line has
  // length 0 and the replacement is simply inserted.
  text.replace(start, text.find("\r\n", start) - start, replacement);
  return text;
}

std::string WithLoneLineFeeds(std::string text) {
  // Erasing the CR leaves its LF at `at`, so the next search can go on from the same place.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

// A `line` of 0 stands for the file as a whole, as when it is missing.
struct Expected {
  std::string file;
  int line;
  std::string fragment;  // a part of the message that names the fault
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. Since "" means the sound file, a row cannot ask for an empty one.
struct BrokenCase {
  std::string name;
  std::string config;  // "" keeps the sound one; "-" leaves the file out
  std::string array;
  std::vector<Expected> expected;
};

const std::string kConfig = "VELDORIN.VLD";
const std::string kArray = "ARRAY.VLD";

std::vector<BrokenCase> BrokenCases() {
  const std::string config = SoundConfig();
  const std::string array = SoundArray();
  // clang-format off
  return {
      {"ColourNotANumber", WithLine(config, 2, "blue"), "", {{kConfig, 2, "'blue' is not a number"}}},
      {"ColourJoinedToText", WithLine(config, 3, "27a"), "", {{kConfig, 3, "run-time error 106"}}},
      {"ColourBeyondEightBits", WithLine(config, 2, "300"), "", {{kConfig, 2, "is read as 44"}}},
      {"ColourInItsOwnBackground", WithLine(config, 3, "119"), "", {{kConfig, 3, "own background"}}},
      {"EmptyColourLine", WithLine(config, 2, ""), "",
       {{kConfig, 2, "taken from line 3"}, {kConfig, 4, "'MAIN' is not a number"}}},
      {"EmptyLanguageLine", WithLine(config, 1, ""), "", {{kConfig, 1, "out of step"}}},
      {"LanguageInLowerCase", WithLine(config, 1, "e"), "", {{kConfig, 1, "neither E nor F"}}},
      {"TitleOverEightyCharacters", WithLine(config, 4, std::string(100, 'T')), "",
       {{kConfig, 4, "first 80"}}},
      {"TitleTooLongToCentre", WithLine(config, 5, std::string(78, 'T')), "", {{kConfig, 5, "cannot be centred"}}},
      {"PrinterFieldNotANumber", WithLine(config, 6, "27,x,15,"), "", {{kConfig, 6, "field 2 of the printer string 'x'"}}},
      {"PrinterFieldEmpty", WithLine(config, 6, "27,,15,"), "", {{kConfig, 6, "field 2 of the printer string is empty"}}},
      {"PrinterFieldTooLarge", WithLine(config, 6, "2147483648,"), "", {{kConfig, 6, "field 1"}}},
      {"PrinterValueWithoutComma", WithLine(config, 6, "27,19"), "", {{kConfig, 6, "'19' after its last comma"}}},
      {"PrinterStringOverlong", WithLine(config, 6, Lines({}) + std::string(300, '1')), "",
       {{kConfig, 6, "first 255"}, {kConfig, 6, "after its last comma"}}},
      {"ConfigWithLoneCarriageReturns", Lines({"E", "113", "27", "MAIN MENU", "", "0,"}, "\r"), "",
       {{kConfig, 1, "lone CR, not CR LF (and 5 more lines"}}},
      {"ConfigEndsEarly", Lines({"E", "113", "27"}), "", {{kConfig, 4, "ends before the first title"}}},
      {"ConfigLongerThanSixLines", config + "extra\r\n", "", {{kConfig, 7, "never read"}}},
      {"ConfigTextAfterCtrlZ", config.substr(0, 8) + "\x1a" + config.substr(8), "",
       {{kConfig, 3, "Ctrl-Z"}, {kConfig, 3, "ends before the help colour"}}},
      {"Utf8TitleWithAByteThatIsNot", WithLine(WithLine(config, 4, "Caf\xc3\xa9"), 5, "\x82t\x82"), "",
       {{kConfig, 5, "0x82 is not UTF-8, although line 4 holds UTF-8 text: the menu reads the whole file as code "
                     "page 437 and shows that line as 'Caf├⌐'"}}},
      {"ConfigMissing", "-", "", {{kConfig, 0, "setup notice"}}},
      {"ArrayMissing", "", "-", {{kArray, 0, "every slot blank"}}},
      {"LetterOutOfPlace", "", WithLine(array, 6, "X"), {{kArray, 6, "slot B holds the letter 'X' out of place"}}},
      {"LetterLineWithMore", "", WithLine(array, 1, "A entry"), {{kArray, 1, "only its first character"}}},
      {"EmptyLetterLine", "", WithLine(array, 6, ""), {{kArray, 6, "out of step"}}},
      {"DefinitionOverThirty", "", WithLine(array, 2, std::string(35, 'D')), {{kArray, 2, "first 30"}}},
      {"DirectoryOverForty", "", WithLine(array, 4, "\\" + std::string(44, 'D')),
       {{kArray, 4, "first 40"}, {kArray, 4, "does not exist"}}},
      {"ProgramOverTwentyFive", "", WithLine(array, 5, std::string(30, 'P')),
       {{kArray, 5, "first 25"}, {kArray, 5, "does not exist"}}},
      {"DriveNotMapped", "", WithLine(array, 3, "Q"), {{kArray, 3, "VELDORIN_DRIVE_Q"}}},
      {"EmptyDriveLine", "", WithLine(array, 3, ""), {{kArray, 3, "out of step"}}},
      {"DirectoryMissing", "", WithLine(array, 4, "\\NOWHERE"), {{kArray, 4, "'C:\\NOWHERE', does not exist"}}},
      {"DirectoryFromCurrent", "", WithLine(array, 4, "BIN"), {{kArray, 4, "does not begin with a backslash"}}},
      {"ProgramMissing", "", WithLine(array, 5, "NOTHERE"), {{kArray, 5, "Bad command or file name"}}},
      {"ProgramNotExecutable", "", WithLine(array, 5, "PLAIN"), {{kArray, 5, "not executable"}}},
      {"ArrayEndsEarly", "", array.substr(0, array.find("B\r\n")), {{kArray, 6, "ends inside or before slot B"}}},
      {"ArrayLongerThan130Lines", "", array + "extra\r\n", {{kArray, 131, "never read"}}},
  };
  // clang-format on
}

// The TEST_F tests share this fixture but are given no parameter, so GetParam() may be called only
// from the TEST_P test.
class CheckFilesTest : public MenuTest, public ::testing::WithParamInterface<BrokenCase> {
 protected:
  CheckFilesTest() {
    // These files are what makes the sound array sound: BIN/GO answers slot A and SHELL.sh in the
    // root answers slot N, whose directory is empty. Renaming one would add a finding to nearly
    // every case.
    directory.MakeDirectory("BIN");
    Executable("BIN/GO");
    Executable("SHELL.sh");
    // Stays without the execute bit, for the case where the program exists but cannot be run.
    directory.Write("BIN/PLAIN", "not a program\n");
  }

  void Executable(const std::string& name) const {
    directory.Write(name, "#!/bin/sh\nexit 0\n");
    chmod(directory.PathOf(name).c_str(), 0755);
  }

  // "-" only skips the writing; it does not delete a file left by an earlier call in the same
  // test.
  void WriteFiles(const std::string& config, const std::string& array) const {
    if (config != "-") directory.Write("VELDORIN.VLD", config.empty() ? SoundConfig() : config);
    if (array != "-") directory.Write("ARRAY.VLD", array.empty() ? SoundArray() : array);
  }

  // Config findings come before array findings, the same order as in the report of CheckMenuFiles,
  // which the tests compare with this list.
  static std::vector<FileFinding> Findings() {
    std::vector<FileFinding> findings = CheckConfigFile();
    for (FileFinding& finding : CheckItemFile()) findings.push_back(finding);
    return findings;
  }

  // Gives an empty string when there are no findings, so comparing with "" checks for none and
  // prints the unexpected ones on failure.
  static std::string Listing(const std::vector<FileFinding>& findings) {
    std::string text;
    for (const FileFinding& finding : findings) text += FindingLine(finding) + "\n";
    return text;
  }
};

TEST_F(CheckFilesTest, AProgramOnTheSearchPathIsSound) {
  // sh is on every PATH; the entry's directory holds no such file.
  WriteFiles("", WithLine(SoundArray(), 5, "sh -c \"exit 0\""));
  EXPECT_EQ(Listing(Findings()), "");
}

TEST_F(CheckFilesTest, SoundFilesGiveNothingToReportAndExitCodeZero) {
  WriteFiles("", "");
  EXPECT_EQ(Listing(Findings()), "");
  std::string report;
  EXPECT_EQ(CheckMenuFiles(report), 0);
  EXPECT_EQ(report, "VELDORIN.VLD and ARRAY.VLD: all is well\n");
}

TEST_P(CheckFilesTest, ReportsWhatTheMenuWouldReadWronglyWhereItReadsIt) {
  const BrokenCase& broken = GetParam();
  WriteFiles(broken.config, broken.array);
  const std::vector<FileFinding> findings = Findings();
  // Stops the test on a missing or extra finding, which also keeps the index into `expected`
  // within range below.
  ASSERT_EQ(findings.size(), broken.expected.size()) << Listing(findings);
  for (size_t i = 0; i < findings.size(); ++i) {
    EXPECT_EQ(findings[i].file, broken.expected[i].file) << Listing(findings);
    EXPECT_EQ(findings[i].line, broken.expected[i].line) << Listing(findings);
    EXPECT_NE(findings[i].message.find(broken.expected[i].fragment), std::string::npos) << Listing(findings);
  }
  std::string report;
  // Every row holds at least one real problem, so the exit code is 1, and the report is the
  // findings alone without the closing "all is well" line.
  EXPECT_EQ(CheckMenuFiles(report), 1);
  EXPECT_EQ(report, Listing(findings));
}

// Files the menu reads as their writer meant, with notes at most: the exit code stays 0.
TEST_F(CheckFilesTest, LineFeedsAndUtf8AreNoProblemAndWhatCannotBeShownIsNoted) {
  const std::string config = SoundConfig();
  const std::string array = SoundArray();
  const struct {
    const char* name;
    std::string config, array;
    std::vector<Expected> notes;
  } cases[] = {
      {"lone LF line ends", Lines({"E", "113", "27", "MAIN MENU", "", "0,"}, "\n"), WithLoneLineFeeds(array), {}},
      {"a UTF-8 title",
       WithLine(config, 4,
                "Caf\xc3\xa9 Ma\xc3\xb1"
                "ana"),
       "",
       {}},
      {"a UTF-8 title after a byte-order mark", "\xEF\xBB\xBF" + WithLine(config, 4, "Caf\xc3\xa9"), "", {}},
      {"a title with a character code page 437 lacks",
       WithLine(config, 4, "Snow \xe2\x98\x83 \xe2\x98\x83"),
       "",
       {{kConfig, 4, "the line holds '\u2603' (U+2603), which the menu cannot show"}}},
      {"definitions with characters it lacks, each named once per line",
       "",
       WithLine(WithLine(array, 2, "\xe6\x97\xa5\xe6\x9c\xac \xe6\x97\xa5"), 67, "\xc5\x93uvre"),
       {{kArray, 2, "'\u65e5' (U+65E5), '\u672c' (U+672C), which the menu cannot show"},
        {kArray, 67, "'\u0153' (U+0153)"}}},
      {"the glyph of a line end is no character of a text line",
       WithLine(config, 4, "\xe2\x99\xaa"),
       "",
       {{kConfig, 4, "'\u266a' (U+266A), which the menu cannot show"}}},
      {"a formatting character is named by its number alone",
       WithLine(config, 5, "a\xe2\x80\x8b\xc3\xa9"),
       "",
       {{kConfig, 5, "the line holds U+200B, which the menu cannot show"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No case uses "-", so both files are written anew each round and nothing remains from the
    // case before.
    WriteFiles(c.config, c.array);
    const std::vector<FileFinding> findings = Findings();
    ASSERT_EQ(findings.size(), c.notes.size()) << Listing(findings);
    for (size_t i = 0; i < findings.size(); ++i) {
      // This flag separates a note from a fault; only faults turn the exit code to 1.
      EXPECT_FALSE(findings[i].problem) << Listing(findings);
      EXPECT_EQ(findings[i].file, c.notes[i].file) << Listing(findings);
      EXPECT_EQ(findings[i].line, c.notes[i].line) << Listing(findings);
      EXPECT_NE(findings[i].message.find(c.notes[i].fragment), std::string::npos) << Listing(findings);
    }
    std::string report;
    EXPECT_EQ(CheckMenuFiles(report), 0);
    // Notes come before the closing line, so only the end of the report is compared.
    EXPECT_TRUE(report.ends_with("VELDORIN.VLD and ARRAY.VLD: all is well\n")) << report;
    // Checks both directions: a note label must appear when there are findings and must not when
    // there are none.
    EXPECT_EQ(report.find(": note: ") != std::string::npos, !findings.empty()) << report;
  }
}

// The lambda names each test after its row, so a failure shows the broken case instead of an
// index.
INSTANTIATE_TEST_SUITE_P(BrokenFiles, CheckFilesTest, ::testing::ValuesIn(BrokenCases()),
                         [](const ::testing::TestParamInfo<BrokenCase>& param) { return param.param.name; });

// The line the check names for a colour that is not a number is the one the menu's own reader
// stops at, also when the lines before it are read out of step.
TEST_F(CheckFilesTest, TheBadNumberLineIsTheOneTheMenuReaderStopsAt) {
  for (const std::string& config : {WithLine(SoundConfig(), 3, "x"), Lines({"E", "", "", "27", "oops"})}) {
    WriteFiles(config, "");
    const std::vector<FileFinding> findings = CheckConfigFile();
    ASSERT_FALSE(findings.empty());
    // Loading is expected to end the program; Run catches that end and hands back its exit code
    // and final text.
    const RunOutcome outcome = Run([] { LoadMenuConfig(); });
    ASSERT_TRUE(outcome.ended.has_value());
    EXPECT_EQ(outcome.ended->exitCode, 106);
    // Findings about the empty lines may come first; the bad number is the last one, as nothing
    // after it can be read.
    const FileFinding& last = findings.back();
    EXPECT_NE(outcome.ended->finalText.find("line " + std::to_string(last.line)), std::string::npos)
        << outcome.ended->finalText << " / " << FindingLine(last);
  }
}

// File text in a message never reaches the terminal as control codes.
TEST_F(CheckFilesTest, ControlCodesOfTheFilesAreShownAsTheirGlyphs) {
  // ESC followed by [2J is the terminal sequence that clears the screen, so printing it raw would
  // wipe the report.
  WriteFiles(WithLine(SoundConfig(), 2, "\x1b[2J"), "");
  const std::vector<FileFinding> findings = CheckConfigFile();
  ASSERT_EQ(findings.size(), 1u);
  // The raw ESC byte must be gone, and in its place stands the left arrow, the glyph of code 0x1B
  // in code page 437; the rest of the text stays readable.
  EXPECT_EQ(findings[0].message.find('\x1b'), std::string::npos);
  EXPECT_NE(findings[0].message.find("'\u2190[2J'"), std::string::npos) << findings[0].message;
}

}  // namespace
