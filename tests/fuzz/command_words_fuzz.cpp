// Taking a program field apart: no word keeps a double quote, the words hold no byte the line
// did not, and the words put back with each one quoted read back as the same words.
#include <string>
#include <vector>

#include "foundations/command_words.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> words = CommandWords(line);
  size_t kept = 0;
  std::string quoted;
  for (const std::string& word : words) {
    fuzz::Require(word.find('"') == std::string::npos, "a word keeps a double quote: " + std::string(line));
    kept += word.size();
    quoted += " \"" + word + "\"";
  }
  fuzz::Require(kept <= size, "the words hold more than the line: " + std::string(line));
  fuzz::Require(CommandWords(quoted) == words, "quoted words do not read back: " + std::string(line));
  fuzz::Require(HoldsControlByte(line) || !HoldsControlByte(quoted), "a control byte came from nowhere");
  return 0;
}
