// Choice 1 of the setup menu: the two menu colours. On a colour screen the chart of the 128
// attributes and a number read for each colour; on a monochrome screen a choice of two looks.
#pragma once

#include <string_view>

void ChooseColours();

// Attributes 0 to 127 as numbered samples of 5 cells, each in its own attribute, from the
// cursor on: 16 to a row.
void ColourChart();

// Writes `prompt` at the start of the cursor's row and reads a number, until it lies in 1 to
// 127; anything else (another number, or text that is no number) is asked for again on the
// next row.
int ReadColour(std::string_view prompt);

// The two monochrome looks; the key '1' or '2' becomes the monochrome answer.
void MonochromeDialogue();
