// The help-file viewer with any HELP.VLD: the text stays inside the help window (nothing
// outside it changes while it is shown), the window is left with one key, and the screen,
// cursor, attribute and window are then as they were before F1.
#include <cstring>

#include "foundations/screen_kit.h"
#include "menu/help.h"
#include "menu/main_screen.h"
#include "menu/menu_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The help window's frame: absolute columns 10 to 70, rows 8 to 20.
bool InsideHelpWindow(int column, int row) { return column >= 10 && column <= 70 && row >= 8 && row <= 20; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakeMachine machine;
  fuzz::StartInput(machine);
  ResetMenuState();
  fuzz::WriteFile("HELP.VLD", std::string_view(reinterpret_cast<const char*>(data), size));
  const RunOutcome drawn = RunToItsEnd([] {
    DrawMainScreen();
    ActivateMenuWindow();
  });
  fuzz::Require(drawn.returned, "the main screen was not drawn");
  const ConsoleState before = Console();

  // What the viewer writes, looked at while the window is open.
  const RunOutcome shown = RunToItsEnd([] {
    OpenTitledWindow(10, 8, 70, 20, "Help");
    ShowTextFile("HELP.VLD");
  });
  fuzz::Require(shown.returned, "the viewer did not return");
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (InsideHelpWindow(column, row)) continue;
      const size_t at = static_cast<size_t>(((row - 1) * kScreenColumns + column - 1) * 2);
      fuzz::Require(Console().buffer[at] == before.buffer[at] && Console().buffer[at + 1] == before.buffer[at + 1],
                    "the help text reached column " + std::to_string(column) + " row " + std::to_string(row));
    }
  }

  // The whole dialogue, one key to leave it.
  Console() = before;
  machine.Type("x");
  const RunOutcome dialogue = RunToItsEnd([] { ShowHelp(); });
  fuzz::Require(dialogue.returned, "the help window did not close on one key");
  fuzz::Require(std::memcmp(Console().buffer.data(), before.buffer.data(), kVisibleBytes) == 0,
                "the help window left the screen changed");
  fuzz::Require(Console().cursorX == before.cursorX && Console().cursorY == before.cursorY, "the cursor moved");
  fuzz::Require(ActiveAttribute() == static_cast<uint8_t>(menu.config.mainColor), "the attribute is not mainColor");
  fuzz::Require(Console().window.left == 2 && Console().window.top == 2 && Console().window.right == 79 &&
                    Console().window.bottom == 24,
                "the menu window is not active");
  return 0;
}
