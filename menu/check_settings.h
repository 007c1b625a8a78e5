// `veldorin --check` on the settings: every line of a settings file the menu ignores, a system
// file it does not trust, and, for a locked menu, the menu's directory and files that the users
// it holds could change (an entry that edits files could rewrite ARRAY.VLD).
#pragma once

#include <vector>

#include "foundations/hostfs/settings.h"
#include "menu/check_files.h"

// The menu's directory is the current directory.
std::vector<FileFinding> CheckSettings(const host::Settings& settings);
