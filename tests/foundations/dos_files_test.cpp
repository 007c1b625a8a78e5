// DOS text files on real files: line ends, Ctrl-Z, numbers and their error report, DOS errors
// of opening, and the replacement of written files through a temporary file.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "foundations/dos.h"
#include "hostfs/files.h"
#include "hostfs/host_identity.h"
#include "tests/support/drive_test.h"
#include "tests/support/forked.h"
#include "tests/support/plain_encoding.h"

namespace {

// Gives the tests one file name to work with: a later Open in the same test overwrites
// NUMBERS.TXT, so tests that save to that name replace the very file they have read.
class DosFilesTest : public DriveTest {
 protected:
  // Opens `bytes` as NUMBERS.TXT in the current directory.
  TextFile Open(std::string_view bytes) {
    dir.Write("NUMBERS.TXT", bytes);
    TextFile file;
    // EXPECT rather than ASSERT, since an ASSERT returns without a value and cannot stand in a
    // function that returns a TextFile. After a failed open the caller still gets the file,
    // unopened.
    EXPECT_EQ(OpenForReading(file, "NUMBERS.TXT"), 0);
    return file;
  }

  // The names come in whatever order readdir gives them, so compare the result as a whole only
  // where one name is expected. A directory that cannot be opened gives an empty list.
  std::vector<std::string> DirectoryNames(const std::string& hostDirectory) const {
    std::vector<std::string> names;
    DIR* d = opendir(hostDirectory.c_str());
    while (dirent* entry = d != nullptr ? readdir(d) : nullptr) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    if (d != nullptr) closedir(d);
    return names;
  }
};

struct CharCase {
  const char* label;
  std::string bytes;
  std::vector<int> characters;  // what ReadChar gives in turn
};

TEST_F(DosFilesTest, ReadCharGivesCarriageReturnAtEveryKindOfLineEndAndCtrlZAtTheEnd) {
  // Each list ends with 26, and two 26s in a row show that reading at the end stays at the end.
  // The Ctrl-Z text is joined from two literals because a hex escape takes every hex digit after
  // it: the B would become part of the escape.
  const std::vector<CharCase> cases = {
      {"CR LF", "AB\r\nC", {'A', 'B', 13, 'C', 26, 26}},
      {"lone LF", "A\nB\n", {'A', 13, 'B', 13, 26}},
      {"lone CR", "A\rB", {'A', 13, 'B', 26}},
      {"Ctrl-Z ends the text", std::string("A\x1a") + "B\r\n", {'A', 26, 26}},
      {"empty file", "", {26, 26}},
      {"two line ends", "\r\n\n", {13, 13, 26}},
  };
  for (const CharCase& c : cases) {
    TextFile file = Open(c.bytes);
    std::vector<int> read;
    // The length of the expected list decides how many reads are made, so AtEnd below holds only
    // if a list runs up to its first 26.
    for (size_t i = 0; i < c.characters.size(); ++i) read.push_back(ReadChar(file));
    EXPECT_EQ(read, c.characters) << c.label;
    EXPECT_TRUE(AtEnd(file)) << c.label;
  }
}

TEST_F(DosFilesTest, ReadCharTakesTheWholeLineEndSoSkipLinePassesTheNextLine) {
  TextFile file = Open("\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(ReadChar(file), 13);
  // The CR given above stood for both CR and LF, so this skips "second". Had the LF been left
  // unread, SkipLine would stop at it and the next line read would be "second".
  SkipLine(file);
  EXPECT_EQ(ReadLine(file, 80), "third");
}

TEST_F(DosFilesTest, ReadLineKeepsAtMostMaxCharactersAndDropsTheRestOfTheLine) {
  TextFile file = Open("Hello world\r\nNext\nLast");
  // The limit of 5 cuts after "Hello", and " world" goes together with its line end. The next read
  // therefore starts at "Next", not at the remainder.
  EXPECT_EQ(ReadLine(file, 5), "Hello");
  EXPECT_FALSE(AtEnd(file));
  EXPECT_EQ(ReadLine(file, 80), "Next");
  EXPECT_EQ(ReadLine(file, 80), "Last");
  EXPECT_TRUE(AtEnd(file));
  EXPECT_EQ(ReadLine(file, 80), "");  // past the end: empty
  SkipLine(file);
  EXPECT_EQ(ReadChar(file), 26);
}

TEST_F(DosFilesTest, AtEndIsTrueAtCtrlZEvenWithBytesAfterIt) {
  TextFile file = Open(std::string("X\r\n\x1a") + "more\r\n");
  EXPECT_FALSE(AtEnd(file));
  SkipLine(file);
  EXPECT_TRUE(AtEnd(file));
}

struct NumberCase {
  std::string bytes;
  std::vector<long> numbers;
};

TEST_F(DosFilesTest, ReadNumberSkipsBlanksTabsAndLineEndsAndReadsDecimalAndHex) {
  // Hex digits fill 32 bits and are taken as signed, so $FFFFFFFF is -1, and a minus sign may
  // stand before the dollar sign: -$10 is -16. Where only blanks or nothing remain before the end
  // or a Ctrl-Z, the number is 0 and no error.
  const std::vector<NumberCase> cases = {
      {"113\r\n", {113, 0}},
      {"  \t\r\n\r\n 27 rest", {27}},
      {"$1B\r\n$ff", {27, 255}},
      {"-$10 +5 -1", {-16, 5, -1}},
      {"$FFFFFFFF", {-1}},
      {"2147483647 -2147483648", {2147483647L, -2147483648L}},
      {"12\t34\n56", {12, 34, 56}},
      {"", {0, 0}},
      {" \t \r\n", {0}},
      {std::string("7\x1a") + "8", {7, 0}},
  };
  for (const NumberCase& c : cases) {
    TextFile file = Open(c.bytes);
    std::vector<long> read;
    // Reads as many numbers as the case lists, so "27 rest" stops before the word that would end
    // the program.
    for (size_t i = 0; i < c.numbers.size(); ++i) read.push_back(ReadNumber(file));
    EXPECT_EQ(read, c.numbers) << c.bytes;
  }
}

TEST_F(DosFilesTest, TextThatIsNotANumberEndsTheProgramWithError106AtTheFileAndLine) {
  // The whole word must be a number: "113a" and "1.5" fail despite their leading digits.
  // 2147483648 is one more than a signed 32-bit number holds, though -2147483648 is accepted, and
  // a decimal number does not wrap as $FFFFFFFF does.
  const std::vector<std::string> words = {"113a", "$", "-", "$1G", "1.5", "4294967296", "2147483648", "abc", "--1"};
  for (const std::string& word : words) {
    TextFile file = Open("1\n\r\n" + word + " 5\r\n");
    EXPECT_EQ(ReadNumber(file), 1);
    RunOutcome outcome = Run([&] { ReadNumber(file); });
    // ASSERT, because the checks that follow look inside the optional.
    ASSERT_TRUE(outcome.ended.has_value()) << word;
    EXPECT_EQ(outcome.ended->exitCode, 106) << word;
    EXPECT_EQ(outcome.ended->finalText, "Runtime error 106 at NUMBERS.TXT, line 3.\n") << word;
  }
}

TEST_F(DosFilesTest, OpenForReadingGivesTheDosErrorAndNothingElse) {
  dir.MakeDirectory("ADIR");
  TextFile file;
  // 2 is file not found, 3 path not found and 15 invalid drive. A failed open returns its code to
  // the caller instead of ending the program, and the same TextFile can be tried again.
  EXPECT_EQ(OpenForReading(file, "MISSING.TXT"), 2);
  EXPECT_FALSE(file.open);
  EXPECT_EQ(OpenForReading(file, "NODIR\\X.TXT"), 3);
  EXPECT_EQ(OpenForReading(file, "ADIR"), 2) << "a directory in a file's place is no file";
  EXPECT_EQ(OpenForReading(file, "Q:X.TXT"), 15);
}

TEST_F(DosFilesTest, NamesAreFoundWithoutRegardToCase) {
  dir.Write("veldorin.vld", "F\r\n");
  dir.Write("Sub/Data.Txt", "inner\r\n");
  TextFile file;
  ASSERT_EQ(OpenForReading(file, "VELDORIN.VLD"), 0);
  EXPECT_EQ(ReadChar(file), 'F');
  // The file is opened anew without a CloseFile between. Directory names are matched without
  // regard to case too, and the open after this one shows that a forward slash separates them as
  // well as a backslash.
  ASSERT_EQ(OpenForReading(file, "SUB\\DATA.TXT"), 0);
  EXPECT_EQ(ReadLine(file, 80), "inner");
  ASSERT_EQ(OpenForReading(file, "sub/data.txt"), 0);
}

TEST_F(DosFilesTest, WrittenFilesEndTheirLinesWithCrLfAndAreCompleteAfterClose) {
  TextFile file;
  CreateForWriting(file, "OUT.TXT");
  WriteText(file, "Line");
  NewLine(file);
  // The second number is a least width, filled with blanks on the left: 7 in 4 gives three blanks
  // and the digit, while -12 in 0 gets none. Nothing separates the fields, hence "   7-1212345".
  WriteNumber(file, 7, 4);
  WriteNumber(file, -12, 0);
  WriteNumber(file, 12345, 2);  // never cut
  NewLine(file);
  // Until CloseFile, nothing is to be seen under the final name.
  EXPECT_FALSE(dir.Exists("OUT.TXT"));
  CloseFile(file);
  EXPECT_EQ(dir.Read("OUT.TXT"), "Line\r\n   7-1212345\r\n");
}

// Which files are read as UTF-8, with the plain text encoding at code page 437 (as at start) and
// at UTF-8 (text_encoding = utf-8): only ASCII alone, and a file that is not there, follow it.
TEST_F(DosFilesTest, ASCIIAloneAndAMissingFileTakeThePlainTextEncoding) {
  const struct {
    const char* label;
    std::string bytes;  // "-" for no file
    // The encoding expected under each of the two plain settings. Where they differ, the bytes
    // alone did not decide it.
    TextEncoding cp437Plain, utf8Plain;
    std::string firstLine;  // the same either way
  } cases[] = {
      {"ASCII alone", "Plain\r\n", TextEncoding::Cp437, TextEncoding::Utf8, "Plain"},
      {"empty", "", TextEncoding::Cp437, TextEncoding::Utf8, ""},
      {"no file", "-", TextEncoding::Cp437, TextEncoding::Utf8, ""},
      {"UTF-8", "Caf\xC3\xA9\r\n", TextEncoding::Utf8, TextEncoding::Utf8, "Caf\x82"},
      {"code page 437", "Caf\x82\r\n", TextEncoding::Cp437, TextEncoding::Cp437, "Caf\x82"},
      {"ASCII after a byte-order mark", "\xEF\xBB\xBFPlain\r\n", TextEncoding::Utf8, TextEncoding::Utf8, "Plain"},
      {"code page 437 after a byte-order mark",
       "\xEF\xBB\xBF"
       "Caf\x82\r\n",
       TextEncoding::Cp437, TextEncoding::Cp437, "Caf\x82"},
  };
  for (const auto& c : cases) {
    for (const TextEncoding plain : {TextEncoding::Cp437, TextEncoding::Utf8}) {
      const PlainEncoding setting(plain);
      // Each case runs twice and all share one name, so the file of the round before must go, or
      // the "no file" case would find it. Failing to remove a file that is not there does no harm.
      std::remove(dir.PathOf("TEXT.TXT").c_str());
      if (c.bytes != "-") dir.Write("TEXT.TXT", c.bytes);
      TextFile file;
      EXPECT_EQ(OpenForReading(file, "TEXT.TXT") == 0, c.bytes != "-") << c.label;
      // Checked even when the open failed: a missing file still gets an encoding in its format.
      EXPECT_EQ(file.format.encoding, plain == TextEncoding::Cp437 ? c.cp437Plain : c.utf8Plain)
          << c.label << (plain == TextEncoding::Utf8 ? ", UTF-8 plain" : ", code page 437 plain");
      if (file.open) {
        EXPECT_EQ(ReadLine(file, 80), c.firstLine) << c.label;
        CloseFile(file);
      }
    }
  }
}

// A file written in place of one that was read, whose first line alone the writer takes and
// writes anew as "NEW": what follows is the read file's own.
struct RewriteCase {
  const char* label;
  std::string before;
  std::string after;
  // LF is expected only when every line end in the text is a bare LF. One CR LF, a lone CR or no
  // line end at all gives CR LF, and a CR after a Ctrl-Z does not count.
  LineEnd lineEnd;
};

TEST_F(DosFilesTest, AFileWrittenInPlaceOfAnotherKeepsItsLineEndsAndWhatTheReaderLeft) {
  const std::vector<RewriteCase> cases = {
      {"CR LF", "old\r\nrest\r\n", "NEW\r\nrest\r\n", LineEnd::CrLf},
      {"LF throughout", "old\nrest\n\nlast\n", "NEW\nrest\n\nlast\n", LineEnd::Lf},
      {"LF, the last line unended", "old\nrest", "NEW\nrest", LineEnd::Lf},
      {"one line, unended: no line end is known, CR LF", "old", "NEW", LineEnd::CrLf},
      {"one line of LF", "old\n", "NEW\n", LineEnd::Lf},
      {"LF and one CR LF", "old\nrest\r\n", "NEW\r\nrest\r\n", LineEnd::CrLf},
      {"a lone CR", "old\rrest\n", "NEW\r\nrest\n", LineEnd::CrLf},
      {"text after a Ctrl-Z, kept byte for byte", "old\n\x1a\xFF\r\x1a\n", "NEW\n\x1a\xFF\r\x1a\n", LineEnd::Lf},
      {"a Ctrl-Z inside the last line", "old\nre\x1ast", "NEW\nre\x1ast", LineEnd::Lf},
      {"UTF-8 lines past the read one", "old\n\xC3\xA9t\xC3\xA9 \xE2\x98\x83\n",
       "NEW\n\xC3\xA9t\xC3\xA9 \xE2\x98\x83\n", LineEnd::Lf},
      {"the byte-order mark", "\xEF\xBB\xBFold\n\xC3\xA9\n", "\xEF\xBB\xBFNEW\n\xC3\xA9\n", LineEnd::Lf},
      {"nothing past the read line, unended", "old\r\n\r\nx", "NEW\r\n\r\nx", LineEnd::CrLf},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.label);
    TextFile read = Open(c.before);
    EXPECT_EQ(read.format.lineEnd, c.lineEnd);
    EXPECT_EQ(BytesAsRead(read), c.before) << "the bytes as read, whole";
    // Leaves the reader at the start of the second line, which is where WriteUnreadText begins to
    // copy.
    SkipLine(read);
    TextFile output;
    // The format passes the old line end on to NewLine. The name is that of the file still open
    // for reading.
    CreateForWriting(output, "NUMBERS.TXT", read.format);
    WriteText(output, "NEW");
    NewLine(output);
    // The rest is copied with its own line ends, so "old\nrest\r\n" gets a CR LF after NEW and is
    // otherwise unchanged. When "old" had no line end, the one NewLine wrote after NEW is taken
    // back here.
    WriteUnreadText(output, read);
    CloseFile(read);
    CloseFile(output);
    EXPECT_EQ(dir.Read("NUMBERS.TXT"), c.after);
  }
}

// An empty line where one character is read gives CR, and takes the line after it as well;
// written back, that CR must again be a line of its own, in a file of either line end.
TEST_F(DosFilesTest, TheCrOfAnEmptyLineIsWrittenBackAsALineOfItsOwn) {
  for (const std::string end : {"\n", "\r\n"}) {
    TextFile read = Open("A" + end + end + "skipped" + end + "B" + end);
    const FileText a = ReadFileChar(read);
    SkipLine(read);
    // Gives "\r" and takes the line end whole, so the SkipLine after it drops "skipped" and the
    // third field is B.
    const FileText empty = ReadFileChar(read);
    SkipLine(read);
    const FileText b = ReadFileChar(read);
    ASSERT_EQ(empty.text, "\r");
    TextFile output;
    CreateForWriting(output, "NUMBERS.TXT", read.format);
    for (const FileText* field : {&a, &empty, &b}) {
      // A bare CR followed by the LF of an LF file would read back as one CR LF: SkipLine would
      // then drop B, and the file would no longer count as LF throughout.
      WriteFileText(output, field->text, *field);
      NewLine(output);
    }
    CloseFile(output);
    TextFile again = Open(dir.Read("NUMBERS.TXT"));
    EXPECT_EQ(ReadChar(again), 'A');
    SkipLine(again);
    EXPECT_EQ(ReadChar(again), '\r');
    SkipLine(again);
    EXPECT_EQ(ReadChar(again), 'B') << "the same lines, in step";
    EXPECT_EQ(again.format.lineEnd, read.format.lineEnd);
  }
}

TEST_F(DosFilesTest, AFileReadToItsEndEndsItsLastLineOnlyWhereTheOldOneDid) {
  for (const bool ended : {true, false}) {
    // Two SkipLine calls use up either text, so nothing is left to copy, and what WriteUnreadText
    // settles is whether the line end after B stays.
    TextFile read = Open(ended ? "a\nb\n" : "a\nb");
    SkipLine(read);
    SkipLine(read);
    TextFile output;
    CreateForWriting(output, "NUMBERS.TXT", read.format);
    WriteText(output, "A");
    NewLine(output);
    WriteText(output, "B");
    NewLine(output);
    WriteUnreadText(output, read);
    CloseFile(output);
    EXPECT_EQ(dir.Read("NUMBERS.TXT"), ended ? "A\nB\n" : "A\nB");
  }
  // No file read: what was written stays as it is.
  TextFile none;
  TextFile output;
  CreateForWriting(output, "NEW.TXT");
  WriteText(output, "A");
  NewLine(output);
  // A TextFile that was never opened is accepted here, whereas ReadChar and CloseFile end the
  // program on one.
  WriteUnreadText(output, none);
  CloseFile(output);
  EXPECT_EQ(dir.Read("NEW.TXT"), "A\r\n");
}

// Bytes given whole (a version put back) are decoded as a file of them is, and written exactly.
TEST_F(DosFilesTest, BytesGivenWholeReadAsTheFileAndAreWrittenExactly) {
  // The text with a NUL needs its length of 10, since a string made from the bare literal would
  // stop at the NUL.
  const std::vector<std::string> files = {
      "plain\r\n",
      "\x82t\x82 \xC9\xCD\r\n",
      "\xC4\x82t\n",
      "\xEF\xBB\xBF\xC3\xA9\n\x1a\xFF",
      std::string("nul\0byte\n\r", 10),
      "",
      "\x1a",
  };
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes);
    TextFile fromFile = Open(bytes);
    TextFile fromBytes;
    // Takes the name of the file Open has just written, so the two can be compared field by field,
    // stamp included.
    OpenBytesForReading(fromBytes, "NUMBERS.TXT", bytes);
    EXPECT_EQ(fromBytes.bytes, fromFile.bytes);
    EXPECT_EQ(fromBytes.format.encoding, fromFile.format.encoding);
    EXPECT_EQ(fromBytes.stamp, fromFile.stamp);
    EXPECT_EQ(ReadLine(fromBytes, 80), ReadLine(fromFile, 80));
    TextFile output;
    CreateWithBytes(output, "OUT.TXT", bytes);
    CloseFile(output);
    EXPECT_EQ(dir.Read("OUT.TXT"), bytes);
  }
}

// Code page 437 text that would read back as UTF-8 is written in UTF-8; what follows a Ctrl-Z
// is no text and keeps its bytes.
TEST_F(DosFilesTest, TextTurnedIntoUtf8LeavesWhatFollowsACtrlZAlone) {
  TextFile read = Open("old\n\x1a\xC4\x82");
  SkipLine(read);
  TextFile output;
  CreateForWriting(output, "NUMBERS.TXT", read.format);
  // In code page 437 these bytes are a horizontal line and an e with acute accent, but together
  // they also form one valid UTF-8 character. Written in UTF-8 they become E2 94 80 and C3 A9,
  // while the same two bytes after the Ctrl-Z stay as they are.
  WriteText(output, "\xC4\x82");
  NewLine(output);
  WriteUnreadText(output, read);
  CloseFile(output);
  EXPECT_EQ(dir.Read("NUMBERS.TXT"), "\xE2\x94\x80\xC3\xA9\n\x1a\xC4\x82");
}

TEST_F(DosFilesTest, ReplacingAFileKeepsItsNameAndModeAndLeavesNoTemporary) {
  dir.Write("array.vld", "old contents\r\n");
  chmod(dir.PathOf("array.vld").c_str(), 0640);
  TextFile file;
  CreateForWriting(file, "ARRAY.VLD");
  WriteText(file, "new");
  CloseFile(file);
  EXPECT_EQ(dir.Read("array.vld"), "new");
  // A single name shows both that no temporary is left and that no second file was made under the
  // upper-case spelling.
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"array.vld"});
  struct stat st {};
  ASSERT_EQ(stat(dir.PathOf("array.vld").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(DosFilesTest, CreatingAFileInADirectoryThatDoesNotExistIsError3) {
  TextFile file;
  // Unlike OpenForReading, creating returns no code: it ends the program, with the DOS error as
  // exit code.
  RunOutcome outcome = Run([&] { CreateForWriting(file, "NODIR\\OUT.TXT"); });
  ASSERT_TRUE(outcome.ended.has_value());
  EXPECT_EQ(outcome.ended->exitCode, 3);
}

TEST_F(DosFilesTest, AWriteFailureEndsTheProgramWithError101AndLeavesTheOldFileWhole) {
  dir.Write("ARRAY.VLD", "old contents\r\n");
  // The size limit and the ignored signal hold for a whole process, so they are set in a child. It
  // reports by its return value: 0 for success, 10 to 13 for the step that failed.
  int result = RunForked(
      [&] {
        // Writes past 8 bytes fail (EFBIG) instead of raising SIGXFSZ.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 8;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        TextFile file;
        CreateForWriting(file, "ARRAY.VLD");
        WriteText(file, std::string(100, 'x'));
        // Only the close is run under Run: creating the file and handing over 100 bytes must get
        // through, and the failed write must come out here.
        RunOutcome outcome = Run([&] { CloseFile(file); });
        if (!outcome.ended) return 11;
        if (outcome.ended->exitCode != 101) return 12;
        if (outcome.ended->finalText.find("ARRAY.VLD") == std::string::npos) return 13;
        return 0;
      },
      false);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dir.Read("ARRAY.VLD"), "old contents\r\n");
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"ARRAY.VLD"});
}

// On a directory that several hosts share, a temporary file of another host is another
// program's save in progress (its process cannot be asked after from here): it is removed only
// once it has stood for more than a day. So is one of the older pattern, which names no host.
TEST_F(DosFilesTest, LeftoverTemporariesOfEndedProgramsAreRemovedAndOthersKept) {
  const std::string here = ".vldtmp." + host::HostKey() + ".";
  // Must differ from this host's key whatever that is, so a second key stands ready in case the
  // first is its own.
  const std::string otherHost = host::HostKey() == "00000000" ? ".vldtmp.00000001." : ".vldtmp.00000000.";
  struct Case {
    std::string name;
    bool old;  // written more than a day ago
    bool removed;
  };
  const std::vector<Case> cases = {
      {here + "999999999.a1B2c3", false, true},                      // beyond any process number: ended
      {here + std::to_string(getppid()) + ".x9Y8z7", false, false},  // its writer runs
      {otherHost + "999999999.q1w2e3", false, false},                // another host's save in progress
      {otherHost + "999999999.r4t5y6", true, true},
      {".vldtmp.999999999.u7i8o9", false, false},  // the older pattern, with no host
      {".vldtmp.999999999.p0a1s2", true, true},
      {".vldtmp.notanumber", true, false},  // not a temporary of ours
  };
  for (const Case& c : cases) {
    dir.Write(c.name, "half");
    if (c.old) {
      // Two days back, 172800 seconds, is well past the limit of one day. The times are set after
      // the write, which would otherwise make the file new again.
      const timespec times[2] = {{time(nullptr) - 2 * 24 * 3600, 0}, {time(nullptr) - 2 * 24 * 3600, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, dir.PathOf(c.name).c_str(), times, 0), 0);
    }
  }
  dir.Write("ARRAY.VLD", "kept");
  RemoveLeftoverTemporaryFiles();
  for (const Case& c : cases) EXPECT_EQ(dir.Exists(c.name), !c.removed) << c.name;
  EXPECT_TRUE(dir.Exists("ARRAY.VLD"));
}

TEST_F(DosFilesTest, TheTemporaryFileOfASaveNamesThisHost) {
  EXPECT_TRUE(host::IsTemporaryFileName(".vldtmp." + host::HostKey() + ".1234.AbC123"));
  EXPECT_TRUE(host::IsTemporaryFileName(".vldtmp.1234.AbC123")) << "the older pattern";
  EXPECT_FALSE(host::IsTemporaryFileName(".vldtmp.XYZ.1234.AbC123"));
  // The last part has five characters here, where the accepted names have six.
  EXPECT_FALSE(host::IsTemporaryFileName(".vldtmp.1234.short"));
}

TEST_F(DosFilesTest, OperationsOnAFileThatIsNotOpenAreError103) {
  TextFile file;
  // The name alone does not make a file open, so both calls must still end with 103, file not
  // open.
  file.name = "ARRAY.VLD";
  RunOutcome read = Run([&] { ReadChar(file); });
  ASSERT_TRUE(read.ended.has_value());
  EXPECT_EQ(read.ended->exitCode, 103);
  RunOutcome close = Run([&] { CloseFile(file); });
  ASSERT_TRUE(close.ended.has_value());
  EXPECT_EQ(close.ended->exitCode, 103);
}

}  // namespace
