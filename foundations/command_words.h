// The words of a program field or a command line, as the command processor takes them apart.
// Blanks separate words; double quotes group blanks into a word ("a b" is one word, "" an empty
// one) and are not part of it; nothing else is special: no variables, no globbing, and a
// backslash is an ordinary character, so that DOS paths pass as they are written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> CommandWords(std::string_view line);

// Whether the text holds a byte that no program name or argument may hold: a control character
// (0 to 31, 127). A NUL would end the text the host sees; the others are never typed in a field.
bool HoldsControlByte(std::string_view text);
