// The terminal benchmark: the menu program, dialog, whiptail, pdmenu and a floor in an 80x25
// pseudo-terminal, each run the same number of times after a warm-up, then all of them at rest
// together; prints one table and writes it as Markdown when asked. Never fails on a figure.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/terminal/measure.h"
#include "bench/terminal/report.h"
#include "bench/terminal/subjects.h"

namespace {

// An empty menu, staticMenu or markdown means the flag was not given. The three peers have default
// paths, so they are measured without any flag where those files exist.
struct Flags {
  std::string menu;
  std::string staticMenu;  // a build linked with its own curses and C++ runtime, to compare
  std::string dialog = "/usr/bin/dialog";
  std::string whiptail = "/usr/bin/whiptail";
  std::string pdmenu = "/usr/bin/pdmenu";
  int runs = 11;
  int warmup = 2;
  int restSeconds = 60;
  int quietMs = 200;
  std::string markdown;
  bool verbose = false;
  // The terminal type and locale every program runs with.
  std::string term = "xterm-256color";
  std::string locale = "C.UTF-8";
};

constexpr const char* kUsage =
    "usage: terminal_bench [--menu PATH] [--menu-static PATH] [--dialog PATH] [--whiptail PATH]\n"
    "                      [--pdmenu PATH] [--runs N]\n"
    "                      [--warmup N] [--rest-seconds S] [--quiet-ms MS] [--markdown FILE]\n"
    "                      [--term TERM] [--locale LOCALE] [--verbose]\n"
    "A program that is not there is left out of the table.\n";

// Walks the arguments in pairs of name and value; --verbose is the one flag that stands alone. On
// false, flags may already be partly filled, so main prints the usage and stops instead of using
// it. A flag given twice keeps its last value.
bool ParseFlags(int argc, char** argv, Flags& flags) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--verbose") {
      flags.verbose = true;
      continue;
    }
    // The value is fetched before the name is looked at, so this must come first: argv[++i] would
    // otherwise run past the last argument.
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (name == "--menu") {
      flags.menu = value;
    } else if (name == "--menu-static") {
      flags.staticMenu = value;
    } else if (name == "--dialog") {
      flags.dialog = value;
    } else if (name == "--whiptail") {
      flags.whiptail = value;
    } else if (name == "--pdmenu") {
      flags.pdmenu = value;
    } else if (name == "--markdown") {
      flags.markdown = value;
    } else if (name == "--term") {
      flags.term = value;
    } else if (name == "--locale") {
      flags.locale = value;
    } else if (name == "--runs" || name == "--warmup" || name == "--rest-seconds" || name == "--quiet-ms") {
      char* end = nullptr;
      long number = std::strtol(value.c_str(), &end, 10);
      // Text after the digits, as in "20x", is refused. The upper bound also catches a number too
      // large for long, since strtol then returns LONG_MAX, and it keeps the cast to int exact.
      if (*end != '\0' || number < 0 || number > 100000) return false;
      // The last arm needs no test of its own, because the condition above lets in just these four
      // names. A fifth numeric flag has to be added in both places.
      int& target = name == "--runs"           ? flags.runs
                    : name == "--warmup"       ? flags.warmup
                    : name == "--rest-seconds" ? flags.restSeconds
                                               : flags.quietMs;
      target = static_cast<int>(number);
    } else {
      return false;
    }
  }
  // With no kept run there would be nothing to take a median of. Zero is accepted for the other
  // three numbers.
  return flags.runs > 0;
}

// The test for an empty path makes an omitted --menu or --menu-static count as a program that is
// absent.
bool Executable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// The same failure in every run is one note.
bench::Notes Collapse(const bench::Notes& notes) {
  // The map sorts by text, so this list keeps the order in which the notes first came up.
  std::vector<std::string> order;
  std::map<std::string, int> counts;
  for (const std::string& note : notes) {
    // The old count is compared, so a note enters the order once. The notes A, B, A become "A (2
    // times)" and "B".
    if (counts[note]++ == 0) order.push_back(note);
  }
  bench::Notes collapsed;
  for (const std::string& note : order) {
    collapsed.push_back(counts[note] > 1 ? note + " (" + std::to_string(counts[note]) + " times)" : note);
  }
  return collapsed;
}

}  // namespace

int main(int argc, char** argv) {
  Flags flags;
  if (!ParseFlags(argc, argv, flags)) {
    std::cerr << kUsage;
    return 2;
  }
  bench::Notes notes;
  // Declared at the top level of main so that it stays in scope through the runs and the rest
  // period: both builds of the menu program are set up from it.
  TempDir menuDirectory;
  bench::WriteMenuFiles(menuDirectory);

  std::vector<bench::Subject> subjects;
  if (Executable(flags.menu)) {
    subjects.push_back(bench::MenuSubject(flags.menu, menuDirectory));
  } else {
    notes.push_back("veldorin: not measured (" +
                    (flags.menu.empty() ? std::string("no --menu given") : flags.menu + " is not there") + ")");
  }
  // No note is written when this one is absent, since it is an optional comparison and not one of
  // the expected columns.
  if (Executable(flags.staticMenu)) {
    subjects.push_back(bench::MenuSubject(flags.staticMenu, menuDirectory, "veldorin static"));
  }
  if (Executable(flags.dialog)) {
    subjects.push_back(bench::DialogSubject(flags.dialog));
  } else {
    notes.push_back("dialog: not measured (" + flags.dialog + " is not there)");
  }
  if (Executable(flags.whiptail)) {
    subjects.push_back(bench::WhiptailSubject(flags.whiptail));
  } else {
    notes.push_back("whiptail: not measured (" + flags.whiptail + " is not there)");
  }
  TempDir pdmenuDirectory;
  if (Executable(flags.pdmenu)) {
    subjects.push_back(bench::PdmenuSubject(flags.pdmenu, pdmenuDirectory));
  } else {
    notes.push_back("pdmenu: not measured (" + flags.pdmenu + " is not there)");
  }
  // The floor needs no program path and joins unconditionally, so the list of subjects is never
  // empty.
  subjects.push_back(bench::FloorSubject());
  // A subject with a child cycle carries a second set of session options, used by MeasureChild.
  // Both sets need the same terminal and locale, or the two sessions would not be comparable.
  for (bench::Subject& subject : subjects) {
    subject.options.term = flags.term;
    subject.options.locale = flags.locale;
    if (subject.child) {
      subject.child->options.term = flags.term;
      subject.child->options.locale = flags.locale;
    }
  }

  // The timeout and childSettle keep the defaults of MeasureOptions; no flag changes them.
  bench::MeasureOptions options;
  options.quiet = std::chrono::milliseconds(flags.quietMs);
  options.verbose = flags.verbose;

  std::map<std::string, bench::Samples> samples;
  // Collects each interaction name once, in the order first seen, which becomes the order of the
  // table's rows. Subjects that share a name share a row.
  std::vector<std::string> interactionNames;
  for (const bench::Subject& subject : subjects) {
    for (const bench::Interaction& interaction : subject.interactions) {
      if (std::find(interactionNames.begin(), interactionNames.end(), interaction.name) == interactionNames.end()) {
        interactionNames.push_back(interaction.name);
      }
    }
  }
  // Runs go round the programs in turn, so that a slow moment of the machine falls on all alike.
  for (int run = 0; run < flags.warmup + flags.runs; ++run) {
    // With 2 warm-ups and 11 runs the loop counts from 0 to 12: 0 and 1 are shown as warm-up 1 and
    // 2, and 2 is shown as run 1.
    const bool kept = run >= flags.warmup;
    std::cerr << (kept ? "run " : "warm-up ") << (kept ? run - flags.warmup + 1 : run + 1) << "\n";
    for (const bench::Subject& subject : subjects) {
      bench::Samples warmup;
      // A warm-up goes through the same measuring calls, but its samples land in a local map that
      // is dropped at the end of the pass.
      bench::Samples& into = kept ? samples[subject.name] : warmup;
      bench::Notes runNotes;
      bench::MeasureKeys(subject, options, into, runNotes);
      bench::MeasureChild(subject, options, into, runNotes);
      // Notes of a warm-up are dropped as well, so the "times" that Collapse prints count kept
      // runs.
      if (kept) notes.insert(notes.end(), runNotes.begin(), runNotes.end());
    }
  }
  std::cerr << "at rest for " << flags.restSeconds << " s\n";
  // Called once, after the runs, so each rest figure has at most one sample per subject and is
  // printed without a range.
  bench::MeasureRest(subjects, std::chrono::seconds(flags.restSeconds), options, samples, notes);

  std::vector<std::string> names;
  for (const bench::Subject& subject : subjects) names.push_back(subject.name);
  const std::string conditions =
      "80×25 pseudo-terminal read through libvterm (TERM=" + flags.term + ", LC_ALL=" + flags.locale +
      "); medians "
      "of " +
      std::to_string(flags.runs) + " runs after " + std::to_string(flags.warmup) +
      " warm-up runs, (min–max); a frame is complete " + std::to_string(flags.quietMs) +
      " ms after its last byte; at rest: one " + std::to_string(flags.restSeconds) + " s period.";
  // Ratios and targets are the menu program's; without it the table shows the others alone.
  const std::string reference = Executable(flags.menu) ? "veldorin" : "";
  const bench::Table table =
      bench::BuildTable(names, reference, interactionNames, samples, flags.restSeconds, conditions);
  // Must get the same restSeconds as BuildTable, because the labels of the rest rows contain that
  // number and are looked up by their text.
  const std::vector<bench::Target> targets = bench::CheckTargets(table, flags.restSeconds);
  notes = Collapse(notes);
  bench::PrintText(table, targets, notes, std::cout);
  if (!flags.markdown.empty()) {
    std::ofstream out(flags.markdown);
    bench::PrintMarkdown(table, targets, notes, out);
    // A file that could not be opened leaves the stream failed and the printing without effect, so
    // one test here covers that too. The exit status stays 0.
    if (!out) std::cerr << "cannot write " << flags.markdown << "\n";
  }
  return 0;
}
