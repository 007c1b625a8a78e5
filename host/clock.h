// The host's clocks: local date and time as DOS gives them, and a monotonic millisecond
// count for waits and key timing, which does not jump when the date is set.
#pragma once

#include "foundations/platform.h"

DateTime LocalDateTime();
long MonotonicMs();
