// The program-wide state of the setup program: the configuration it edits and the answer of
// the monochrome dialogue. One struct, so that a test starts from a clean one.
#pragma once

#include "foundations/config.h"

struct SetupState {
  // `language` is 'E' or 'F', from the command line alone; the file's language line is
  // never read by this program.
  MenuConfig config;
  // The configuration as read at start: a save writes the fields that differ from it and
  // keeps the others as the file holds them then.
  MenuConfig asLoaded;
  // 0 until the monochrome dialogue has been answered, then '1' or '2' (the last answer
  // counts). Used only when saving on a monochrome screen.
  char monochromeAnswer = 0;
  // Choice 1 has been gone through to its end in this run: the colours are the user's.
  bool coloursChosen = false;
  // What the reader found in VELDORIN.VLD at start: no file, or colour lines without a number.
  SetupConfigReading reading;
};

extern SetupState setup;

// A fresh state: the defaults of the configuration and no monochrome answer.
void ResetSetupState();

// Every text of the setup program takes its English form for 'E', its French form otherwise.
bool SetupIsEnglish();
