// The menu's events in the activity log: launches, changes saved to ARRAY.VLD and refusals of a
// locked menu, each with what a reader of the log needs to know who did what.
#pragma once

#include <string_view>

#include "menu/menu_state.h"

// An entry was started (or could not be): its letter, its program path and the exit status
// (negative: nothing ran).
void LogLaunch(const MenuItem& item, std::string_view programPath, int status);
// ARRAY.VLD was saved after `change` ("add", "delete", "modify") of the slot of `letter`: the
// fields that differ between `before` and `after`.
void LogItemChange(std::string_view change, uint8_t letter, const MenuItem& before, const MenuItem& after);
// ARRAY.VLD was saved after the sort.
void LogSort();
void LogRefusal(std::string_view what);
