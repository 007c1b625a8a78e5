// The PC's own colours where the terminal says it shows direct colour: the 16 palette entries
// are set to the PC's (brown 0xAA5500, not dark yellow) while the program draws and given back
// when it ends; elsewhere, and in monochrome, the terminal's palette is left alone.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

constexpr std::string_view kSetPalette = "\x1b]4;";
constexpr std::string_view kResetPalette = "\x1b]104";

class Palette : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramBuilt(kVeldorin)) GTEST_SKIP() << "veldorin is not built in this tree yet";
    // Brown letters on blue, so that brown is on the screen.
    directory.Write("VELDORIN.VLD", ConfigFile({"E", "22", "27", "MAIN MENU", "", "0,"}));
  }

  // Runs the menu to its end with these settings and gives every byte it sent.
  std::string RunWith(const std::map<std::string, std::string>& settings) {
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    options.unsetEnvironment.push_back("COLORTERM");
    for (const auto& [name, value] : settings) options.setEnvironment[name] = value;
    TerminalSession session(options);
    EXPECT_TRUE(session.Started()) << session.StartError();
    EXPECT_TRUE(session.WaitForTextAt(21, 3, "   Your choice <A - Z> : ") && session.WaitForQuiet())
        << session.ScreenText();
    // The title is drawn in palette entry 3, which the terminal shows as its dark yellow
    // unless the program has set it to the PC's brown.
    EXPECT_EQ(session.CellAt(3, 36).foreground, IndexedCga(6)) << session.ScreenText();
    session.PressFunction(10);
    EXPECT_TRUE(session.WaitForExit().has_value());
    return session.Received();
  }

  ScratchDirectory directory;
};

// What the terminal is told for entry n: OSC 4 with the colour as hexadecimal bytes.
std::string Entry(int ansi, std::string_view rgb) { return "\x1b]4;" + std::to_string(ansi) + ";rgb:" + std::string(rgb); }

TEST_F(Palette, DirectColourTerminalsGetThePcsSixteenColoursAndTheirOwnBackAtTheEnd) {
  for (const char* setting : {"truecolor", "24bit"}) {
    const std::string received = RunWith({{"COLORTERM", setting}});
    // ANSI order: 1 red, 3 the PC's brown, 4 blue, 8 dark grey, 11 the PC's yellow.
    for (const auto& [ansi, rgb] : std::vector<std::pair<int, std::string>>{
             {0, "00/00/00"}, {1, "AA/00/00"}, {3, "AA/55/00"}, {4, "00/00/AA"}, {7, "AA/AA/AA"},
             {8, "55/55/55"}, {11, "FF/FF/55"}, {14, "55/FF/FF"}, {15, "FF/FF/FF"}}) {
      EXPECT_NE(received.find(Entry(ansi, rgb)), std::string::npos) << setting << " entry " << ansi;
    }
    ASSERT_NE(received.rfind(kResetPalette), std::string::npos) << setting;
    EXPECT_GT(received.rfind(kResetPalette), received.rfind(kSetPalette)) << setting;
  }
}

TEST_F(Palette, OtherTerminalsAndMonochromeKeepTheirOwnColours) {
  for (const auto& settings : std::vector<std::map<std::string, std::string>>{
           {}, {{"COLORTERM", "yes"}}}) {
    EXPECT_EQ(RunWith(settings).find(kSetPalette), std::string::npos);
  }
  SessionOptions options = ProgramOptions(directory, kVeldorin);
  options.setEnvironment["COLORTERM"] = "truecolor";
  options.setEnvironment["NO_COLOR"] = "1";
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitForTextAt(21, 3, "   Your choice <A - Z> : ")) << session.ScreenText();
  session.PressFunction(10);
  ASSERT_TRUE(session.WaitForExit().has_value());
  EXPECT_EQ(session.Received().find(kSetPalette), std::string::npos);
}

}  // namespace
}  // namespace e2e
