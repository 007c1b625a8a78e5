// The one file besides the presenter's that includes terminfo's header: everything else asks
// for capabilities by name through it.
#include "foundations/host/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <cctype>

namespace {

// tigetstr fails in two ways: null for a capability the type lacks, -1 cast to a pointer for a
// name that is no string capability.
bool Usable(const char* value) { return value != nullptr && value != reinterpret_cast<const char*>(-1); }

// "$<" digits, an optional decimal digit, then any of '*' and '/', then '>'.
size_t PaddingLength(std::string_view text, size_t at) {
  if (text.substr(at, 2) != "$<") return 0;
  size_t end = at + 2;
  const size_t digits = end;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
  }
  // No number, as in "$<>": not a marker, so the caller keeps the text.
  if (end == digits) return 0;
  while (end < text.size() && (text[end] == '*' || text[end] == '/')) ++end;
  if (end >= text.size() || text[end] != '>') return 0;
  return end + 1 - at;
}

}  // namespace

bool LoadTerminalType(const char* type, int descriptor, std::string& error) {
  int status = 0;
  // Given a status pointer, setupterm returns an error; with null it would print a message and
  // exit the program.
  if (setupterm(type, descriptor, &status) != OK) {
    error = std::string("unknown terminal type '") + type + "' (TERM)";
    return false;
  }
  return true;
}

std::string WithoutPadding(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    if (const size_t padding = PaddingLength(text, at); padding != 0) {
      at += padding;
    } else {
      out.push_back(text[at++]);
    }
  }
  return out;
}

std::string CapString(const char* name) {
  const char* value = tigetstr(name);
  return Usable(value) ? WithoutPadding(value) : "";
}

std::string CapParam(const char* name, int first, int second) {
  const char* value = tigetstr(name);
  if (!Usable(value)) return "";
  // The result lies in a buffer of ncurses that the next expansion overwrites; WithoutPadding
  // copies it out.
  const char* expanded = tiparm(value, first, second);
  return expanded != nullptr ? WithoutPadding(expanded) : "";
}

int CapNumber(const char* name) {
  const int value = tigetnum(name);
  // Folds tigetnum's -2 (not a numeric capability) into -1.
  return value >= 0 ? value : -1;
}

// tigetflag gives -1 for a name that is no flag, which a plain conversion to bool would make true.
bool CapFlag(const char* name) { return tigetflag(name) > 0; }
