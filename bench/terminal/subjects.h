// The programs the benchmark measures side by side: the menu program, the menus a user would
// pick instead (dialog, whiptail and pdmenu with the same 26 entries) and a floor that only prints a
// full screen and waits. Each says how it is started, what its finished screen looks like and
// which keys it answers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/terminal_session.h"
#include "tests/support/temp_dir.h"

namespace bench {

// Whether the screen shows what a step waits for.
using ScreenTest = std::function<bool(const e2e::TerminalSession&)>;
using Press = std::function<void(e2e::TerminalSession&)>;

struct Interaction {
  std::string name;
  Press press;
  ScreenTest done;             // empty: any output at all answers the key
  bool keyToFrame = true;      // counted among the keys' frame times (not Esc: its wait is the point)
  bool loneEscape = false;     // the figure for a lone Esc
  bool repaintBudget = false;  // the bytes are held against an ideal repaint
};

// A launched program: the menu starts `childName`, which the benchmark ends itself so that the
// moment of its end is known.
struct ChildCycle {
  e2e::SessionOptions options;
  ScreenTest ready;
  Press launch;
  std::string childName;
  ScreenTest prompt;  // what stands on screen once the child has ended
  Press answer;
  ScreenTest back;           // the menu on screen again
  std::string residentNote;  // which process's memory is counted while the child runs
};

struct Subject {
  std::string name;
  e2e::SessionOptions options;
  ScreenTest ready;  // the first frame is complete
  std::vector<Interaction> interactions;
  std::optional<ChildCycle> child;
};

// The files the menu program reads (configuration, 26 entries, help) in `directory`.
void WriteMenuFiles(const TempDir& directory);

// `name` tells two builds of the menu program apart in the table.
Subject MenuSubject(const std::string& program, const TempDir& directory, const std::string& name = "veldorin");
Subject DialogSubject(const std::string& program);
Subject WhiptailSubject(const std::string& program);
// pdmenu with the same 26 entries, its menu file written in `directory`.
Subject PdmenuSubject(const std::string& program, const TempDir& directory);
Subject FloorSubject();

}  // namespace bench
