// The clock on the prompt row and the idle screen with its creeping message.
#pragma once

// Draws the time of day when the minute has changed since `clockMinute`; stores the minute.
// `english` chooses the clock's form in the bilingual edition; a single-language edition
// always draws its own.
void ShowClock(bool english);
// Replaces the main screen with the creeping message until a key is waiting (the key is left
// for the main loop), then puts the main screen back.
void IdleScreen();
