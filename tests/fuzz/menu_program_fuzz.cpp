// The whole menu program on the fake machine, driven by fuzzed key sequences in virtual
// time (pauses of up to minutes reach the clock and the idle screen). Whenever the main loop
// is about to read a key, that is between dialogues: ARRAY.VLD on disk has 130 lines and
// reads back as the table in memory, and the screen is the main screen drawn from the
// program's state, so every dialogue has left the screen as it found it. The run ends by
// the keys running out, by F10 (exit code 0) or by a run-time error report.
#include <cstring>
#include <string>
#include <vector>

#include "foundations/console.h"
#include "menu/backup_count.h"
#include "menu/clock_idle.h"
#include "menu/edition.h"
#include "menu/main_loop.h"
#include "menu/main_screen.h"
#include "menu/menu_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/menu_state_checks.h"
#include "tests/support/screen_dump.h"

namespace {

// The keys a byte can stand for: the function keys of the main screen, the keys the forms
// and menus take, letters that are and are not defined, control codes a user can type and
// characters code page 437 lacks.
const std::vector<PcKey> kKeys = [] {
  std::vector<PcKey> keys;
  for (const char* name : {"F1",   "F2",  "F3",    "F4",    "F5",        "F1",   "F2",    "F3",   "F4",     "F5",
                           "Esc",  "Esc", "Enter", "Enter", "Backspace", "Tab",  "Up",    "Down", "Left",   "Right",
                           "Home", "End", "Del",   "Ins",   "PgUp",      "PgDn", "Alt+N", "F6",   "Ctrl+C", "F10"}) {
    keys.push_back(NamedKey(name));
  }
  for (const char c : std::string_view("ABCDMNZabcz12345678 YNO\\:.-,$0")) {
    keys.push_back(PcKey{static_cast<uint8_t>(c), 0});
  }
  for (const uint8_t code : {10, 26, 0x82, 0xFF, 0x1B}) keys.push_back(PcKey{code, 0});
  // Characters code page 437 lacks, as the key decoder gives them: the euro sign and a check mark.
  for (const char32_t character : {U'\u20AC', U'\u2713'}) keys.push_back(PcKey{'?', 0, character});
  return keys;
}();

// Where the clock stands on the screen (absolute): "Time  = 12:34" or "Heure = 12h34".
constexpr int kClockRow = 21;
constexpr int kClockFirstColumn = 61;
constexpr int kClockLastColumn = 74;

constexpr int kDateRow = 5;

constexpr DateTime kStart{1992, 3, 14, 6, 23, 45, 0, 0};  // a Saturday, a quarter to midnight

constexpr uint8_t kRawKey = 0xE0;      // the next byte is the key's code as it stands
constexpr uint8_t kShortPause = 0xF0;  // 0xF0 to 0xF7: 0.1 to 0.8 s before the next key
constexpr uint8_t kLongPause = 0xF8;   // 0xF8 to 0xFF: 1.5 to 12 minutes

// Long pauses add up to at most this much virtual time: enough for the idle screen to start
// and for midnight to pass, while each run stays short (the idle screen steps every 250 ms).
constexpr long kLongPausesMs = 16L * 60'000;

void Script(FakeMachine& machine, const uint8_t* data, size_t size) {
  long longPauses = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte >= kLongPause && longPauses < kLongPausesMs) {
      const long pause = static_cast<long>(byte - kLongPause + 1) * 90'000;
      longPauses += pause;
      machine.After(pause);
    } else if (byte >= kShortPause) {
      machine.After(static_cast<long>((byte - kShortPause) % 8 + 1) * 100);
    } else if (byte == kRawKey && i + 1 < size) {
      machine.PressKey(PcKey{data[++i], 0});
    } else {
      machine.PressKey(kKeys[byte % kKeys.size()]);
    }
  }
}

std::string DifferentRows(const ConsoleState& shown, const ConsoleState& expected) {
  std::string rows;
  for (int row = 0; row < kScreenRows; ++row) {
    const size_t at = static_cast<size_t>(row * kScreenColumns * 2);
    if (std::memcmp(shown.buffer.data() + at, expected.buffer.data() + at, kScreenColumns * 2) == 0) continue;
    std::string shownText, expectedText;
    for (int column = 0; column < kScreenColumns; ++column) {
      shownText += static_cast<char>(shown.buffer[at + static_cast<size_t>(column) * 2]);
      expectedText += static_cast<char>(expected.buffer[at + static_cast<size_t>(column) * 2]);
    }
    rows += "\n row " + std::to_string(row + 1) + " shown    |" + Utf8(shownText) + "|\n" + "        expected |" +
            Utf8(expectedText) + "|";
  }
  return rows;
}

// The main screen as the program's state says it should stand: drawn anew, every slot shown,
// the clock current. Leaves the console and the state as they were.
void RequireMainScreen(const std::string& where, bool dayChanged) {
  const ConsoleState shown = Console();
  const MenuState held = menu;
  const RunOutcome drawn = RunToItsEnd([] {
    DrawMainScreen();
    ActivateMenuWindow();
    for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) ShowSlot(letter, true);
    menu.clockMinute = 255;  // no minute: the clock is written whatever it showed
    ShowClock(MenuIsEnglish());
  });
  fuzz::Require(drawn.returned, where + ": drawing the main screen did not return");
  const ConsoleState expected = Console();
  menu = held;
  Console() = shown;
  // The clock is drawn only when the minute changes: it may be a minute behind (the key that
  // ends the idle screen is read before the loop writes it again) or missing after a sort or
  // the setup program's run redrew the screen within the minute.
  ConsoleState comparable = shown;
  for (int column = kClockFirstColumn; column <= kClockLastColumn; ++column) {
    const size_t at = static_cast<size_t>(((kClockRow - 1) * kScreenColumns + column - 1) * 2);
    comparable.buffer[at] = expected.buffer[at];
  }
  // The long date is written when the main screen is drawn and stands past midnight.
  if (dayChanged) {
    const size_t row = static_cast<size_t>((kDateRow - 1) * kScreenColumns * 2);
    std::memcpy(comparable.buffer.data() + row, expected.buffer.data() + row, kScreenColumns * 2);
  }
  fuzz::Require(std::memcmp(comparable.buffer.data(), expected.buffer.data(), kVisibleBytes) == 0,
                where + ": the screen is not the main screen" + DifferentRows(shown, expected));
  fuzz::Require(ActiveAttribute() == static_cast<uint8_t>(menu.config.mainColor),
                where + ": the active attribute is not mainColor");
}

// The fake machine, with the checks made whenever the main loop reads a key: only the main
// loop (and the idle screen it starts) asks whether a key is waiting before it reads one,
// besides the backup count while it walks.
class CheckingMachine : public FakeMachine {
 public:
  bool KeyWaiting() override {
    const bool waiting = FakeMachine::KeyWaiting();
    mainLoopAsked_ = waiting && !BackupWalkInProgress();
    return waiting;
  }
  PcKey ReadKey() override {
    if (mainLoopAsked_) {
      mainLoopAsked_ = false;
      ++checks_;
      const std::string where = "before key " + std::to_string(checks_) + " of the main loop";
      fuzz::RequireItemFileMatchesTable(where);
      RequireMainScreen(where, CurrentTime().day != kStart.day);
    }
    return FakeMachine::ReadKey();
  }

 private:
  bool mainLoopAsked_ = false;
  int checks_ = 0;
};

std::string ItemFile() {
  struct Line {
    const char* definition;
    const char* drive;
    const char* directory;
    const char* program;
  };
  const Line defined[26] = {
      {"Word processor", "C", "", "WP"}, {"Calculator", "C", "\\SUB", "CALC"}, {"On drive D", "D", "", "DPROG"}};
  std::string bytes;
  for (int i = 0; i < 26; ++i) {
    const Line line = defined[i].definition != nullptr ? defined[i] : Line{" ", " ", " ", " "};
    bytes += std::string(1, static_cast<char>('A' + i)) + "\r\n" + line.definition + "\r\n" + line.drive + "\r\n" +
             line.directory + "\r\n" + line.program + "\r\n";
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t settings = data[0];
  CheckingMachine machine;
  fuzz::StartInput(machine);
  machine.SetTime(kStart);
  machine.SetMonochrome((settings & 1) != 0);
  machine.SetPrinterStatus((settings & 2) != 0 ? 0x90 : 0x08);
  ResetConsole();  // the adapter is read when the console starts
  ResetMenuState();
  fuzz::Scratch().MakeDirectory("SUB");
  fuzz::Scratch().MakeDirectory("DRIVE_D");
  host::MapDrive('D', fuzz::Scratch().PathOf("DRIVE_D"));
  fuzz::WriteFile("ARRAY.VLD", ItemFile());
  fuzz::WriteFile("VELDORIN.VLD",
                  std::string((settings & 4) != 0 ? "F" : "E") + "\r\n113\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n");
  fuzz::WriteFile("HELP.VLD", "Help text\r\nsecond line\r\n");
  fuzz::WriteFile("ADDHELP.VLD", "Add help\r\n");
  Script(machine, data + 1, size - 1);

  const RunOutcome outcome = RunToItsEnd([] { RunMenuProgram(); });
  fuzz::Require(!outcome.returned, "the menu program returned instead of ending");
  if (outcome.ended) {
    const ProgramEnded& ended = *outcome.ended;
    if (ended.exitCode == 0) {
      fuzz::Require(ended.finalText.empty(), "F10 ended with a text");
      fuzz::RequireItemFileMatchesTable("at the end");
    } else {
      fuzz::Require(ended.finalText.rfind("Runtime error " + std::to_string(ended.exitCode) + " at ", 0) == 0 &&
                        ended.finalText.ends_with(".\n"),
                    "exit code " + std::to_string(ended.exitCode) + " with \"" + ended.finalText + "\"");
    }
  }
  return 0;
}
