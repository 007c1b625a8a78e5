// Running an entry's program through the command processor, and the return prompt.
#pragma once

// Runs the slot of `currentLetter` in its drive and directory, waits for it, asks for a key
// and puts the main screen back.
void LaunchItem();
// The pause after the program has ended: a beep and the yellow prompt, one key.
void ReturnPrompt();
