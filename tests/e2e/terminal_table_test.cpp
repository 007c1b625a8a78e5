// The terminals people have: sizes, terminal types and locales. Each row of the table starts
// the menu and the setup program and checks that their screens show all their texts where the
// size allows, in the colours the terminal can show, and that not one byte outside the
// locale's charset and no terminfo padding marker reached the terminal.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/program_session.h"
#include "tests/e2e/terminal_bytes.h"

namespace e2e {
namespace {

// Runs two parameterised tests over kTerminals: one walks the menu through its dialogues and out
// with F10, the other opens the setup program's first screen. Start turns a table row into session
// options, Shows waits for texts on the emulated screen, and the raw bytes received are checked
// last, so that the check covers all that the test provoked. Rows smaller than 24 by 80 take a
// path of their own, where the menu's notice is expected instead. A row's locale sets both the
// program's environment and the charset its output is held to, so the two mappings must stay in
// step.
enum class Locale { Utf8, C, Latin1 };
// How the terminal type shows the bright white key names.
enum class KeyLook { Fixed256, EightBold, Monochrome };

// Rows come before columns here, while PrintTo and CaseName put columns first: {25, 80, ...} is
// reported as 80x25.
struct TerminalCase {
  int rows;
  int columns;
  const char* term;
  Locale locale;
  KeyLook keys;
};

// Covers each size, terminal type and locale, and the pairs where they meet in a way that
// matters (the Linux console without UTF-8, line drawing on vt100 and vt220 in 8-bit locales).
const std::vector<TerminalCase> kTerminals = {
    {25, 80, "xterm-256color", Locale::Utf8, KeyLook::Fixed256},
    {24, 80, "xterm-256color", Locale::Utf8, KeyLook::Fixed256},
    {43, 132, "xterm-256color", Locale::C, KeyLook::Fixed256},
    {24, 80, "xterm", Locale::Latin1, KeyLook::EightBold},
    {25, 80, "xterm", Locale::C, KeyLook::EightBold},
    {25, 80, "linux", Locale::Utf8, KeyLook::EightBold},
    {24, 80, "linux", Locale::C, KeyLook::EightBold},
    {43, 132, "linux", Locale::Latin1, KeyLook::EightBold},
    {25, 80, "screen", Locale::Latin1, KeyLook::EightBold},
    {24, 80, "screen", Locale::Utf8, KeyLook::EightBold},
    {43, 132, "tmux-256color", Locale::Utf8, KeyLook::Fixed256},
    {25, 80, "tmux-256color", Locale::C, KeyLook::Fixed256},
    {25, 80, "vt100", Locale::C, KeyLook::Monochrome},
    {24, 80, "vt100", Locale::Latin1, KeyLook::Monochrome},
    {43, 132, "vt220", Locale::C, KeyLook::Monochrome},
    {25, 80, "vt220", Locale::Utf8, KeyLook::Monochrome},
    {20, 60, "xterm-256color", Locale::Utf8, KeyLook::Fixed256},
    {20, 60, "vt100", Locale::C, KeyLook::Monochrome},
    {20, 60, "linux", Locale::Latin1, KeyLook::EightBold},
};

// googletest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in TerminalCase's namespace.
void PrintTo(const TerminalCase& terminal, std::ostream* out) {
  *out << terminal.columns << "x" << terminal.rows << " " << terminal.term;
}

const char* LocaleName(Locale locale) {
  switch (locale) {
    case Locale::Utf8: return "utf8";
    case Locale::C: return "C";
    case Locale::Latin1: return "latin1";
  }
  // Reached only by a value that is no enumerator; without a default label the compiler can still
  // warn when a new one is not handled.
  return "";
}

// googletest wants unique names of letters, digits and underscores, hence the replaced dashes:
// {25, 80, "xterm-256color", Utf8} gives 80x25_xterm_256color_utf8. Two rows that differ only in
// their keys would collide.
std::string CaseName(const ::testing::TestParamInfo<TerminalCase>& info) {
  std::string name = std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows) + "_" +
                     info.param.term + "_" + LocaleName(info.param.locale);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

class TerminalTable : public ::testing::TestWithParam<TerminalCase> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so Start can rely on the locale's name.
    if (GetParam().locale == Locale::Latin1 && Latin1LocaleForTests().name.empty()) {
      GTEST_SKIP() << "no ISO-8859-1 locale and none could be made (Debian package locales)";
    }
    // Must be there before a test body starts a program; each test has a new fixture object and so
    // its own directory.
    directory.Write("VELDORIN.VLD", DefaultConfigFile());
  }

  // A failed start is only recorded, since ASSERT cannot be used in a function that returns a
  // value; the session is returned all the same and the caller's own waits then fail.
  std::unique_ptr<TerminalSession> Start(const char* program, std::vector<std::string> arguments = {}) {
    const TerminalCase& terminal = GetParam();
    SessionOptions options = ProgramOptions(directory, program, std::move(arguments));
    options.rows = terminal.rows;
    options.columns = terminal.columns;
    options.term = terminal.term;
    switch (terminal.locale) {
      case Locale::Utf8: options.locale = "C.UTF-8"; break;
      case Locale::C: options.locale = "C"; break;
      case Locale::Latin1:
        options.locale = Latin1LocaleForTests().name;
        // LOCPATH tells glibc which directory to search for the locale; it is set only when there
        // is such a directory.
        if (!Latin1LocaleForTests().path.empty()) options.setEnvironment["LOCPATH"] = Latin1LocaleForTests().path;
        break;
    }
    auto session = std::make_unique<TerminalSession>(options);
    EXPECT_TRUE(session->Started()) << session->StartError();
    return session;
  }

  bool FitsTheScreen() const { return GetParam().rows >= 24 && GetParam().columns >= 80; }

  // Looks at the received stream and not at the screen, where a stray byte might leave no trace.
  // In terminfo strings "$<" opens a delay such as $<5>, which tputs consumes; seeing one here
  // means a string was sent without that step.
  void ExpectOnlyTheCharsetsBytes(const TerminalSession& session) {
    const Charset charset = GetParam().locale == Locale::Utf8 ? Charset::Utf8
                            : GetParam().locale == Locale::C  ? Charset::Ascii
                                                              : Charset::Latin1;
    EXPECT_EQ(FirstByteOutsideCharset(session.Received(), charset), "");
    EXPECT_EQ(session.Received().find("$<"), std::string::npos) << "a padding marker reached the terminal";
  }

  // Every text, wherever the terminal shows the screen.
  static bool Shows(TerminalSession& session, const std::vector<std::string>& texts) {
    // All the texts must be found in the same look at the screen, not one after another. The wait
    // for quiet then lets the rest of the drawing arrive before cells are examined or the next key
    // is sent.
    return session.WaitFor([&] {
      for (const std::string& text : texts) {
        if (!session.Find(text)) return false;
      }
      return true;
    }) && session.WaitForQuiet();
  }

  // Judges the look by one cell, the F of "F1-Help". The ASSERT leaves only this helper, so the
  // calling test goes on after a failure.
  void ExpectKeyNameLook(const TerminalSession& session) {
    const std::optional<Position> keys = session.Find("F1-Help");
    ASSERT_TRUE(keys.has_value()) << session.ScreenText();
    const Cell key = session.CellAt(keys->row, keys->column);
    switch (GetParam().keys) {
      case KeyLook::Fixed256:  // bright white as the 256-colour table's white
        EXPECT_EQ(key.foreground, PcColour(15));
        EXPECT_FALSE(key.bold);
        break;
      case KeyLook::EightBold:
        // PC colour 15 is white 7 plus the bright bit 8; with eight colours that bit has to be
        // shown as bold.
        EXPECT_EQ(key.foreground, IndexedCga(7));  // never black
        EXPECT_TRUE(key.bold);
        break;
      case KeyLook::Monochrome:  // the programs choose monochrome looks: no colour at all
        EXPECT_EQ(key.foreground.kind, ColourKind::Default);
        EXPECT_EQ(key.background.kind, ColourKind::Default);
        break;
    }
  }

  TempDir directory;
};

const std::vector<std::string> kMainScreen = {"MAIN MENU", "Your choice <A - Z> :", "F1-Help", "F10-Quit"};

TEST_P(TerminalTable, TheMenuShowsItsScreensAndSendsOnlyTheCharsetsBytes) {
  auto session = Start(kVeldorin);
  if (!FitsTheScreen()) {
    // Built from the row's own size: the 20 by 60 rows expect the notice to end in "60x20".
    const std::string notice = "Terminal too small: 80x24 needed, this one is " + std::to_string(GetParam().columns) +
                               "x" + std::to_string(GetParam().rows);
    EXPECT_TRUE(session->WaitForText(notice) && session->WaitForQuiet()) << session->ScreenText();
    ExpectOnlyTheCharsetsBytes(*session);
    return;
  }
  ASSERT_TRUE(Shows(*session, kMainScreen)) << session->ScreenText();
  ExpectKeyNameLook(*session);

  // The first text of each entry also serves below as the sign that the dialogue has closed, so it
  // should be one the main screen lacks; Help is the exception handled there.
  const struct {
    int key;
    std::vector<std::string> texts;
  } dialogues[] = {
      {1, {"Help", "File does not exist. Press a key..."}},
      {2, {"Add - ESC to quit", "ITEM"}},
      {5,
       {"Utilities - ESC to quit", "1 - Send initial setup string to printer", "8 - Switch to french menu",
        "Your choice <1 - 8> :"}},
  };
  for (const auto& dialogue : dialogues) {
    session->PressFunction(dialogue.key);
    EXPECT_TRUE(Shows(*session, dialogue.texts)) << "F" << dialogue.key << "\n" << session->ScreenText();
    session->Send(keys::kEsc);
    EXPECT_TRUE(session->WaitFor([&] {
      // "Help" is also part of "F1-Help" on the main screen and would never vanish, so the help
      // dialogue is followed by its message instead.
      return !session->Find(dialogue.texts[0] == "Help" ? "File does not" : dialogue.texts[0]);
    })) << session->ScreenText();
    // The next function key is meant for the main screen, so the test stops here if that has not
    // come back.
    ASSERT_TRUE(Shows(*session, kMainScreen)) << session->ScreenText();
  }
  session->PressFunction(10);
  // Waiting for the exit first lets the byte check below include what the menu sends while
  // leaving.
  const std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited && status->code == 0);
  ExpectOnlyTheCharsetsBytes(*session);
}

TEST_P(TerminalTable, TheSetupProgramShowsItsFirstScreenAndSendsOnlyTheCharsetsBytes) {
  if (!FitsTheScreen()) GTEST_SKIP() << "the notice of a small terminal is the menu's test";
  auto session = Start(kSetupvld, {"e"});
  EXPECT_TRUE(
      Shows(*session, {"VELDORIN Setup - ESC to quit", "1 - Menu colors", "4 - Test printer", "Your choice <1 - 4> :"}))
      << session->ScreenText();
  session->Send(keys::kEsc);
  EXPECT_TRUE(session->WaitForExit().has_value());
  ExpectOnlyTheCharsetsBytes(*session);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalTable, ::testing::ValuesIn(kTerminals), CaseName);

}  // namespace
}  // namespace e2e
