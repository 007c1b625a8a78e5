// The menu's events in the activity log: launches, changes saved to ARRAY.VLD and refusals of a
// locked menu, each with what a reader of the log needs to know who did what; and the start
// and end of a run of the menu.
#pragma once

#include <string>
#include <string_view>

#include "menu/menu_state.h"

// An entry was started (or could not be): its letter, its program path and the exit status
// (negative: nothing ran).
void LogLaunch(const MenuItem& item, std::string_view programPath, int status);
// ARRAY.VLD was saved after `change` ("add", "delete", "modify") of the slot of `letter`: the
// fields that differ between `before` and `after`, and the version the save kept of the file it
// replaced, if any.
void LogItemChange(std::string_view change, uint8_t letter, const MenuItem& before, const MenuItem& after);
// ARRAY.VLD was saved after the sort.
void LogSort();
// The fields of a run's start line: the edition, the terminal type it was started with and how
// it was started (sshd, login or other).
std::string MenuStartFields(std::string_view how, std::string_view term);
// A locked menu refused `what`; `fields` say more (` name=value` words).
void LogRefusal(std::string_view what, const std::string& fields = "");
