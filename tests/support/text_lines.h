// The lines of a text whose lines end with LF, without their LF: what a test compares a
// command's output or a written file with, line by line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> LfLines(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.emplace_back(text.substr(at, end - at));
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}
