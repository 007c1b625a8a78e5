// The main screen: frame and banner, titles, long date, letter lines, prompt and key bar.
#pragma once

void DrawMainScreen();

// The main screen and the entries drawn anew, after a utility changed them or their language.
void RedrawMainScreen();
