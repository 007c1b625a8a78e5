// The harness itself, against small shell commands: what it shows of the screen, what it
// types, and how it reports the end of a program.
#include "tests/e2e/terminal_session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "tests/support/temp_dir.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Runs short /bin/sh scripts in real sessions and compares the emulated screen, the bytes typed
// and the exit status with known values. The scripts print escape sequences with printf; many then
// sleep, so that the shell stays alive during the checks until the session's destructor kills it.
// Tests first wait for text or for the exit, because the screen advances only while the session
// reads. The key tests share one parameterised body, fed from a table of KeyCase entries.
SessionOptions Shell(const std::string& script) {
  SessionOptions options;
  options.argv = {"/bin/sh", "-c", script};
  return options;
}

TEST(TerminalSession, ShowsTextWhereTheProgramPutsItAndTheCursorAfterIt) {
  TerminalSession session(Shell("printf '\\033[3;5Habc\\033[10;1Hr\\303\\251sum\\342\\225\\220'; sleep 5"));
  ASSERT_TRUE(session.Started()) << session.StartError();
  // Row 10 is printed last, so once it shows, row 3 has been interpreted too. The octal escapes in
  // the script are the UTF-8 bytes of é and ═.
  ASSERT_TRUE(session.WaitForTextAt(10, 1, "résum═")) << session.ScreenText();
  EXPECT_TRUE(session.WaitForTextAt(3, 5, "abc"));
  EXPECT_EQ(session.FindInRow(3, "abc"), 5);
  // Columns count characters: é and ═ are one cell each.
  EXPECT_EQ(session.FindInRow(10, "═"), 6);
  EXPECT_EQ(session.Text(10, 1, 6), "résum═");
  // Six cells were written from column 1, which leaves the cursor in column 7.
  EXPECT_EQ(session.Cursor(), (Position{10, 7}));
  // RowText returns bytes; this row holds only ASCII and blanks, so its 80 columns give 80 bytes.
  EXPECT_EQ(session.RowText(3).size(), 80u);
  EXPECT_EQ(session.Find("abc"), (Position{3, 5}));
  EXPECT_FALSE(session.Find("absent").has_value());
}

TEST(TerminalSession, ReportsColoursAsPaletteIndicesAndTheAttributes) {
  TerminalSession session(
      Shell("printf '\\033[34;47mX\\033[0;1;5;7mY\\033[0;38;5;15;48;5;1mZ\\033[0;97;100mW\\033[0mV'; "
            "sleep 5"));
  ASSERT_TRUE(session.WaitForText("XYZWV")) << session.ScreenText();
  Cell x = session.CellAt(1, 1);
  // SGR 34 is foreground 4 and SGR 47 is background 7: the last digit is the palette index.
  EXPECT_EQ(x.foreground, (Colour{ColourKind::Indexed, 4}));
  EXPECT_EQ(x.background, (Colour{ColourKind::Indexed, 7}));
  EXPECT_FALSE(x.bold || x.blink || x.reverse);
  Cell y = session.CellAt(1, 2);
  EXPECT_TRUE(y.bold);
  EXPECT_TRUE(y.blink);
  // Reverse is reported as an attribute; the colours of the cell are not swapped, and after the
  // leading 0 the foreground is the default again.
  EXPECT_TRUE(y.reverse);
  EXPECT_EQ(y.foreground.kind, ColourKind::Default);
  Cell z = session.CellAt(1, 3);
  EXPECT_EQ(z.foreground, (Colour{ColourKind::Indexed, 15}));
  EXPECT_EQ(z.background, (Colour{ColourKind::Indexed, 1}));
  Cell w = session.CellAt(1, 4);
  // The bright codes start at index 8, so 97 becomes 8 + 7 = 15 and 100 becomes 8 + 0 = 8.
  EXPECT_EQ(w.foreground, (Colour{ColourKind::Indexed, 15}));
  EXPECT_EQ(w.background, (Colour{ColourKind::Indexed, 8}));
  Cell v = session.CellAt(1, 5);
  EXPECT_EQ(v.foreground.kind, ColourKind::Default);
  EXPECT_EQ(v.background.kind, ColourKind::Default);
  EXPECT_EQ(v.text, "V");
}

TEST(TerminalSession, FollowsTheTitleTheAlternateScreenAndTheCursorVisibility) {
  TerminalSession session(
      Shell("printf '\\033]2;Some title\\007\\033[?1049h\\033[?25lin'; sleep 1; "
            "printf '\\033[?1049l\\033[?25hout'; sleep 5"));
  // "in" is the last thing the first printf writes, so the title and both mode changes have been
  // handled when it appears. The one-second sleep leaves time to check them before the second
  // printf undoes them.
  ASSERT_TRUE(session.WaitForText("in")) << session.ScreenText();
  EXPECT_EQ(session.Title(), "Some title");
  EXPECT_TRUE(session.AlternateScreen());
  EXPECT_FALSE(session.CursorVisible());
  ASSERT_TRUE(session.WaitForText("out")) << session.ScreenText();
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_FALSE(session.Find("in").has_value()) << "the main screen came back";
}

TEST(TerminalSession, StartsInTheGivenDirectoryWithTheGivenEnvironment) {
  TempDir directory;
  // Set in the test process itself, so the child would inherit it if unsetEnvironment had no
  // effect. The script's ${NAME-word} form prints the word only when the variable is absent.
  setenv("VLD_E2E_GONE", "still here", 1);
  SessionOptions options =
      Shell("echo \"[$(pwd)]\"; echo \"[$TERM|$VLD_E2E_PROBE|${VLD_E2E_GONE-unset}|${COLUMNS-none}]\"; exit 7");
  options.workingDirectory = directory.Path();
  options.setEnvironment["VLD_E2E_PROBE"] = "yes";
  options.unsetEnvironment.push_back("VLD_E2E_GONE");
  TerminalSession session(options);
  std::optional<ExitStatus> status = session.WaitForExit();
  // Cleared before the first ASSERT, which returns from the test on failure and would leave the
  // variable set for later tests.
  unsetenv("VLD_E2E_GONE");
  ASSERT_TRUE(status.has_value()) << session.ScreenText();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 7);
  EXPECT_TRUE(session.Find("[" + directory.Path() + "]")) << session.ScreenText();
  EXPECT_TRUE(session.Find("[xterm-256color|yes|unset|none]")) << session.ScreenText();
}

TEST(TerminalSession, TellsAnEndBySignalAndAProgramThatCannotStart) {
  // $$ is the shell's own pid, so the program itself dies by SIGTERM, which is signal 15.
  TerminalSession killed(Shell("kill -TERM $$"));
  std::optional<ExitStatus> status = killed.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->signal, 15);

  SessionOptions missing;
  missing.argv = {"/nonexistent/program"};
  // The fork succeeds here and only execve fails, so the failure shows as the child's exit code
  // 127 and not in StartError().
  TerminalSession nothing(missing);
  status = nothing.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 127);
}

TEST(TerminalSession, WaitsGiveUpInsteadOfHanging) {
  TerminalSession session(Shell("printf ready; sleep 30"));
  ASSERT_TRUE(session.WaitForText("ready"));
  EXPECT_FALSE(session.WaitForText("never shown", 300ms));
  // The script sleeps for 30 s, far beyond the 300 ms allowed, so nullopt can only mean that the
  // wait ran out.
  EXPECT_FALSE(session.WaitForExit(300ms).has_value());
  EXPECT_TRUE(session.Running());
  EXPECT_TRUE(session.WaitForQuiet(100ms, 2s));
}

TEST(TerminalSession, KeepsEveryByteReceived) {
  // There is no sleep here: the shell ends at once, which checks that WaitForExit still collects
  // the output of a program that is gone.
  TerminalSession session(Shell("printf 'one\\033[1mtwo'"));
  ASSERT_TRUE(session.WaitForExit().has_value());
  EXPECT_NE(session.Received().find("one\x1b[1mtwo"), std::string::npos);
  EXPECT_EQ(session.BytesReceived(), session.Received().size());
  // "one" and "two" are 3 bytes each and the escape sequence is 4, which makes 10.
  EXPECT_GE(session.BytesReceived(), 10u);
}

// What the program reads for each way of typing, shown by od in raw mode.
struct KeyCase {
  const char* name;
  // The typing action, run only once the script has shown that the terminal is ready.
  std::function<void(TerminalSession&)> type;
  const char* bytes;  // as od -An -tx1 shows them
  // Makes the script switch on application cursor mode first, which changes the bytes of the
  // cursor keys.
  bool applicationCursor = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }

class KeyBytes : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyBytes, ReachTheProgramAsAnXtermSendsThem) {
  const KeyCase& key = GetParam();
  std::string expected = key.bytes;
  // Each byte takes two digits and a separator, except that the last has no separator: "1b 5b 41"
  // has 8 characters, and (8 + 1) / 3 = 3.
  int count = static_cast<int>((expected.size() + 1) / 3);
  // Raw mode hands over bytes without waiting for Enter, and -echo keeps them off the screen,
  // where they could disturb the comparison. The -N count makes od print as soon as the key is
  // complete instead of waiting for more input.
  std::string script = std::string("stty raw -echo; ") + (key.applicationCursor ? "printf '\\033[?1h'; " : "") +
                       "printf go; od -An -tx1 -N" + std::to_string(count) + "; sleep 5";
  TerminalSession session(Shell(script));
  // "go" comes after stty: the terminal is raw by then, and keeps the key for od.
  ASSERT_TRUE(session.WaitForText("go")) << session.ScreenText();
  key.type(session);
  // od puts a blank before each byte, hence the leading one in the search.
  EXPECT_TRUE(session.WaitForText(" " + expected)) << key.name << "\n" << session.ScreenText();
}

// Ctrl-C arrives as byte 03 because raw mode stops the terminal from turning it into SIGINT. The
// two Up entries differ only in cursor mode: ESC [ A normally, ESC O A in application mode.
INSTANTIATE_TEST_SUITE_P(
    TerminalSession, KeyBytes,
    ::testing::Values(KeyCase{"F1", [](TerminalSession& s) { s.PressFunction(1); }, "1b 4f 50"},
                      KeyCase{"F4", [](TerminalSession& s) { s.PressFunction(4); }, "1b 4f 53"},
                      KeyCase{"F5", [](TerminalSession& s) { s.PressFunction(5); }, "1b 5b 31 35 7e"},
                      KeyCase{"F10", [](TerminalSession& s) { s.PressFunction(10); }, "1b 5b 32 31 7e"},
                      KeyCase{"F12", [](TerminalSession& s) { s.PressFunction(12); }, "1b 5b 32 34 7e"},
                      KeyCase{"Esc", [](TerminalSession& s) { s.Press(Key::Escape); }, "1b"},
                      KeyCase{"Enter", [](TerminalSession& s) { s.Press(Key::Enter); }, "0d"},
                      KeyCase{"Backspace", [](TerminalSession& s) { s.Press(Key::Backspace); }, "7f"},
                      KeyCase{"Up", [](TerminalSession& s) { s.Press(Key::Up); }, "1b 5b 41"},
                      KeyCase{"Up, application mode", [](TerminalSession& s) { s.Press(Key::Up); }, "1b 4f 41", true},
                      KeyCase{"Delete", [](TerminalSession& s) { s.Press(Key::Delete); }, "1b 5b 33 7e"},
                      KeyCase{"PageDown", [](TerminalSession& s) { s.Press(Key::PageDown); }, "1b 5b 36 7e"},
                      KeyCase{"Ctrl-C", [](TerminalSession& s) { s.PressCtrl('c'); }, "03"},
                      KeyCase{"Alt-N", [](TerminalSession& s) { s.PressAlt('n'); }, "1b 6e"},
                      KeyCase{"text", [](TerminalSession& s) { s.Send("aé"); }, "61 c3 a9"}),
    [](const ::testing::TestParamInfo<KeyCase>& param) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in these names, and they must be
      // unique: "Up, application mode" becomes "Up__application_mode", distinct from "Up".
      for (char c : std::string(param.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace e2e
