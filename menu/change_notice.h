// The line at the bottom of the screen that tells the user where an entry went when it could
// not go where they put it: another menu on the directory took the letter meanwhile.
#pragma once

#include <cstdint>

#include "menu/item_changes.h"

// For an entry moved to another letter, or refused for want of a free one: the notice on the
// bottom row until a key (taken whole, so that an extended key leaves nothing for the main
// loop), then the screen as it was. Any other outcome shows nothing.
void ShowChangeNotice(uint8_t chosenLetter, const ItemChangeOutcome& outcome);
