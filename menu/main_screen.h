// The main screen: frame and banner, titles, long date, letter lines, prompt and key bar.
#pragma once

void DrawMainScreen();
