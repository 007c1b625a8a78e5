// Checks on the raw bytes a program sent to its terminal, which libvterm cannot make: whether
// each byte belongs to the locale's charset (libvterm strips the high bit of 8-bit text), and
// whether any terminfo padding marker reached the terminal as text.
#pragma once

#include <string>
#include <string_view>

namespace e2e {

enum class Charset { Utf8, Ascii, Latin1 };

// "" when every byte belongs to `charset`; otherwise where the first one that does not stands
// and the bytes around it, for a failure message.
std::string FirstByteOutsideCharset(std::string_view received, Charset charset);

// A Latin-1 locale for the programs: its LC_ALL name, and the directory to give as LOCPATH
// when it had to be made for the tests (empty when the system has it). Made once with
// localedef; `name` is empty when it cannot be had, and the tests that need it skip.
struct Latin1Locale {
  std::string name;
  std::string path;
};
const Latin1Locale& Latin1LocaleForTests();

}  // namespace e2e
