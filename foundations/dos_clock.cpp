// DOS date and time (functions 2Ah and 2Ch) from the machine's clock.
#include "foundations/dos.h"
#include "foundations/platform.h"

// Splits the machine's clock reading into date and time records, and measures waits in
// milliseconds of the day.
DosDate TodayDate() {
  const DateTime now = Machine().Now();
  return DosDate{now.year, now.month, now.day, now.dayOfWeek};
}

DosTime NowTime() {
  const DateTime now = Machine().Now();
  return DosTime{now.hour, now.minute, now.second, now.hundredths};
}

long MillisecondsOfDay() {
  const DosTime now = NowTime();
  return ((now.hour * 60L + now.minute) * 60 + now.second) * 1000 + now.hundredths * 10L;
}

long MillisecondsSince(long startMs) {
  constexpr long kDayMs = 24L * 60 * 60 * 1000;
  // The added day keeps the difference positive past midnight: from 86399000 to 500 gives 1500.
  return (MillisecondsOfDay() - startMs + kDayMs) % kDayMs;
}
