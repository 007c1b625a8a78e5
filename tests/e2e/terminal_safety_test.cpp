// Control bytes in what the programs show: entry definitions, titles, a help file and the
// name of a directory, holding ESC, CSI, OSC, DCS, C1 and other control codes. Each is drawn
// as its code page 437 glyph; the emulator's title, icon name, modes and colours show that no
// sequence reached the terminal as a command, and no request made it answer.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

const std::string kPrompt = "   Your choice <A - Z> : ";

struct Slot {
  char letter;
  std::string definition;
  std::string directory = "";
};

std::string ItemFile(const std::vector<Slot>& slots) {
  std::string bytes;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string definition = " ", drive = " ", directory = " ", program = " ";
    for (const Slot& slot : slots) {
      if (slot.letter != letter) continue;
      definition = slot.definition;
      drive = "C";
      directory = slot.directory;
      program = "X";
    }
    bytes +=
        std::string(1, letter) + "\r\n" + definition + "\r\n" + drive + "\r\n" + directory + "\r\n" + program + "\r\n";
  }
  return bytes;
}

// Sequences that would set the title or icon name, switch screens or modes, reset the
// terminal, change the character set, ask it to answer or write the clipboard.
const std::vector<Slot> kHostileSlots = {
    {'A', "\x1b]2;PWN-A\x07 title"},
    {'B', "\x1b[?1049h\x1b[?5h screens"},
    {'C', "\x1b[?1000h\x1b[?25l mouse"},
    {'D',
     "\x1b"
     "c\x1b[31;44m reset"},
    {'E', "\x0e\x1b(0 charset\x0f"},
    {'F',
     "\x1b[6n\x1b[c\x9b"
     "5n ask",
     "\\\x1b]1;PWN-F\x07"},
    {'G', "\x1bP+q544e\x1b\\\x7f\x08 dcs"},
};

// The program's own sequences that share a prefix with hostile ones: the menu asks for mouse
// clicks while its main screen waits, and it sends no operating system command at all. The
// hostile slot that asks for the mouse also hides the cursor, which shows whether it went
// through.

size_t CountOf(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// `bells`: how many times the program itself rang (the launch's return prompt beeps).
void ExpectNothingWentThrough(TerminalSession& session, int bells) {
  EXPECT_EQ(session.Title(), "");
  EXPECT_EQ(session.IconName(), "");
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_FALSE(session.ReverseScreen());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Bells(), bells) << "a BEL byte rang the bell";
  const std::string& bytes = session.Received();
  EXPECT_EQ(CountOf(bytes, "\a"), static_cast<size_t>(bells));
  EXPECT_EQ(CountOf(bytes, "\x1b]"), 0u) << "an operating system command was sent";
  for (const std::string_view sequence :
       {"\x1b"
        "c",
        "\x1b[6n", "\x1b[c", "\x1bP", "\x0e", "\x1b(0", "\x1b[?5h", "\x1b[?25l", "\x9b"}) {
    EXPECT_EQ(bytes.find(sequence), std::string::npos) << "sent to the terminal: " << testing::PrintToString(sequence);
  }
}

class TerminalSafety : public ::testing::Test {
 protected:
  TempDir directory;
};

TEST_F(TerminalSafety, DefinitionsTitlesAndAHelpFileAreDrawnAsGlyphs) {
  directory.Write("VELDORIN.VLD", ConfigFile({"E", "113", "27", "\x1b]0;PWN-TITLE\x07 first\x1b[2J",
                                              "\x1b]1;PWN-ICON\x07\x1b[?1049h second", "0,"}));
  directory.Write("ARRAY.VLD", ItemFile(kHostileSlots));
  directory.Write("HELP.VLD",
                  "\x1b]52;c;cHduZWQ=\x07 clipboard\r\n\x1b[H\x1b[2J\x1b[5;5H cleared\r\n"
                  "\x1bP$q\"p\x1b\\ status\r\n\x1b[8m\x1b[?1049h hidden\r\n");
  TerminalSession session(ProgramOptions(directory, kVeldorin));
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(session.WaitForTextAt(21, 3, kPrompt) && session.WaitForQuiet()) << session.ScreenText();

  // Each control byte stands as its glyph, in place, among the text around it.
  for (const std::string_view shown :
       {"←]0;PWN-TITLE• first←[2J", "←]1;PWN-ICON•←[?1049h second", "←]2;PWN-A• title", "←[?1049h←[?5h screens",
        "←[?1000h←[?25l mouse", "←c←[31;44m reset", "♫←(0 charset☼", "←[6n←[c¢5n ask", "←P+q544e←\\⌂◘ dcs"}) {
    EXPECT_TRUE(session.Find(shown).has_value()) << shown << "\n" << session.ScreenText();
  }
  // The colours after the sequences are the menu's own.
  const std::optional<Position> reset = session.Find("←c←[31;44m reset");
  ASSERT_TRUE(reset.has_value());
  const Cell after = session.CellAt(reset->row, reset->column + 16);
  EXPECT_EQ(after.foreground, session.CellAt(reset->row, 2).foreground);
  EXPECT_EQ(after.background, session.CellAt(reset->row, 2).background);
  EXPECT_FALSE(after.reverse);

  session.PressFunction(1);
  ASSERT_TRUE(session.WaitForText("←]52;c;cHduZWQ=• clipboard") && session.WaitForQuiet()) << session.ScreenText();
  for (const std::string_view shown : {"←[H←[2J←[5;5H cleared", "←P$q\"p←\\ status", "←[8m←[?1049h hidden"}) {
    EXPECT_TRUE(session.Find(shown).has_value()) << shown << "\n" << session.ScreenText();
  }
  EXPECT_FALSE(session.CellAt(session.Find("hidden")->row, session.Find("hidden")->column).text.empty());
  session.Send("x");
  ASSERT_TRUE(session.WaitForQuiet());
  ExpectNothingWentThrough(session, 0);

  // Entry F's directory holds an OSC: the launch reports it as a path not found.
  session.Send("f");
  EXPECT_TRUE(session.WaitForText("←]1;PWN-F•")) << session.ScreenText();
  session.Send("x");
  ASSERT_TRUE(session.WaitForTextAt(21, 3, kPrompt) && session.WaitForQuiet()) << session.ScreenText();

  ExpectNothingWentThrough(session, 1);
  session.PressFunction(10);
  const std::optional<ExitStatus> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);
  ExpectNothingWentThrough(session, 1);
}

TEST_F(TerminalSafety, ADirectoryNameInTheRunTimeErrorReportIsDrawnAsGlyphs) {
  // ARRAY.VLD is a directory here, so saving an entry fails and the report names the
  // current directory, whose name holds an OSC and a screen switch.
  const std::string hostile = "work\x1b]2;PWN-DIR\x07\x1b[?1049h\x1b[6n";
  std::filesystem::create_directories(directory.PathOf(hostile + "/ARRAY.VLD"));
  directory.Write(hostile + "/VELDORIN.VLD", DefaultConfigFile());
  SessionOptions options = ProgramOptions(directory, kVeldorin);
  options.workingDirectory = directory.PathOf(hostile);
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(session.WaitForTextAt(21, 3, kPrompt) && session.WaitForQuiet()) << session.ScreenText();

  session.PressFunction(2);
  ASSERT_TRUE(session.WaitForText("ITEM") && session.WaitForQuiet()) << session.ScreenText();
  for (const std::string_view keys : {"a", "Name\r", "c", "\r", "P\r"}) {
    session.Send(keys);
    ASSERT_TRUE(session.WaitForQuiet());
  }
  const std::optional<ExitStatus> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value()) << session.ScreenText();
  EXPECT_EQ(status->code, 5);
  // The report may wrap on the screen: look for it in what was sent.
  EXPECT_NE(session.Received().find("work←]2;PWN-DIR•←[?1049h←[6n, which is a directory: not saved."),
            std::string::npos)
      << session.ScreenText();
  const std::optional<Position> report = session.Find("Runtime error 5 at ARRAY.VLD in ");
  ASSERT_TRUE(report.has_value()) << session.ScreenText();
  // Below the screen that stood, from column 1, not inside the add form's box.
  EXPECT_EQ(report->column, 1) << session.ScreenText();
  EXPECT_EQ(session.FindInRow(report->row - 1, "╚"), 1) << session.ScreenText();
  ExpectNothingWentThrough(session, 0);
}

}  // namespace
}  // namespace e2e
