// Numbers as DOS programs read them from files and from the keyboard: an optional sign, then
// decimal digits or "$" and hexadecimal digits, fitting in 32 bits.
#pragma once

#include <optional>
#include <string_view>

std::optional<long> ParseDosNumber(std::string_view text);
