// `veldorin --check` on the settings: every line of a settings file the menu ignores, a system
// file it does not trust, the sections of the system file that apply and whether the menu is
// locked, a log target that cannot be written, a folder of earlier versions that cannot be
// written where the settings keep them, and, for a locked menu, the directories of its
// search path it passes over and the menu's directory and files that the users it holds could
// change (an entry that edits files could rewrite ARRAY.VLD).
#pragma once

#include <vector>

#include "hostfs/activity_log.h"
#include "hostfs/settings.h"
#include "menu/check_files.h"

// The menu's directory is the current directory. `logProblems`: the log targets that cannot
// be written, as CheckLogTargets finds them.
std::vector<FileFinding> CheckSettings(const host::Settings& settings,
                                       const std::vector<LogTargetProblem>& logProblems);
