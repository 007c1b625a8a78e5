// The colours the terminal is sent: on 256 colours the fixed entries nearest the PC's colours,
// 16 palette entries on a 16-colour terminal or with `colours = terminal`; on 8 colours the
// bright foregrounds as their base colour in bold; on direct-colour terminals the PC's own
// colours as 24-bit SGR with the palette left alone; monochrome looks without colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

constexpr std::string_view kSetPalette = "\x1b]4;";
constexpr std::string_view kResetPalette = "\x1b]104";

class Colours : public ::testing::Test {
 protected:
  void SetUp() override {
    // Brown letters on blue, so that brown is on the screen; the key names are bright white.
    directory.Write("VELDORIN.VLD", ConfigFile({"E", "22", "27", "MAIN MENU", "", "0,"}));
  }

  std::unique_ptr<TerminalSession> Start(const std::string& term, const std::map<std::string, std::string>& settings) {
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    options.term = term;
    for (const auto& [name, value] : settings) options.setEnvironment[name] = value;
    auto session = std::make_unique<TerminalSession>(options);
    EXPECT_TRUE(session->Started()) << session->StartError();
    EXPECT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
    return session;
  }

  // The cell of the "F1" key name on the key row.
  static Cell KeyName(const TerminalSession& session) {
    const int column = session.FindInRow(23, "F1");
    EXPECT_GT(column, 0) << session.ScreenText();
    return session.CellAt(23, column > 0 ? column : 1);
  }

  static void EndAndExpectPaletteUntouched(TerminalSession& session) {
    session.PressFunction(10);
    ASSERT_TRUE(session.WaitForExit().has_value());
    EXPECT_EQ(session.Received().find(kSetPalette), std::string::npos);
    EXPECT_EQ(session.Received().find(kResetPalette), std::string::npos);
  }

  TempDir directory;
};

TEST_F(Colours, SixteenColourTerminalsGetTheirPaletteEntries) {
  auto session = Start("xterm-16color", {});
  EXPECT_EQ(session->CellAt(3, 36).foreground, IndexedCga(6)) << session->ScreenText();
  EXPECT_EQ(session->CellAt(3, 36).background, IndexedCga(1));
  const Cell key = KeyName(*session);
  EXPECT_EQ(key.foreground, IndexedCga(15));
  EXPECT_FALSE(key.bold);
  EndAndExpectPaletteUntouched(*session);
}

TEST_F(Colours, TwoHundredFiftySixColourTerminalsGetTheFixedEntriesNearestThePcsColours) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    auto session = Start(term, {});
    EXPECT_EQ(session->CellAt(3, 36).foreground, (Colour{ColourKind::Indexed, 130})) << term;  // brown #AA5500
    EXPECT_EQ(session->CellAt(3, 36).background, (Colour{ColourKind::Indexed, 19})) << term;   // blue #0000AA
    EXPECT_EQ(KeyName(*session).foreground, (Colour{ColourKind::Indexed, 231})) << term;       // white #FFFFFF
    EndAndExpectPaletteUntouched(*session);
  }
}

// The bytes of the main screen in its default colours (blue on light grey, the letters and key
// names bright white on light grey), for each kind of terminal.
TEST_F(Colours, TheMainScreensSgrBytesForEachKindOfTerminal) {
  struct Kind {
    const char* name;
    const char* term;
    std::map<std::string, std::string> environment;
    const char* settings;  // the user's settings file
    std::string mainColour;
    std::string brightWhite;
    std::vector<std::string> never;
  };
  const std::vector<Kind> kinds = {
      {"256 colours",
       "xterm-256color",
       {},
       "",
       "\x1b[38;5;19;48;5;248m",
       "\x1b[38;5;231m",
       {"\x1b[34;47m", "\x1b[47m", "\x1b[97m", "\x1b[38;2;"}},
      {"direct colour",
       "xterm-256color",
       {{"COLORTERM", "truecolor"}},
       "",
       "\x1b[38;2;0;0;170;48;2;170;170;170m",
       "\x1b[38;2;255;255;255m",
       {"\x1b[38;5;", "\x1b[47m"}},
      {"16 colours", "xterm-16color", {}, "", "\x1b[34;47m", "\x1b[97m", {"\x1b[38;5;", "\x1b[38;2;"}},
      {"8 colours", "xterm", {}, "", "\x1b[34;47m", "\x1b[1;37m", {"\x1b[97m", "\x1b[38;"}},
      {"the terminal's palette on 256 colours",
       "xterm-256color",
       {},
       "colours = terminal\n",
       "\x1b[34;47m",
       "\x1b[97m",
       {"\x1b[38;5;", "\x1b[38;2;"}},
      {"the terminal's palette on direct colour",
       "xterm-256color",
       {{"COLORTERM", "truecolor"}},
       "colours = terminal\n",
       "\x1b[34;47m",
       "\x1b[97m",
       {"\x1b[38;5;", "\x1b[38;2;"}},
  };
  for (const Kind& kind : kinds) {
    TempDir own;
    own.Write("VELDORIN.VLD", DefaultConfigFile());
    std::filesystem::create_directories(own.PathOf(".config/veldorin"));
    own.Write(".config/veldorin/veldorin.conf", kind.settings);
    SessionOptions options = ProgramOptions(own, kVeldorin);
    options.term = kind.term;
    for (const auto& [name, value] : kind.environment) options.setEnvironment[name] = value;
    TerminalSession session(options);
    ASSERT_TRUE(session.Started()) << session.StartError();
    ASSERT_TRUE(WaitForMainScreen(session)) << kind.name << "\n" << session.ScreenText();
    const std::string& bytes = session.Received();
    EXPECT_NE(bytes.find(kind.mainColour), std::string::npos) << kind.name;
    EXPECT_NE(bytes.find(kind.brightWhite), std::string::npos) << kind.name;
    for (const std::string& sequence : kind.never) {
      EXPECT_EQ(bytes.find(sequence), std::string::npos) << kind.name << ": " << sequence.substr(1);
    }
    session.PressFunction(10);
    EXPECT_TRUE(session.WaitForExit().has_value()) << kind.name;
  }
}

TEST_F(Colours, EightColourTerminalsShowBrightForegroundsAsTheirBaseColourInBold) {
  for (const char* term : {"xterm", "linux"}) {
    auto session = Start(term, {});
    const Cell key = KeyName(*session);
    EXPECT_EQ(key.foreground, IndexedCga(7)) << term;  // bright white: white in bold, never black
    EXPECT_TRUE(key.bold) << term;
    EXPECT_EQ(key.background, IndexedCga(1)) << term;
    EXPECT_EQ(session->CellAt(3, 36).foreground, IndexedCga(6)) << term;
    EXPECT_FALSE(session->CellAt(3, 36).bold) << term;
    EndAndExpectPaletteUntouched(*session);
  }
}

TEST_F(Colours, DirectColourTerminalsGetThePcsOwnColoursWithThePaletteUntouched) {
  for (const char* setting : {"truecolor", "24bit"}) {
    auto session = Start("xterm-256color", {{"COLORTERM", setting}});
    const Colour brown{ColourKind::Rgb, -1, 0xAA, 0x55, 0x00};
    const Colour blue{ColourKind::Rgb, -1, 0x00, 0x00, 0xAA};
    const Colour brightWhite{ColourKind::Rgb, -1, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(session->CellAt(3, 36).foreground, brown) << setting << "\n" << session->ScreenText();
    EXPECT_EQ(session->CellAt(3, 36).background, blue) << setting;
    EXPECT_EQ(KeyName(*session).foreground, brightWhite) << setting;
    EndAndExpectPaletteUntouched(*session);
  }
}

TEST_F(Colours, MonochromeSendsNoColourAtAll) {
  auto session = Start("xterm-256color", {{"NO_COLOR", "1"}, {"COLORTERM", "truecolor"}});
  EXPECT_EQ(session->CellAt(3, 36).foreground.kind, ColourKind::Default) << session->ScreenText();
  EXPECT_EQ(session->Received().find("\x1b[38;"), std::string::npos);
  EXPECT_EQ(KeyName(*session).foreground.kind, ColourKind::Default);
  EXPECT_EQ(KeyName(*session).background.kind, ColourKind::Default);
  EndAndExpectPaletteUntouched(*session);
}

}  // namespace
}  // namespace e2e
