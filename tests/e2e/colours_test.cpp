// The colours the terminal is sent: 16 palette entries where it has them; on 8 colours the
// bright foregrounds as their base colour in bold; on direct-colour terminals the PC's own
// colours as 24-bit SGR with the palette left alone; monochrome looks without colours.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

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

  ScratchDirectory directory;
};

TEST_F(Colours, SixteenColourTerminalsGetTheirPaletteEntries) {
  auto session = Start("xterm-256color", {});
  EXPECT_EQ(session->CellAt(3, 36).foreground, IndexedCga(6)) << session->ScreenText();
  EXPECT_EQ(session->CellAt(3, 36).background, IndexedCga(1));
  const Cell key = KeyName(*session);
  EXPECT_EQ(key.foreground, IndexedCga(15));
  EXPECT_FALSE(key.bold);
  EndAndExpectPaletteUntouched(*session);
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
