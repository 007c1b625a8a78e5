// The current drive and directory as DOS keeps them, over the host drives.
#include <string>

#include "foundations/dos.h"
#include "foundations/run_time_error.h"
#include "hostfs/drives.h"

// Passes DOS path questions to the host drive layer and turns its answers into DOS text, codes or,
// for ChangeDirectory, a run-time error that ends the program.
std::string CurrentDirectory(int drive, size_t max) {
  std::string text = host::DriveCurrentDirectoryText(drive);
  // A longer path is cut without notice; kWholeDirectory is npos, so it never cuts.
  if (text.size() > max) text.resize(max);
  return text;
}

int TryChangeDirectory(std::string_view path) { return host::ChangeDosDirectory(path); }

void ChangeDirectory(std::string_view path) {
  int code = TryChangeDirectory(path);
  if (code == 0) return;
  // Names just the drive: "D:\WP" is reported as "D:".
  if (code == kInvalidDrive) RunTimeError(code, "drive " + std::string(path.substr(0, 2)) + ", which does not exist");
  RunTimeError(code, "directory " + std::string(path) + ", which cannot be entered");
}

std::string FullPath(std::string_view name) {
  host::ResolvedPath resolved = host::ResolveDosPath(name);
  return host::DosPathText(resolved.drive, resolved.parts);
}
