// The menu program's texts for sending printer control strings, in its language.
#pragma once

#include "foundations/control_string.h"

// The invalid-field message, the not-ready message and the test line of the menu program.
ControlStringTexts MenuControlStringTexts();
