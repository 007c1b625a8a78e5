// A save writes ARRAY.VLD and VELDORIN.VLD as the files it replaces are written: the same line
// ends (LF where the file has LF throughout, else CR LF), a last line without a line end where
// the file had one so, the lines after those the programs read and the text after a Ctrl-Z as
// they were; only the fields the change made differ. Each case runs a dialogue of the menu (or
// a save of the setup program) on a file of one shape and compares the whole file afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundations/config.h"
#include "tests/menu/menu_test.h"
#include "tests/support/text_lines.h"

namespace {

// How a fixture file is laid out around its fields.
struct Shape {
  const char* name;
  std::string end;              // the line end of every line
  bool lastEnded = true;        // whether the last line ends with `end`
  std::string past = "";        // lines after those the programs read, each ended by `end`
  std::string afterCtrlZ = "";  // the Ctrl-Z and what follows it ("" for none)
  bool firstEndCrLf = false;    // the file's first line ends with CR LF whatever `end` is
  size_t cutAfterLines = 0;     // the file as read stops after so many lines (0: whole)
};

// The lines `lines` laid out as `shape` says; `asRead` applies what only a file being read has.
std::string Laid(const std::vector<std::string>& lines, const Shape& shape, bool asRead) {
  std::vector<std::string> all = lines;
  if (asRead && shape.cutAfterLines > 0) all.resize(shape.cutAfterLines);
  std::string bytes;
  for (size_t i = 0; i < all.size(); ++i)
    bytes += all[i] + (i == 0 && asRead && shape.firstEndCrLf ? "\r\n" : shape.end);
  std::string past = shape.past;
  for (size_t at = past.find('\n'); at != std::string::npos; at = past.find('\n', at + shape.end.size())) {
    past.replace(at, 1, shape.end);
  }
  bytes += past;
  if (!shape.lastEnded) bytes.resize(bytes.size() - shape.end.size());
  return bytes + shape.afterCtrlZ;
}

std::vector<std::string> ArrayLines(const std::vector<Entry>& entries) {
  std::vector<std::string> lines;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    Entry slot{letter, " ", " ", " ", " "};
    for (const Entry& entry : entries) {
      if (entry.letter == letter) slot = entry;
    }
    lines.insert(lines.end(), {std::string(1, letter), slot.definition, slot.drive, slot.directory, slot.program});
  }
  return lines;
}

const std::string kCtrlZTail = std::string("\x1a") + "notes \xFF\xFE after the end\r\n";

// The shapes of file every change is tried on, and what a save writes in place of each.
struct ShapeCase {
  Shape read;
  Shape written;
};

std::vector<ShapeCase> ShapeCases() {
  const Shape crlf{"CR LF", "\r\n"};
  const Shape lf{"LF", "\n"};
  return {
      {crlf, crlf},
      {lf, lf},
      {{"CR LF, the last line unended", "\r\n", false}, {"", "\r\n", false}},
      {{"LF, the last line unended", "\n", false}, {"", "\n", false}},
      {{"LF with lines past the last one read", "\n", true, "# by hand\n\nmore\n"},
       {"", "\n", true, "# by hand\n\nmore\n"}},
      {{"LF with lines past the last one read, the last unended", "\n", false, "# by hand\nmore\n"},
       {"", "\n", false, "# by hand\nmore\n"}},
      {{"CR LF with text after a Ctrl-Z", "\r\n", true, "", kCtrlZTail}, {"", "\r\n", true, "", kCtrlZTail}},
      {{"LF with lines past and text after a Ctrl-Z", "\n", true, "left\n", kCtrlZTail},
       {"", "\n", true, "left\n", kCtrlZTail}},
      {{"LF but for one CR LF: not LF throughout", "\n", true, "", "", true}, crlf},
      {{"LF, ending after slot B", "\n", true, "", "", false, 10}, lf},
  };
}

// The entries of the file before, the keys of the change, and the entries after it.
struct ChangeCase {
  const char* name;
  std::function<void(FakeMachine&)> keys;
  std::vector<Entry> after;
};

class FilesAsWrittenTest : public MenuTest,
                           public ::testing::WithParamInterface<bool> {  // true: a UTF-8 file
 protected:
  std::string Zeta() const { return GetParam() ? "Z\xC3\xA9ta" : "Z\x82ta"; }
  std::vector<Entry> Before() const { return {{'A', Zeta(), "C", "\\Z", "Z"}, {'B', "Alpha", "C", "\\A", "A"}}; }

  std::vector<ChangeCase> Changes() const {
    const Entry zeta{'A', Zeta(), "C", "\\Z", "Z"};
    const Entry alpha{'B', "Alpha", "C", "\\A", "A"};
    // The new definition is typed in code page 437 and written in the file's encoding.
    const Entry tea{'C', GetParam() ? "Th\xC3\xA9" : "Th\x82", "C", "\\T", "TEA"};
    return {
        {"add",
         [](FakeMachine& m) { m.Press("F2").Type("c").Type("Th\x82\r").Type("c\\T\r").Type("TEA\r"); },
         {zeta, alpha, tea}},
        {"delete", [](FakeMachine& m) { m.Press("F3").Type("a"); }, {alpha}},
        {"modify",
         [](FakeMachine& m) { m.Press("F4").Type("b").Type("4").Type("ICE\r").Press("Esc"); },
         {zeta, {'B', "Alpha", "C", "\\A", "ICE"}}},
        {"sort",
         [](FakeMachine& m) { m.Press("F5").Type("6"); },
         {{'A', "Alpha", "C", "\\A", "A"}, {'B', Zeta(), "C", "\\Z", "Z"}}},
    };
  }
};

TEST_P(FilesAsWrittenTest, EveryChangeOfTheEntriesKeepsTheFileAsItWasWritten) {
  for (const ShapeCase& shape : ShapeCases()) {
    for (const ChangeCase& change : Changes()) {
      SCOPED_TRACE(std::string(shape.read.name) + ", " + change.name);
      FakeMachine fresh;
      UseMachine(fresh);
      WriteConfig();
      directory.Write("ARRAY.VLD", Laid(ArrayLines(Before()), shape.read, true));
      change.keys(fresh);
      fresh.Press("F10");
      const RunOutcome outcome = RunMenu();
      ASSERT_TRUE(outcome.ended.has_value()) << ScreenText();
      EXPECT_EQ(directory.Read("ARRAY.VLD"), Laid(ArrayLines(change.after), shape.written, false));
    }
  }
  UseMachine(machine);
}

// The finding as it was met: one entry added to a UTF-8 file with LF line ends changes the
// lines of that one slot and nothing else.
TEST_P(FilesAsWrittenTest, AnAddChangesTheLinesOfItsSlotAlone) {
  const std::string before = Laid(ArrayLines(Before()), {"LF", "\n"}, true);
  directory.Write("ARRAY.VLD", before);
  WriteConfig();
  machine.Press("F2").Type("d").Type("Tea\r").Type("c\\T\r").Type("TEA\r").Press("F10");
  RunMenu();
  const std::string after = directory.Read("ARRAY.VLD");
  const std::vector<std::string> was = LfLines(before), now = LfLines(after);
  ASSERT_EQ(now.size(), was.size()) << after;
  std::vector<size_t> changed;
  for (size_t i = 0; i < was.size(); ++i) {
    if (was[i] != now[i]) changed.push_back(i + 1);
  }
  EXPECT_EQ(changed, (std::vector<size_t>{17, 18, 19, 20})) << "the definition, drive, directory and program of D";
  EXPECT_EQ(after.find('\r'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Encodings, FilesAsWrittenTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Utf8" : "CodePage437");
                         });

// The setup program's save: a changed title, and a save with nothing changed, on every shape.
class ConfigAsWrittenTest : public MenuTest {};

TEST_F(ConfigAsWrittenTest, TheSetupProgramsSaveKeepsTheFileAsItWasWritten) {
  const std::vector<std::string> lines = {"E", "300", "27", "T\xC3\xA9tre", "Second", "0,"};
  std::vector<std::string> retitled = lines;
  retitled[0] = "F";
  retitled[4] = "Deux";
  for (const ShapeCase& shape : ShapeCases()) {
    SCOPED_TRACE(shape.read.name);
    if (shape.read.cutAfterLines > 0) continue;  // a file of fewer lines: below
    directory.Write("VELDORIN.VLD", Laid(lines, shape.read, true));
    MenuConfig config;
    LoadSetupConfig(config, false);
    config.language = 'E';
    SaveConfig(config, ChangedConfigFields(config, config, false, false));
    EXPECT_EQ(directory.Read("VELDORIN.VLD"), Laid(lines, shape.written, false)) << "nothing changed";

    config.language = 'F';
    MenuConfig asLoaded = config;
    config.title2 = "Deux";
    SaveConfig(config, ChangedConfigFields(config, asLoaded, false, false));
    EXPECT_EQ(directory.Read("VELDORIN.VLD"), Laid(retitled, shape.written, false));
  }
}

TEST_F(ConfigAsWrittenTest, AFileOfFewerLinesGetsAllSixInItsOwnLineEnds) {
  directory.Write("VELDORIN.VLD", "E\n113\n27\nTitle");
  MenuConfig config;
  LoadSetupConfig(config, false);
  config.title2 = "Sub";
  SaveConfig(config);
  // The printer string read past the end is empty; the file ended inside its last line.
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), "E\n113\n27\nTitle\nSub\n");
  std::remove(directory.PathOf("VELDORIN.VLD").c_str());
  SaveConfig(config);
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), "E\r\n113\r\n27\r\nTitle\r\nSub\r\n\r\n") << "a new file is CR LF";
}

}  // namespace
