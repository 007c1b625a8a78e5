// A terminal type the host's terminfo lacks (a new terminal's, sent over ssh) keeps nobody from
// the menu or the setup program: a type of a known family is drawn as the family's entry, any
// other as a plain ANSI terminal; one line on standard error says so first, and the programs
// the menu starts get the type that stands in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

struct Fallback {
  const char* term;
  const char* standsIn;  // what the programs started get as TERM
  const char* drawnAs;   // the end of the note
};

void PrintTo(const Fallback& fallback, std::ostream* out) { *out << fallback.term; }

class TerminalFallback : public ::testing::TestWithParam<Fallback> {
 protected:
  void SetUp() override {
    const std::string command = std::string("infocmp '") + GetParam().term + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) GTEST_SKIP() << "this host's terminfo knows " << GetParam().term;
  }
  TempDir directory;
};

// The note, then the main screen; an entry that shows its TERM shows the one that stands in.
TEST_P(TerminalFallback, TheMenuIsDrawnAndItsProgramsGetTheTypeThatStandsIn) {
  directory.Write("VELDORIN.VLD", DefaultConfigFile());
  directory.Write("showterm.sh", "echo \"TERM is $TERM\"\n");
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Show TERM", 'C', directory.Path(), "showterm"}}));
  SessionOptions options = ProgramOptions(directory, kVeldorin);
  options.term = GetParam().term;
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
  const std::string note = std::string("veldorin: the terminal type '") + GetParam().term + "' is not known here; " +
                           GetParam().drawnAs + "\r\n";
  EXPECT_TRUE(session.Received().starts_with(note)) << session.Received().substr(0, 200);
  EXPECT_EQ(session.Received().find(note, 1), std::string::npos) << "once";
  EXPECT_EQ(session.Text(3, 36, 9), "MAIN MENU") << session.ScreenText();

  session.Send("a");
  ASSERT_TRUE(session.WaitForText("Press any key to return to VELDORIN...")) << session.ScreenText();
  EXPECT_TRUE(session.Find(std::string("TERM is ") + GetParam().standsIn).has_value()) << session.ScreenText();
  session.Send(" ");
  ASSERT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
  session.PressFunction(10);
  const std::optional<ExitStatus> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);
}

TEST_P(TerminalFallback, TheSetupProgramIsDrawnToo) {
  SessionOptions options = ProgramOptions(directory, kSetupvld, {"e"});
  options.term = GetParam().term;
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(session.WaitForText("ESC")) << session.ScreenText();
  EXPECT_TRUE(session.Received().starts_with(std::string("setupvld: the terminal type '") + GetParam().term + "'"))
      << session.Received().substr(0, 200);
  session.Send("\x1b");
  ASSERT_TRUE(session.WaitForExit().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    UnknownTypes, TerminalFallback,
    ::testing::Values(Fallback{"xterm-kitty", "xterm-256color", "it is drawn as xterm-256color"},
                      Fallback{"foot-vld-unknown", "xterm-256color", "it is drawn as xterm-256color"},
                      Fallback{"rxvt-vld-unknown", "rxvt", "it is drawn as rxvt"},
                      Fallback{"screen.vld-unknown", "screen", "it is drawn as screen"},
                      Fallback{"tmux-vld-unknown", "screen", "it is drawn as screen"},
                      Fallback{"vld-no-such-terminal", "ansi", "it is drawn as a plain ANSI terminal"}),
    [](const ::testing::TestParamInfo<Fallback>& param) {
      std::string name = param.param.term;
      for (char& c : name) {
        if (c == '-' || c == '.') c = '_';
      }
      return name;
    });

}  // namespace
}  // namespace e2e
