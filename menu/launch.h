// Running an entry's program through the command processor, and the return prompt.
#pragma once

#include <cstdint>

#include "foundations/dos.h"

// Runs the slot of `letter` in its drive and directory, waits for it, asks for a key and puts
// the main screen back.
void LaunchItem(uint8_t letter);
// The pause after the program has ended: a beep and the yellow prompt, one key. When the
// program failed (`outcome`: a status other than 0, or a signal), one line above the prompt
// says so, unless the settings leave it out.
void ReturnPrompt(const CommandOutcome& outcome = {});
