// Choices 3 and 4 of the setup menu: the printer control string and the printer test.
#pragma once

#include <string_view>

#include "foundations/control_string.h"

// Reads a new control string; what is typed is stored with one comma appended.
void ConfigurePrinter();

// Sends the current control string and the test line to the printer.
void TestPrinter();

// The texts the setup program shows while it sends, in its language.
const ControlStringTexts& SetupControlStringTexts();
