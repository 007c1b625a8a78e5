// Splitting a command line into words.
#include "foundations/command_words.h"

#include <algorithm>

// One index walks the line once. A word is stored even when empty, and an unclosed quote runs to
// the end of the line.
std::vector<std::string> CommandWords(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    std::string word;
    bool quoted = false;
    for (; at < line.size() && (quoted || line[at] != ' '); ++at) {
      if (line[at] == '"') {
        quoted = !quoted;
      } else {
        word.push_back(line[at]);
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool HoldsControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 128 up would otherwise be negative and pass as control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
  });
}
