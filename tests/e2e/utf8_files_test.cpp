// Files written in UTF-8 by a Linux editor, through a real terminal: the title, the entries and
// the help window show their characters (a character code page 437 lacks as '?'), an entry
// added through the terminal keeps ARRAY.VLD in UTF-8 with every other line as it was, and
// --check takes such files as sound.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

// Runs the program in a terminal session over a directory whose files are in UTF-8, then compares
// both the screen and the bytes left on disk. SetUp() lays down the title, entry and help files,
// and Start() opens a session on them, either for the menu or with arguments such as --check. The
// tests that type wait for each prompt before sending the next field, and wait for the main screen
// before starting another add. Expected file contents are built from the bytes read before the
// session, so a change to an untouched line fails too. Of the three files, only ARRAY.VLD begins
// with this byte order mark.
const std::string kMark = "\xEF\xBB\xBF";

class Utf8Files : public ::testing::Test {
 protected:
  // A literal is split wherever a hex digit follows an escape: in "\x89" "diteur" the d would
  // otherwise be read as part of the escape. Each file holds one character that code page 437
  // lacks, among others that it has.
  void SetUp() override {
    // LF line ends, as a Linux editor writes them.
    directory.Write("VELDORIN.VLD",
                    "E\n113\n27\nCaf\xC3\xA9 Ma\xC3\xB1"
                    "ana\nMenu du jour \xE2\x98\x95\n0,\n");
    // The entries' programs are there, so that --check has nothing else to say.
    std::string here = directory.Path();
    // Entries hold DOS paths, so a host path such as /tmp/x is stored as \tmp\x beside the drive
    // letter C.
    for (char& c : here) c = c == '/' ? '\\' : c;
    directory.Write("EDIT.sh", "exit 0\n");
    directory.Write("B.sh", "exit 0\n");
    directory.Write("ARRAY.VLD", kMark + ArrayFile({{'A',
                                                     "\xC3\x89"
                                                     "diteur \xE2\x98\x83",
                                                     'C', here, "EDIT"},
                                                    {'B',
                                                     "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                                                     "e",
                                                     'C', here, "B"}}));
    directory.Write("HELP.VLD",
                    "\xC3\x89l\xC3\xA8ve, gar\xC3\xA7on \xC2\xBD \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 "
                    "\xE2\x82\xAC\n");
  }

  // EXPECT_TRUE is used because the ASSERT_ macros cannot leave a function that returns a value; a
  // session that failed to start is still returned.
  std::unique_ptr<TerminalSession> Start(std::vector<std::string> arguments = {}) {
    auto session = std::make_unique<TerminalSession>(ProgramOptions(directory, kVeldorin, std::move(arguments)));
    EXPECT_TRUE(session->Started()) << session->StartError();
    return session;
  }

  // GoogleTest builds a new fixture for each test, so what one test adds to ARRAY.VLD does not
  // reach the next.
  TempDir directory;
};

TEST_F(Utf8Files, TitleEntriesAndHelpShowTheirCharactersAndAnAddKeepsTheFileInUtf8) {
  const std::string before = directory.Read("ARRAY.VLD");
  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  EXPECT_GT(session->FindInRow(3, " Café Mañana "), 0) << session->ScreenText();
  EXPECT_GT(session->FindInRow(4, "Menu du jour ?"), 0) << session->ScreenText();
  // Widths count screen columns, not bytes: the definition of A is 12 bytes in UTF-8 but 9
  // characters, and the tenth column is the blank after it.
  EXPECT_EQ(session->Text(7, 10, 10), "Éditeur ? ");
  EXPECT_EQ(session->Text(8, 10, 13), "Crème brûlée ");

  session->PressFunction(1);
  ASSERT_TRUE(session->WaitForTextAt(9, 12, "Élève, garçon ½ ╔═╗ ? ")) << session->ScreenText();
  session->Send(" ");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();

  session->PressFunction(2);
  ASSERT_TRUE(session->WaitForTextAt(18, 12, " ITEM       : ")) << session->ScreenText();
  session->Send("c");
  ASSERT_TRUE(session->WaitForTextAt(19, 12, " DEFINITION : ")) << session->ScreenText();
  // The definition, directory and program are ended by Enter; the item and drive letters are taken
  // at once, without it.
  session->Send("Thé vert\r");
  ASSERT_TRUE(session->WaitForTextAt(20, 12, " DRIVE      : ")) << session->ScreenText();
  session->Send("c");
  ASSERT_TRUE(session->WaitForTextAt(21, 12, " DIRECTORY  : ")) << session->ScreenText();
  session->Send("\\\r");
  ASSERT_TRUE(session->WaitForTextAt(22, 12, " PROGRAM    : ")) << session->ScreenText();
  session->Send("TEA\r");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  EXPECT_TRUE(session->WaitForTextAt(9, 10, "Thé vert ")) << session->ScreenText();

  std::string expected = before;
  // An unused entry is its letter followed by four lines of a single blank. If the file held no
  // such block for C, find() would give npos and replace() would throw.
  const std::string blankC = "C\r\n \r\n \r\n \r\n \r\n";
  expected.replace(expected.find(blankC), blankC.size(), "C\r\nTh\xC3\xA9 vert\r\nC\r\n\\\r\nTEA\r\n");
  // The program writes the file in its own process, so the test polls until the whole content
  // matches instead of reading it once.
  EXPECT_TRUE(session->WaitFor([&] { return directory.Read("ARRAY.VLD") == expected; })) << directory.Read("ARRAY.VLD");
  session->PressFunction(10);
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);
}

// F2 at `letter` with `definition` typed as the terminal sends it, the drive C, the root and TEA.
void AddThroughTheTerminal(TerminalSession& session, char letter, const std::string& definition) {
  session.PressFunction(2);
  // A failed ASSERT_ here leaves only this helper; the calling test goes on to its own checks.
  ASSERT_TRUE(session.WaitForTextAt(18, 12, " ITEM       : ")) << session.ScreenText();
  session.Send(std::string(1, letter));
  ASSERT_TRUE(session.WaitForTextAt(19, 12, " DEFINITION : ")) << session.ScreenText();
  session.Send(definition + "\r");
  ASSERT_TRUE(session.WaitForTextAt(20, 12, " DRIVE      : ")) << session.ScreenText();
  session.Send("c");
  ASSERT_TRUE(session.WaitForTextAt(21, 12, " DIRECTORY  : ")) << session.ScreenText();
  session.Send("\\\r");
  ASSERT_TRUE(session.WaitForTextAt(22, 12, " PROGRAM    : ")) << session.ScreenText();
  session.Send("TEA\r");
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
}

// Characters typed that code page 437 lacks reach a UTF-8 ARRAY.VLD as typed, shown as '?'; a
// code page 437 ARRAY.VLD refuses them with the bell and takes the rest.
TEST_F(Utf8Files, TypedCharactersBeyondCodePage437AreKeptInUtf8AndRefusedAloudInCodePage437) {
  const std::string cost =
                        "Cost \xE2\x82\xAC"
                        "5 \xC2\xBD",
                    price =
                        "Price \xE2\x82\xAC"
                        "5 \xE2\x9C\x93 ok";
  const std::string before = directory.Read("ARRAY.VLD");
  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  AddThroughTheTerminal(*session, 'c', cost);
  AddThroughTheTerminal(*session, 'd', price);
  // A and B fill rows 7 and 8, so the new C and D appear on rows 9 and 10. The half sign is in
  // code page 437 and shows as itself; the euro sign is not.
  EXPECT_TRUE(session->WaitForTextAt(9, 10, "Cost ?5 ½ ")) << session->ScreenText();
  EXPECT_TRUE(session->WaitForTextAt(10, 10, "Price ?5 ? ok ")) << session->ScreenText();
  std::string expected = before;
  // The letters were typed in lower case, but the file holds them in upper case.
  for (const auto& [letter, definition] : {std::pair{'C', cost}, std::pair{'D', price}}) {
    const std::string blank = std::string(1, letter) + "\r\n \r\n \r\n \r\n \r\n";
    expected.replace(expected.find(blank), blank.size(),
                     std::string(1, letter) + "\r\n" + definition + "\r\nC\r\n\\\r\nTEA\r\n");
  }
  EXPECT_TRUE(session->WaitFor([&] { return directory.Read("ARRAY.VLD") == expected; })) << directory.Read("ARRAY.VLD");
  session->PressFunction(10);
  ASSERT_TRUE(session->WaitForExit().has_value());

  // The first session has ended before the file is replaced. There is no mark now, and a lone 0x82
  // is not valid UTF-8; in code page 437 it is é.
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Caf\x82", 'C', "\\", "EDIT"}}));
  auto cp437 = Start();
  ASSERT_TRUE(WaitForMainScreen(*cp437)) << cp437->ScreenText();
  // Bells are counted from here, so that any rung earlier do not matter.
  const int bellsBefore = cp437->Bells();
  AddThroughTheTerminal(*cp437, 'c', price);
  // The euro sign and the check mark are dropped, while the blanks on both sides of the check mark
  // stay, which leaves two in a row.
  EXPECT_TRUE(cp437->WaitForTextAt(9, 10, "Price 5  ok ")) << cp437->ScreenText();
  EXPECT_EQ(cp437->Bells(), bellsBefore + 2) << "one for each character refused";
  EXPECT_TRUE(cp437->WaitFor([&] {
    return directory.Read("ARRAY.VLD") ==
           ArrayFile({{'A', "Caf\x82", 'C', "\\", "EDIT"}, {'C', "Price 5  ok", 'C', "\\", "TEA"}});
  })) << directory.Read("ARRAY.VLD");
  cp437->PressFunction(10);
  ASSERT_TRUE(cp437->WaitForExit().has_value());
}

TEST_F(Utf8Files, TheCheckTakesThemAsSoundAndNotesWhatCannotBeShown) {
  auto session = Start({"--check"});
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << session->ScreenText();
  // Characters that cannot be shown give notes only; the exit code stays 0.
  EXPECT_EQ(status->code, 0) << session->Received();
  const std::string output = session->Received();
  EXPECT_NE(output.find("VELDORIN.VLD:5: note: the line holds '\xE2\x98\x95' (U+2615)"), std::string::npos) << output;
  EXPECT_NE(output.find("ARRAY.VLD:2: note: the line holds '\xE2\x98\x83' (U+2603)"), std::string::npos) << output;
  EXPECT_NE(output.find("all is well"), std::string::npos) << output;
}

}  // namespace
}  // namespace e2e
