// The one file besides the presenter's that includes terminfo's header: everything else asks
// for capabilities by name through it.
#include "host/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// SetUpTerminal reads this at each load and nothing here clears it again, so
// ReadTerminfoFromSystemOnly must be called before LoadTerminalType to affect that load.
bool systemTerminfoOnly = false;
// While true, the Cap functions answer from the tables below without asking terminfo, which had no
// entry for the type.
bool builtInDescription = false;

// tigetstr gives null for an absent capability and (char*)-1 for a name that is no string
// capability; neither may be read as text.
bool Usable(const char* value) { return value != nullptr && value != reinterpret_cast<const char*>(-1); }

// The built-in ANSI terminal: what every terminal that takes ECMA-48 and the VT100's line
// drawing set does. No bce, no xenl: the safe assumptions where nothing is known.
struct BuiltInEntry {
  const char* name;
  const char* value;
};
// Strings with parameters stay in terminfo's % form, so CapString finds them non-empty;
// BuiltInParam writes the same sequences by hand, and the two must agree. The literals of rc and
// sc are split because a hex escape takes in the hex digits after it, so the 8 or 7 would become
// part of it.
constexpr std::array<BuiltInEntry, 18> kBuiltInStrings = {{
    {"acsc", "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"},
    {"bel", "\x07"},
    {"blink", "\x1b[5m"},
    {"bold", "\x1b[1m"},
    {"clear", "\x1b[H\x1b[2J"},
    {"cnorm", "\x1b[?25h"},
    {"csr", "\x1b[%i%p1%d;%p2%dr"},
    {"cuf", "\x1b[%p1%dC"},
    {"cup", "\x1b[%i%p1%d;%p2%dH"},
    {"rc",
     "\x1b"
     "8"},
    {"rev", "\x1b[7m"},
    {"rmacs", "\x1b(B"},
    {"sc",
     "\x1b"
     "7"},
    {"setab", "\x1b[4%p1%dm"},
    {"setaf", "\x1b[3%p1%dm"},
    {"sgr0", "\x1b[0m"},
    {"smacs", "\x1b(0"},
    {"smul", "\x1b[4m"},
}};

std::string BuiltInStringOf(const char* name) {
  for (const BuiltInEntry& entry : kBuiltInStrings) {
    if (std::strcmp(entry.name, name) == 0) return entry.value;
  }
  return std::string();
}

// The parameterised strings of the built-in description, with their parameters put in.
std::string BuiltInParam(const char* name, int first, int second) {
  // The %i of cup and csr adds one to both parameters: cup with 4 and 9 gives "\x1b[5;10H". cuf is
  // a distance, so its parameter goes in unchanged.
  const auto n = [](int value) { return std::to_string(value); };
  if (std::strcmp(name, "cup") == 0) return "\x1b[" + n(first + 1) + ";" + n(second + 1) + "H";
  if (std::strcmp(name, "csr") == 0) return "\x1b[" + n(first + 1) + ";" + n(second + 1) + "r";
  if (std::strcmp(name, "cuf") == 0) return "\x1b[" + n(first) + "C";
  // Past 7 the digits would make another code: 8 would give "\x1b[38m", the start of an extended
  // colour.
  if (std::strcmp(name, "setaf") == 0 && first >= 0 && first < 8) return "\x1b[3" + n(first) + "m";
  if (std::strcmp(name, "setab") == 0 && first >= 0 && first < 8) return "\x1b[4" + n(first) + "m";
  return std::string();
}

int BuiltInNumber(const char* name) {
  if (std::strcmp(name, "colors") == 0) return 8;
  if (std::strcmp(name, "cols") == 0) return 80;
  if (std::strcmp(name, "lines") == 0) return 24;
  return -1;
}

// setupterm without its error message; under the lock without the user's own $HOME/.terminfo,
// which terminfo reads before the system's directories.
bool SetUpTerminal(const char* type, int descriptor) {
  std::optional<std::string> home;
  if (systemTerminfoOnly) {
    // Copied because the pointer from getenv need not stay valid after unsetenv. If HOME was not
    // set, `home` stays empty and nothing is put back.
    if (const char* value = std::getenv("HOME")) home = value;
    unsetenv("HOME");
  }
  int status = 0;
  // Given a place for the status, setupterm returns ERR for an unknown type; given null it would
  // print a message and exit.
  const bool found = setupterm(type, descriptor, &status) == OK;
  if (home) setenv("HOME", home->c_str(), 1);
  return found;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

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
  if (end == digits) return 0;
  while (end < text.size() && (text[end] == '*' || text[end] == '/')) ++end;
  if (end >= text.size() || text[end] != '>') return 0;
  return end + 1 - at;
}

}  // namespace

std::string FamilyTerminalType(std::string_view type) {
  // The hyphen is part of the match: "foot-extra" belongs to foot, "footer" does not.
  const auto named = [&](std::string_view family) {
    return type == family || StartsWith(type, std::string(family) + "-");
  };
  if (type == "xterm-kitty" || named("alacritty") || named("foot")) return "xterm-256color";
  if (StartsWith(type, "rxvt-")) return "rxvt";
  if (StartsWith(type, "screen.") || StartsWith(type, "tmux-")) return "screen";
  return std::string();
}

LoadedTerminalType LoadTerminalType(const char* type, int descriptor) {
  // Cleared first so that a load after a failed one asks terminfo again. `type` must not be null,
  // as it is copied into a string.
  builtInDescription = false;
  LoadedTerminalType loaded;
  loaded.type = type;
  if (SetUpTerminal(type, descriptor)) return loaded;
  const std::string family = FamilyTerminalType(type);
  if (!family.empty() && SetUpTerminal(family.c_str(), descriptor)) {
    loaded.type = family;
    loaded.note = std::string("the terminal type '") + type + "' is not known here; it is drawn as " + family;
    return loaded;
  }
  builtInDescription = true;
  loaded.type = kBuiltInTerminalType;
  loaded.builtIn = true;
  loaded.note = std::string("the terminal type '") + type + "' is not known here; it is drawn as a plain ANSI terminal";
  return loaded;
}

void ReadTerminfoFromSystemOnly() { systemTerminfoOnly = true; }

std::string WithoutPadding(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    // A "$<" that does not begin a whole marker has length 0 and is copied as text, a byte a
    // round.
    if (const size_t padding = PaddingLength(text, at); padding != 0) {
      at += padding;
    } else {
      out.push_back(text[at++]);
    }
  }
  return out;
}

std::string CapString(const char* name) {
  if (builtInDescription) return BuiltInStringOf(name);
  const char* value = tigetstr(name);
  return Usable(value) ? WithoutPadding(value) : "";
}

std::string CapParam(const char* name, int first, int second) {
  if (builtInDescription) return BuiltInParam(name, first, second);
  const char* value = tigetstr(name);
  if (!Usable(value)) return "";
  // tiparm's result lies in a buffer that a later call may overwrite; WithoutPadding copies it at
  // once.
  const char* expanded = tiparm(value, first, second);
  return expanded != nullptr ? WithoutPadding(expanded) : "";
}

int CapNumber(const char* name) {
  if (builtInDescription) return BuiltInNumber(name);
  const int value = tigetnum(name);
  // tigetnum's -1 for absent and -2 for not numeric both become -1.
  return value >= 0 ? value : -1;
}

bool CapFlag(const char* name) {
  if (builtInDescription) return std::strcmp(name, "am") == 0;
  return tigetflag(name) > 0;
}
