// `veldorin --check`: VELDORIN.VLD and ARRAY.VLD in the current directory read as the menu
// program reads them, field by field, and every place where it would read something other than
// what the file's writer meant, stop with a run-time error, or launch nothing: a number that is
// not one, a letter out of place, a field cut to its length, a lone CR line end, UTF-8 text in
// a file that is not UTF-8 throughout, an entry whose drive, directory or program is not there,
// an invalid field of the printer string. Notes beside them say what the menu cannot show.
#pragma once

#include <string>
#include <vector>

struct FileFinding {
  std::string file;     // "VELDORIN.VLD" or "ARRAY.VLD"
  int line = 0;         // 1-based; 0 for the file as a whole
  std::string message;  // UTF-8; the files' own text shown as its code page 437 glyphs
  bool problem = true;  // false for a note, which leaves the exit code alone
};

std::vector<FileFinding> CheckConfigFile();
std::vector<FileFinding> CheckItemFile();

// "ARRAY.VLD:12: message" (no line number for a finding about the whole file).
std::string FindingLine(const FileFinding& finding);

// Both checks, one line per finding in `report` (and a line saying all is well when there are
// only notes); the exit code: 1 when a problem was found, else 0.
int CheckMenuFiles(std::string& report);
