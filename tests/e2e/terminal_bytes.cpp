/*
 * Checks captured terminal output byte by byte against a charset, and finds or builds a Latin-1
 * locale to run programs under. The check walks the text from the start and stops at the first
 * byte that does not fit, returning its place and surroundings as printable text. The locale is
 * looked for among the system's own first, then in a per-user temporary directory, where it is
 * built if absent. The answer is worked out once per process and shared by later callers.
 */
#include "tests/e2e/terminal_bytes.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace e2e {
namespace {

// The length of the valid UTF-8 sequence at `at`, 0 when there is none.
size_t Utf8SequenceAt(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // 0xC0 and 0xC1 could only begin overlong forms and bytes above 0xF4 would pass U+10FFFF, so
  // they give 0, as does a continuation byte standing first.
  const size_t length = lead < 0x80                    ? 1
                        : lead >= 0xC2 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  // A sequence cut short by the end of the text counts as none.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Shows up to 40 bytes, from 20 before `at`: for 50, bytes 30 to 69. An escape byte appears as
// \x1b.
std::string Around(std::string_view text, size_t at) {
  const size_t from = at < 20 ? 0 : at - 20;
  std::string shown;
  for (const char c : text.substr(from, 40)) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F) {
      shown.push_back(c);
    } else {
      static const char* digits = "0123456789abcdef";
      shown += std::string("\\x") + digits[code >> 4] + digits[code & 15];
    }
  }
  return "byte " + std::to_string(at) + " in \"" + shown + "\"";
}

bool CanUse(const std::string& name) {
  // Copied into a string because the next setlocale call may overwrite what the pointer refers to.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  const bool usable = std::setlocale(LC_CTYPE, name.c_str()) != nullptr;
  std::setlocale(LC_CTYPE, saved.c_str());
  return usable;
}

}  // namespace

std::string FirstByteOutsideCharset(std::string_view received, Charset charset) {
  for (size_t at = 0; at < received.size();) {
    const auto code = static_cast<unsigned char>(received[at]);
    switch (charset) {
      case Charset::Utf8: {
        const size_t length = Utf8SequenceAt(received, at);
        if (length == 0) return Around(received, at);
        at += length;
        // Goes on with the loop past the whole sequence, skipping the ++at below.
        continue;
      }
      case Charset::Ascii:
        if (code >= 0x80) return Around(received, at);
        break;
      case Charset::Latin1:
        if (code >= 0x80 && code < 0xA0) return Around(received, at);  // C1 controls, not text
        break;
    }
    ++at;
  }
  return "";
}

const Latin1Locale& Latin1LocaleForTests() {
  static const Latin1Locale locale = [] {
    for (const char* name : {"en_US.ISO-8859-1", "fr_FR.ISO-8859-1", "en_US.iso88591"}) {
      if (CanUse(name)) return Latin1Locale{name, ""};
    }
    // Made where the tests may write, from the system's sources (Debian's locales package).
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("vld-locales-" + std::to_string(getuid()));
    const std::string name = "en_US.ISO-8859-1";
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    if (!std::filesystem::exists(directory / name / "LC_CTYPE")) {
      // Tests run in parallel: each makes its own and the first rename wins.
      const std::filesystem::path made = directory / (name + ".new" + std::to_string(getpid()));
      const std::string command = "localedef -i en_US -f ISO-8859-1 '" + made.string() + "' >/dev/null 2>&1";
      // The outcome is judged by whether LC_CTYPE was written, not by the command's status.
      [[maybe_unused]] const int status = std::system(command.c_str());
      // A rename onto another process's finished directory fails harmlessly; the copy left over is
      // removed and the check below finds the winner's.
      if (std::filesystem::exists(made / "LC_CTYPE")) std::filesystem::rename(made, directory / name, ignored);
      std::filesystem::remove_all(made, ignored);
      if (!std::filesystem::exists(directory / name / "LC_CTYPE")) return Latin1Locale{};
    }
    return Latin1Locale{name, directory.string()};
  }();
  return locale;
}

}  // namespace e2e
