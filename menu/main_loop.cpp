// Start-up, the main loop and the exit of the menu program, by F10 or by the idle logout. The
// loop waits for a key without spinning: between keys it sleeps until a key arrives, a file of
// the directory changes or the clock's minute changes, which is when the clock and the idle
// screen could next have something to do (on a network file system also every second, to look
// at the files).
#include "menu/main_loop.h"

#include <algorithm>

#include "basics/ascii.h"
#include "basics/pc_keys.h"
#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/platform.h"
#include "hostfs/activity_log.h"
#include "menu/add_item.h"
#include "menu/clock_idle.h"
#include "menu/edit_items.h"
#include "menu/edition.h"
#include "menu/help.h"
#include "menu/item_table.h"
#include "menu/launch.h"
#include "menu/locked_menu.h"
#include "menu/main_screen.h"
#include "menu/main_screen_clicks.h"
#include "menu/menu_state.h"
#include "menu/setup_notice.h"
#include "menu/shared_files.h"
#include "menu/utilities.h"

namespace {

constexpr int kPromptColumn = 28;
constexpr int kPromptRow = 20;
constexpr int kDigitAfterEscMs = 1000;

int MillisecondsToNextMinute() {
  const DosTime now = NowTime();
  return (60 - now.second) * 1000 - now.hundredths * 10;
}

// The wait of a loop turn: keep the clock current and start the idle screen at its minute
// until a key is waiting. Only while the main screen itself waits does a click stand for
// a letter or a function key. Where the directory's changes are not all reported (a network
// file system), the wait comes back every kFileLookMs to look at the files.
// `filesJustRead`: the files were read a moment ago (at start), so the first look is only the
// watch's.
void WaitForMenuKey(bool filesJustRead) {
  for (;;) {
    const bool watched = filesJustRead ? WatchCurrentDirectory() : ShowFilesChangedElsewhere();
    filesJustRead = false;
    ShowClock(MenuIsEnglish());
    MoveCursor(kPromptColumn, kPromptRow);
    if (menu.clockMinute == menu.idleDeadline) {
      Machine().SetClickTargets({});
      IdleScreen();
    }
    Machine().SetClickTargets(MainScreenClickTargets());
    if (KeyWaiting()) break;
    const int toNextMinute = MillisecondsToNextMinute();
    WaitForKeyOrTimeout(watched ? toNextMinute : std::min(toNextMinute, kFileLookMs));
  }
  Machine().SetClickTargets({});
}

// On terminals that keep F1 to F10 for themselves, the digits stand for them in the order of
// the keyboard's top row: 1 to 9 for F1 to F9, then 0 for F10 (place 0 to 9). The PC's Alt+1 to
// Alt+0 scan codes run in the same order.
uint8_t FunctionKeyAtPlace(int place) { return pc::FunctionKey(place + 1); }

// Whether a key comes within `ms`; a wait that another program's save cut short goes on.
bool KeyWithin(int ms) {
  const long start = MillisecondsOfDay();
  for (long left = ms; left > 0; left = ms - MillisecondsSince(start)) {
    if (WaitForKeyOrTimeout(static_cast<int>(left))) return true;
  }
  return false;
}

// The menu key of a loop turn, taken whole. Esc and then a digit within a second is that
// digit's function key (code 0 and its scan code); any other key after Esc is the turn's key as
// it stands, and an Esc that nothing follows does nothing, as it always did.
PcKey ReadMenuKey() {
  PcKey key = ReadWholeKey();
  while (key.code == pc::kEsc && KeyWithin(kDigitAfterEscMs)) {
    key = ReadWholeKey();
    if (key.code >= '0' && key.code <= '9') {
      return PcKey{0, FunctionKeyAtPlace(key.code == '0' ? 9 : key.code - '1')};
    }
  }
  return key;
}

// The dialogue of a function key's scan code (Alt+digit included), or the quit.
void ActOnFunctionKey(uint8_t scan) {
  if (scan >= pc::kAlt1 && scan <= pc::kAlt0) scan = FunctionKeyAtPlace(scan - pc::kAlt1);  // Alt+digit
  switch (scan) {
    case pc::kF1: ShowHelp(); break;
    case pc::kF2:
      if (!KeyRefusedByLockedMenu("add")) AddItem();
      break;
    case pc::kF3:
      if (!KeyRefusedByLockedMenu("delete")) DeleteItem();
      break;
    case pc::kF4:
      if (!KeyRefusedByLockedMenu("modify")) ModifyItem();
      break;
    case pc::kF5: UtilitiesMenu(); break;
    case pc::kF10: menu.quitRequested = true; break;
    default: break;
  }
}

void MainLoopTurn(bool firstTurn) {
  ShowClock(MenuIsEnglish());
  menu.idleDeadline = static_cast<uint8_t>(menu.clockMinute < 50 ? menu.clockMinute + 10 : menu.clockMinute - 50);
  WaitForMenuKey(firstTurn);
  MoveCursor(kPromptColumn, kPromptRow);
  PcKey key = ReadMenuKey();
  // A character that carries Alt+digit (8-bit meta, where the settings ask for it) is that key.
  if (key.scan >= pc::kAlt1 && key.scan <= pc::kAlt0) key.code = 0;
  // A function key opens its dialogue and the turn ends with it, whatever slot the dialogue
  // worked on and whatever key ended it: only a letter launches, the entry of a defined slot.
  if (key.code == 0) {
    ActOnFunctionKey(key.scan);
    return;
  }
  const uint8_t currentLetter = AsciiUpper(key.code);
  if (currentLetter >= 'A' && currentLetter <= 'Z' && !IsBlankSlot(SlotOf(currentLetter))) LaunchItem(currentLetter);
}

// The end of the menu, as F10 leaves the terminal: cleared to light grey on black.
[[noreturn]] void EndMenu(std::string_view reason, const std::string& fields) {
  LogSessionEnd(reason, fields);
  ActiveAttribute() = 7;
  SetWindow(1, 1, 80, 25);
  ClearWindow();
  PresentScreen();  // the terminal is left cleared, as the program's last screen
  EndProgram(0, "");
}

// The kiosk's idle logout, from whatever waited for a key: a dialogue left unfinished saves
// nothing, since every dialogue saves only when it is done.
[[noreturn]] void EndAfterIdle() { EndMenu("idle", LogField("minutes", std::to_string(menu.idleLogoutMinutes))); }

}  // namespace

void RunMenuProgram() {
  LockCommandProcessor(menu.locked);
  SetIdleLimit(menu.idleLogoutMinutes * 60L * 1000L, menu.idleLogoutMinutes > 0 ? EndAfterIdle : nullptr);
  SetWindow(1, 1, 80, 25);
  ClearWindow();
  SetBreakCheck(false);
  menu.configMissing = false;
  LoadMenuConfig();
  menu.quitRequested = false;
  DrawMainScreen();
  ActivateMenuWindow();
  LoadItems();
  if (menu.configMissing) SetupNotice();
  menu.clockMinute = kNoClockMinute;  // the clock at once, also in minute 0
  for (bool firstTurn = true; !menu.quitRequested; firstTurn = false) MainLoopTurn(firstTurn);
  EndMenu("F10", "");
}
