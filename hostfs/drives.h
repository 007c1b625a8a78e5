// Drive letters and DOS paths over host directories. Each mapped drive has a root (a real
// path) and a current directory of its own; the process's working directory always follows
// the current drive's, so that children start there. DOS paths take backslashes or slashes;
// "." and ".." are resolved by text and never climb above the drive's root; each part is
// found as DOS finds names: exactly, else the one name that matches ignoring case, else the
// first such name in name order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// --- setting the drives up -------------------------------------------------------------
// No drive mapped. The next use of the drives maps them from the environment unless a drive
// is mapped by hand first.
void ResetDrives();
// Maps a drive letter to a host directory; false when it is not a directory. Its current
// directory is its root.
bool MapDrive(char letter, const std::string& hostDirectory);
// Makes the drive whose root is the longest prefix of hostPath current, with hostPath as its
// current directory, and moves the process there; false when no mapped drive holds it (the
// lowest mapped drive from C: on is then current, at its root).
bool StartAtHostDirectory(const std::string& hostPath);
// C: to / (or VELDORIN_DRIVE_C), every other letter X to VELDORIN_DRIVE_X where set, and the
// host's working directory as the current drive and directory. False when no mapped drive
// holds the working directory (see StartAtHostDirectory).
bool StartDrivesFromEnvironment();
// The host's working directory ("/" when it is unknown).
std::string StartingHostDirectory();

// --- what the drives hold -----------------------------------------------------------------
// Drive numbers are DOS's: 1 is A:, 3 is C:.
int CurrentDriveNumber();
bool DriveMapped(int drive);
std::string DriveRoot(int drive);
// The DOS text of a drive's current directory, "C:\WP" ("C:\" at the root); for an unmapped
// drive its letter, colon and backslash.
std::string DriveCurrentDirectoryText(int drive);
// The host path of the current drive's current directory.
std::string CurrentHostDirectory();

// --- paths --------------------------------------------------------------------------------
struct ResolvedPath {
  int error = 0;                   // 0; 2 last part missing; 3 a directory on the way missing; 15 no drive
  int drive = 0;                   // the drive the path lies on
  std::vector<std::string> parts;  // below the root: host names where found, else as given
  std::string hostPath;
};
ResolvedPath ResolveDosPath(std::string_view dosPath);
// The DOS text of a resolved path: "C:\WP\FILE.TXT".
std::string DosPathText(int drive, const std::vector<std::string>& parts);

// The entry of `hostDirectory` that `name` stands for, as DOS finds names; "" when none.
std::string FindName(const std::string& hostDirectory, std::string_view name);

// Changes drive and directory as DOS function 3Bh with a leading drive does; 0 or the DOS
// error (15 unknown drive, 3 no such directory), and nothing changed then.
int ChangeDosDirectory(std::string_view path);

// The two names compared as DOS compares them: letters without regard to case.
bool SameDosName(std::string_view a, std::string_view b);

}  // namespace host
