// `veldorin --versions` and `veldorin --restore ID`: the earlier versions of ARRAY.VLD and
// VELDORIN.VLD that saves kept in the menu's directory (the current directory), listed with what
// changed from each to the next, and one of them put back. Neither needs a terminal; the restore
// saves through the save lock, so it needs a machine installed, one without a screen will do.
#pragma once

#include <string>
#include <string_view>

// One line a version, newest first: its id, its file, who replaced it and what changed from it
// to the next newer version of its file, or to the file as it is now. No line when none is kept.
std::string VersionsText();

struct RestoreOutcome {
  int exitCode = 0;
  std::string out;    // what was put back and the changes it undid, one line each
  std::string error;  // why nothing was put back
};

// Puts the version `id` back whole, through UpdateFile, logged; the file it replaces is kept
// as a version in turn: `keep` of each file at most (the setting), and none of the others
// removed for it when the setting keeps none.
RestoreOutcome RestoreVersion(std::string_view program, std::string_view id, int keep);
