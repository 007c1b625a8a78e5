// The menu's entries as a test or a benchmark reads them from outside the program: from the
// main screen of a terminal session, and from ARRAY.VLD's bytes.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/terminal_session.h"

namespace e2e {

// What the main screen shows beside a letter, trailing blanks cut.
inline std::string SlotOnScreen(const TerminalSession& session, char letter) {
  const bool left = letter < 'N';
  std::string text = session.Text(7 + (left ? letter - 'A' : letter - 'N'), left ? 10 : 46, 30);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The letter beside which the screen shows `definition`, 0 when none.
inline char LetterShowing(const TerminalSession& session, const std::string& definition) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (SlotOnScreen(session, letter) == definition) return letter;
  }
  return 0;
}

// The first letter the screen shows blank, 0 when none.
inline char FreeLetterOn(const TerminalSession& session) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (SlotOnScreen(session, letter).empty()) return letter;
  }
  return 0;
}

// The definitions of ARRAY.VLD by letter, blank slots left out.
inline std::map<char, std::string> DefinitionsIn(const std::string& file) {
  std::map<char, std::string> definitions;
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  for (size_t slot = 0; slot * 5 + 1 < lines.size() && slot < 26; ++slot) {
    if (lines[slot * 5 + 1] != " ") definitions[static_cast<char>('A' + slot)] = lines[slot * 5 + 1];
  }
  return definitions;
}

// The definitions alone, however many times each is there.
inline std::multiset<std::string> Values(const std::map<char, std::string>& definitions) {
  std::multiset<std::string> values;
  for (const auto& [letter, definition] : definitions) values.insert(definition);
  return values;
}

}  // namespace e2e
