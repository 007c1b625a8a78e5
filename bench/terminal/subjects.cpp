// The four programs as data: arguments, fixtures, the screens that end each step and the keys.
#include "bench/terminal/subjects.h"

#include <array>
#include <string_view>

namespace bench {
namespace {

struct Entry {
  char letter;
  const char* definition;  // at most 30 characters, plain ASCII so that every program shows it alike
  const char* program;     // in /usr/bin, as the menu program's entry names it
};

// Entry A is the launched child; the others are never run.
constexpr std::array<Entry, 26> kEntries = {{
    {'A', "Benchmark child (sleep)", "sleep 1000"},
    {'B', "Word processor", "true"},
    {'C', "Spreadsheet", "true"},
    {'D', "Accounts ledger", "true"},
    {'E', "Address book", "true"},
    {'F', "Calendar", "true"},
    {'G', "Mail", "true"},
    {'H', "Terminal emulator", "true"},
    {'I', "File manager", "true"},
    {'J', "Home directory backup", "true"},
    {'K', "Print queue", "true"},
    {'L', "Disk usage", "true"},
    {'M', "Calculator", "true"},
    {'N', "Notes", "true"},
    {'O', "Text editor", "true"},
    {'P', "Database", "true"},
    {'Q', "Inventory", "true"},
    {'R', "Payroll", "true"},
    {'S', "Invoices", "true"},
    {'T', "Project plans", "true"},
    {'U', "Chess", "true"},
    {'V', "Weather report", "true"},
    {'W', "News reader", "true"},
    {'X', "System monitor", "true"},
    {'Y', "Archive tool", "true"},
    {'Z', "Network status", "true"},
}};

constexpr std::array<const char*, 10> kHelpLines = {
    "Press the letter of an entry to run its program.",
    "F1  this help",
    "F2  add an entry to a free letter",
    "F3  delete an entry",
    "F4  change an entry",
    "F5  utilities: printer, backup count, setup, sort,",
    "    a shell and the language of the menu",
    "F10 leave the menu",
    "",
    "Press a key to go back to the menu.",
};

const std::string kMenuPrompt = "   Your choice <A - Z> : ";
const std::string kUtilitiesTitle = "Utilities - ESC to quit";
const std::string kReturnPrompt = "Press any key to return to VELDORIN...";
const std::string kLoopPrompt = "Press Enter to return to the menu...";

// A peer in the loop that a user writes around it: show the menu, run the choice, wait for
// Enter, show the menu again. The choice comes on stderr while the screen goes to the terminal.
constexpr const char* kPeerLoop =
    "exec 3>&1\n"
    "while :; do\n"
    "  choice=$(\"$@\" 2>&1 1>&3) || exit 0\n"
    "  case $choice in A) sleep 1000 ;; esac\n"
    "  printf '\\r\\n%s' 'Press Enter to return to the menu...'\n"
    "  read -r answer\n"
    "done\n";

// Where the menu program shows a letter's definition (absolute, 1-based).
e2e::Position SlotPosition(char letter) {
  return letter < 'N' ? e2e::Position{7 + (letter - 'A'), 10} : e2e::Position{7 + (letter - 'N'), 46};
}

bool ShowsDefinition(const e2e::TerminalSession& session, char letter) {
  const e2e::Position at = SlotPosition(letter);
  const std::string text = kEntries[static_cast<size_t>(letter - 'A')].definition;
  return session.Text(at.row, at.column, e2e::CellsOf(text)) == text;
}

bool MenuMainScreen(const e2e::TerminalSession& session) {
  return session.Text(21, 3, e2e::CellsOf(kMenuPrompt)) == kMenuPrompt && session.Text(23, 3, 6) == "   F1-" &&
         ShowsDefinition(session, 'A') && ShowsDefinition(session, 'B') && ShowsDefinition(session, 'Z');
}

bool MenuHelpOpen(const e2e::TerminalSession& session) {
  const std::string last = kHelpLines.back();
  return session.Text(8, 38, 4) == "Help" && session.Text(18, 12, e2e::CellsOf(last)) == last;
}

bool MenuUtilitiesOpen(const e2e::TerminalSession& session) {
  return session.Find(kUtilitiesTitle).has_value() && session.Find(" Your choice <1 - 8> : ").has_value();
}

// Back on the main screen once the window over rows 7 to 20 is gone (the key line at the
// bottom names "F1-Help", so the help window is known by its title's place).
bool MenuWindowClosed(const e2e::TerminalSession& session) {
  return session.Text(8, 38, 4) != "Help" && !session.Find(kUtilitiesTitle).has_value() && MenuMainScreen(session);
}

Press Keys(std::string bytes) {
  return [bytes](e2e::TerminalSession& session) { session.Send(bytes); };
}

Press Key(e2e::Key key) {
  return [key](e2e::TerminalSession& session) { session.Press(key); };
}

e2e::SessionOptions BaseOptions() {
  e2e::SessionOptions options;
  // The user's own settings must not favour one program: every one starts with the defaults.
  options.unsetEnvironment = {"ESCDELAY", "NO_COLOR", "DIALOGRC", "NEWT_COLORS", "COMSPEC"};
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    options.unsetEnvironment.push_back(std::string("VELDORIN_DRIVE_") + drive);
  }
  return options;
}

std::vector<std::string> PeerArguments(const std::string& program) {
  std::vector<std::string> argv = {program, "--title", "MAIN MENU", "--menu", "Your choice <A - Z>", "24", "78", "17"};
  for (const Entry& entry : kEntries) {
    argv.push_back(std::string(1, entry.letter));
    argv.push_back(entry.definition);
  }
  return argv;
}

// A peer's menu is up when its last visible entry and its buttons are drawn.
bool PeerMenu(const e2e::TerminalSession& session, std::string_view button) {
  return session.Find(kEntries[0].definition).has_value() && session.Find(kEntries[16].definition).has_value() &&
         session.Find(button).has_value();
}

Subject PeerSubject(const std::string& name, const std::string& program, std::string button) {
  Subject subject;
  subject.name = name;
  subject.options = BaseOptions();
  subject.options.argv = PeerArguments(program);
  subject.ready = [button](const e2e::TerminalSession& session) { return PeerMenu(session, button); };
  subject.interactions = {
      {"Down: next entry", Key(e2e::Key::Down), {}, true, false, false},
      {"letter M: entry M", Keys("M"), {}, true, false, false},
      {"Esc (ends the menu)", Keys("\x1b"), {}, false, true, false},
  };
  ChildCycle child;
  child.options = subject.options;
  child.options.argv = {"/bin/sh", "-c", kPeerLoop, "sh"};
  for (const std::string& word : PeerArguments(program)) child.options.argv.push_back(word);
  child.ready = subject.ready;
  child.launch = Keys("\r");  // entry A is selected at start
  child.childName = "sleep";
  child.prompt = [](const e2e::TerminalSession& session) { return session.Find(kLoopPrompt).has_value(); };
  child.answer = Keys("\r");
  child.back = subject.ready;
  child.residentNote = "the sh loop around it";
  subject.child = child;
  return subject;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

void WriteMenuFiles(const TempDir& directory) {
  directory.Write("VELDORIN.VLD", CrLfLines({"E", "113", "27", "MAIN MENU", "", "0,"}));
  std::vector<std::string> items;
  for (const Entry& entry : kEntries) {
    items.insert(items.end(), {std::string(1, entry.letter), entry.definition, "C", "\\usr\\bin", entry.program});
  }
  directory.Write("ARRAY.VLD", CrLfLines(items));
  directory.Write("HELP.VLD", CrLfLines(std::vector<std::string>(kHelpLines.begin(), kHelpLines.end())));
}

Subject MenuSubject(const std::string& program, const TempDir& directory, const std::string& name) {
  Subject subject;
  subject.name = name;
  subject.options = BaseOptions();
  subject.options.argv = {program};
  subject.options.workingDirectory = directory.Path();
  subject.options.setEnvironment["VELDORIN_LPT1"] = directory.PathOf("printer.out");
  subject.ready = MenuMainScreen;
  subject.interactions = {
      {"F1: help opens", Keys(std::string(e2e::keys::kF1)), MenuHelpOpen, true, false, true},
      {"key: help closes", Keys(" "), MenuWindowClosed, true, false, false},
      {"F5: utilities open", Keys(std::string(e2e::keys::kF5)), MenuUtilitiesOpen, true, false, false},
      {"Esc: utilities close", Keys("\x1b"), MenuWindowClosed, false, true, false},
  };
  ChildCycle child;
  child.options = subject.options;
  child.ready = MenuMainScreen;
  child.launch = Keys("A");
  child.childName = "sleep";
  child.prompt = [](const e2e::TerminalSession& session) { return session.Find(kReturnPrompt).has_value(); };
  child.answer = Keys(" ");
  child.back = MenuMainScreen;
  child.residentNote = "the menu program";
  subject.child = child;
  return subject;
}

Subject DialogSubject(const std::string& program) { return PeerSubject("dialog", program, "Cancel"); }

Subject WhiptailSubject(const std::string& program) { return PeerSubject("whiptail", program, "<Cancel>"); }

Subject PdmenuSubject(const std::string& program, const TempDir& directory) {
  // The same 26 entries as a pdmenu menu file: each runs its program.
  std::string rc = "title:MAIN MENU\nmenu:main:MAIN MENU:Your choice <A - Z>\n";
  for (const Entry& entry : kEntries) rc += std::string("exec:") + entry.definition + "::" + entry.program + "\n";
  directory.Write("pdmenurc", rc);
  Subject subject;
  subject.name = "pdmenu";
  subject.options = BaseOptions();
  subject.options.argv = {program, directory.PathOf("pdmenurc")};
  subject.ready = [](const e2e::TerminalSession& session) {
    return session.Find(kEntries[0].definition).has_value() && session.Find(kEntries[16].definition).has_value();
  };
  subject.interactions = {
      {"Down: next entry", Key(e2e::Key::Down), {}, true, false, false},
      {"Up: previous entry", Key(e2e::Key::Up), {}, true, false, false},
  };
  return subject;
}

Subject FloorSubject() {
  // A screen as full as the menu's: a double frame in colour round blank rows.
  std::string screen = "\x1b[H\x1b[2J\x1b[0;97;44m";
  const std::string rule = e2e::Repeat("═", 78);
  screen += "╔" + rule + "╗\r\n";
  for (int row = 2; row <= 24; ++row) screen += "║" + std::string(78, ' ') + "║\r\n";
  screen += "╚" + rule + "╝";
  Subject subject;
  subject.name = "floor";
  subject.options = BaseOptions();
  subject.options.argv = {"/bin/sh", "-c", "printf '%s' \"$1\"; exec cat", "sh", screen};
  subject.ready = [](const e2e::TerminalSession& session) {
    return session.Text(1, 1, 1) == "╔" && session.Text(25, 80, 1) == "╝";
  };
  // The terminal's own echo of a key, with no program woken at all: the round trip through
  // the pseudo-terminal and the emulator that every key to frame also pays.
  subject.interactions = {
      {"letter x: echoed by the pty", Keys("x"), {}, true, false, false},
  };
  return subject;
}

}  // namespace bench
