// The clock and the idle screen.
#include "menu/clock_idle.h"

#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/screen_kit.h"
#include "menu/dialogue.h"
#include "menu/edition.h"
#include "menu/menu_state.h"

namespace {
constexpr int kIdleRow = 13;
constexpr int kIdleStepMs = 250;
}  // namespace

void ShowClock(bool english) {
  if constexpr (!kBilingual) english = kEdition == 'E';  // a single-language edition has one clock
  const DosTime now = NowTime();
  if (now.minute != menu.clockMinute) {
    MoveCursor(english ? 61 : 60, 20);
    WriteText(EN_FR_BY(english, "Time  = ", "Heure = "));
    if (now.hour < 10) WriteChar(' ');
    WriteNumber(now.hour, 0);
    WriteChar(english ? ':' : 'h');
    if (now.minute < 10) WriteChar('0');
    WriteNumber(now.minute, 0);
  }
  menu.clockMinute = static_cast<uint8_t>(now.minute);
}

void IdleScreen() {
  SetWindow(1, 1, 80, 25);
  const ScreenSnapshot snapshot = SaveScreen();
  ActiveAttribute() = IsMonochrome() ? 7 : 10;
  ClearWindow();
  const std::string_view message =
      EN_FR("Press a key to return to VELDORIN."_cp, "Pressez une clé pour retourner à VELDORIN."_cp);
  // The message starts again at column 1 once it has touched the right edge: after column 47
  // in English and 39 in French. Taking the column from the message's length keeps it on the
  // screen whatever the language letter of the configuration.
  const int restartColumn = kScreenColumns - static_cast<int>(message.size()) + 2;
  int column = 1;
  do {
    MoveCursor(column, kIdleRow);
    WriteText(message);
    MoveCursor(column, kIdleRow);
    Pause(kIdleStepMs);
    WriteChar(' ');
    ++column;
    if (column == restartColumn) {
      ClearToLineEnd();
      column = 1;
    }
  } while (!KeyWaiting());
  ReturnToMenu(snapshot);
}
