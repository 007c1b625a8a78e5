// The frame every dialogue of the menu follows: it saves the screen and opens its window in
// the help colour, and on its way out puts the main colour, the menu window and the saved
// screen back.
#pragma once

#include <string_view>

#include "foundations/screen_kit.h"

// The screen as it stands, then `helpColor` and a titled window at the given corners.
ScreenSnapshot OpenMenuDialogue(int x1, int y1, int x2, int y2, std::string_view title);

// Back to the main screen: `mainColor`, the menu window, then the saved screen and cursor.
void ReturnToMenu(const ScreenSnapshot& snapshot);
