// DOS date and time (functions 2Ah and 2Ch) from the machine's clock.
#include "foundations/dos.h"
#include "foundations/platform.h"

DosDate TodayDate() {
  const DateTime now = Machine().Now();
  return DosDate{now.year, now.month, now.day, now.dayOfWeek};
}

DosTime NowTime() {
  const DateTime now = Machine().Now();
  return DosTime{now.hour, now.minute, now.second, now.hundredths};
}
