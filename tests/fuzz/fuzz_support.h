// What the fuzz targets share: one scratch directory as drive C: and current directory for the
// whole run, a fresh fake machine, console and drives for each input, and the checks of how a
// run may end. A broken invariant prints what broke and aborts, which libFuzzer reports as a
// crash with the input that caused it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "foundations/console.h"
#include "foundations/run_time_error.h"
#include "hostfs/drives.h"
#include "tests/support/fake_machine.h"
#include "tests/support/machine_test.h"
#include "tests/support/temp_dir.h"

namespace fuzz {

[[noreturn]] inline void Broken(const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void Require(bool condition, const std::string& what) {
  if (!condition) Broken(what);
}

inline TempDir& Scratch() {
  static TempDir directory;
  return directory;
}

// Empties the scratch directory and makes it drive C: and the current directory.
inline void StartInput(FakeMachine& machine) {
  const std::string& path = Scratch().Path();
  for (const auto& entry : std::filesystem::directory_iterator(path)) std::filesystem::remove_all(entry.path());
  host::ResetDrives();
  host::MapDrive('C', path);
  host::StartAtHostDirectory(path);
  machine.SetTime(DateTime{1992, 3, 14, 6, 9, 26, 0, 0});
  InstallMachine(&machine);
  ResetConsole();
}

// A reader ends in a value (it returned) or in the run-time error report of a bad number in
// that file: "Runtime error 106 at NAME, line N." and exit code 106.
inline void RequireValueOrNumberReport(const RunOutcome& outcome, std::string_view file) {
  if (outcome.returned) return;
  Require(!outcome.scriptEnded, "a reader waited for a key");
  Require(outcome.ended.has_value(), "a reader ended in no known way");
  const ProgramEnded& ended = *outcome.ended;
  Require(ended.exitCode == 106, "a reader ended with exit code " + std::to_string(ended.exitCode));
  const std::string prefix = RunTimeErrorText(106, std::string(file) + ", line ");
  const std::string start = prefix.substr(0, prefix.size() - 1);  // without the closing "."
  Require(ended.finalText.rfind(start, 0) == 0 && ended.finalText.ends_with(".\n"),
          "the report reads \"" + ended.finalText + "\"");
  const std::string number = ended.finalText.substr(start.size(), ended.finalText.size() - start.size() - 2);
  Require(!number.empty() && number.find_first_not_of("0123456789") == std::string::npos,
          "the report names no line: \"" + ended.finalText + "\"");
}

inline void WriteFile(const std::string& name, std::string_view bytes) { Scratch().Write(name, bytes); }

inline bool HasLineEnd(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace fuzz
