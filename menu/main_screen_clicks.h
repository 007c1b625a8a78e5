// Where a mouse click on the main screen stands for a key: each letter line with the
// definition beside it for its letter, each function-key name with its label for that key.
#pragma once

#include <vector>

#include "foundations/platform.h"

std::vector<ClickTarget> MainScreenClickTargets();
