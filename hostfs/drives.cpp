// Drive letters and DOS paths over host directories (see drives.h).
#include "hostfs/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "basics/ascii.h"
#include "basics/dos_errors.h"
#include "hostfs/files.h"
#include "hostfs/host_paths.h"

namespace host {
namespace {

// Keeps one process-wide table of drives and turns DOS paths into host paths with it. Queries and
// path lookups first make sure the table has been filled, from the environment if nothing else has
// set it up. Resolving walks a DOS path part by part, matches each part against the host directory
// found so far, and changes no state. Code that switches the current drive or its directory calls
// chdir too, so that table and process agree. Each current directory is held as separate names, so
// going up is dropping the last one.
struct Drive {
  bool mapped = false;
  std::string root;                  // a real path, no trailing slash but for "/"
  std::vector<std::string> current;  // host names below the root
};

struct DriveState {
  // Slot 0 stays unmapped, so a drive number indexes the array directly and 0 can mean no drive.
  std::array<Drive, 27> drives{};  // index 1 is A:
  int currentDrive = 0;
  // Set by mapping a drive or choosing the start directory, so that a later EnsureStarted does not
  // wipe what was set by hand.
  bool started = false;
};

DriveState& Drives() {
  static DriveState state;
  return state;
}

void EnsureStarted() {
  if (!Drives().started) StartDrivesFromEnvironment();
}

int DriveOfLetter(char letter) {
  letter = AsciiUpper(letter);
  if (letter < 'A' || letter > 'Z') return 0;
  return letter - 'A' + 1;
}

char LetterOfDrive(int drive) { return static_cast<char>('A' + drive - 1); }

bool HasDrivePrefix(std::string_view path) { return path.size() >= 2 && path[1] == ':' && DriveOfLetter(path[0]) != 0; }

// The check for a trailing slash matters for the root "/": with part "wp" it gives "/wp", not
// "//wp", while "/srv/dos" gives "/srv/dos/wp".
std::string HostPathOf(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const std::string& part : parts) {
    if (path.empty() || path.back() != '/') path += '/';
    path += part;
  }
  return path;
}

// Empty pieces are skipped, so "/wp/letters" and "wp/letters" both give {"wp", "letters"}, and "/"
// or an empty path gives no parts.
std::vector<std::string> SplitHostPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The character after the root must be a slash: "/srv/data" holds "/srv/data/wp" but not
// "/srv/database".
bool RootHolds(const std::string& root, const std::string& path) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/');
}

}  // namespace

bool SameDosName(std::string_view a, std::string_view b) { return SameIgnoringAsciiCase(a, b); }

void ResetDrives() { Drives() = DriveState{}; }

bool MapDrive(char letter, const std::string& hostDirectory) {
  DriveState& state = Drives();
  state.started = true;
  int drive = DriveOfLetter(letter);
  if (drive == 0) return false;
  char resolved[PATH_MAX];
  if (realpath(hostDirectory.c_str(), resolved) == nullptr || !IsDirectory(resolved)) {
    // A failed mapping also drops whatever the letter stood for before.
    state.drives[drive] = Drive{};
    return false;
  }
  state.drives[drive] = Drive{true, resolved, {}};
  // The first drive mapped becomes the current one; mapping the current drive again moves the
  // process to its new root.
  if (state.currentDrive == 0 || state.currentDrive == drive) {
    state.currentDrive = drive;
    if (chdir(resolved) != 0) return false;  // the working directory follows the current drive
  }
  return true;
}

bool StartAtHostDirectory(const std::string& hostPath) {
  DriveState& state = Drives();
  state.started = true;
  char resolved[PATH_MAX];
  std::string path = realpath(hostPath.c_str(), resolved) != nullptr ? std::string(resolved) : hostPath;
  int best = 0;
  for (int drive = 1; drive <= 26; ++drive) {
    const Drive& d = state.drives[drive];
    // Only a strictly longer root wins, so of two drives with the same root the lower letter is
    // taken.
    if (d.mapped && RootHolds(d.root, path) && (best == 0 || d.root.size() > state.drives[best].root.size()))
      best = drive;
  }
  if (best != 0) {
    Drive& d = state.drives[best];
    // With root "/srv/dos" and path "/srv/dos/wp/letters", the rest "/wp/letters" splits into
    // {"wp", "letters"}.
    d.current = SplitHostPath(d.root == "/" ? std::string_view(path) : std::string_view(path).substr(d.root.size()));
    state.currentDrive = best;
    if (chdir(HostPathOf(d.root, d.current).c_str()) == 0) return true;
    d.current.clear();
  }
  // No drive holds the directory: the lowest mapped drive from C: on, at its root.
  for (int step = 0; step < 26; ++step) {
    // Steps 0 to 23 give drives 3 to 26 (C: to Z:), and steps 24 and 25 wrap round to 1 and 2, so
    // A: and B: are tried last.
    int drive = (step + 2) % 26 + 1;
    if (state.drives[drive].mapped) {
      state.currentDrive = drive;
      state.drives[drive].current.clear();
      if (chdir(state.drives[drive].root.c_str()) != 0) {
        // Nothing to do: the root was a directory when it was mapped.
      }
      break;
    }
  }
  return false;
}

std::string StartingHostDirectory() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
}

bool StartDrivesFromEnvironment() {
  // Must be read before any mapping, because MapDrive moves the process when it sets the current
  // drive.
  const std::string start = StartingHostDirectory();
  ResetDrives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string setting = std::string("VELDORIN_DRIVE_") + letter;
    const char* value = std::getenv(setting.c_str());
    bool mapped = value != nullptr && *value != '\0' && MapDrive(letter, value);
    // C: falls back to the host's root both when its variable is unset or empty and when it names
    // something that cannot be mapped.
    if (!mapped && letter == 'C') MapDrive('C', "/");
  }
  return StartAtHostDirectory(start);
}

int CurrentDriveNumber() {
  EnsureStarted();
  return Drives().currentDrive;
}

bool DriveMapped(int drive) {
  EnsureStarted();
  return drive >= 1 && drive <= 26 && Drives().drives[drive].mapped;
}

std::string DriveRoot(int drive) { return DriveMapped(drive) ? Drives().drives[drive].root : std::string(); }

std::string DriveCurrentDirectoryText(int drive) {
  EnsureStarted();
  // Drive 0 asks for the current drive; if there is none, the number is still 0 and the text is
  // empty.
  if (drive == 0) drive = Drives().currentDrive;
  if (drive < 1 || drive > 26) return std::string();
  if (!DriveMapped(drive)) return std::string(1, LetterOfDrive(drive)) + ":\\";
  return DosPathText(drive, Drives().drives[drive].current);
}

std::string CurrentHostDirectory() {
  EnsureStarted();
  const DriveState& state = Drives();
  if (!DriveMapped(state.currentDrive)) return std::string();
  const Drive& d = state.drives[state.currentDrive];
  return HostPathOf(d.root, d.current);
}

std::string DosPathText(int drive, const std::vector<std::string>& parts) {
  std::string text(1, LetterOfDrive(drive));
  text += ":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += '\\';
    text += parts[i];
  }
  return text;
}

std::string FindName(const std::string& hostDirectory, std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::string();
  std::string exact = hostDirectory;
  if (exact.empty() || exact.back() != '/') exact += '/';
  exact += name;
  struct stat st {};
  // lstat does not follow links, so a dangling link still counts as an existing name.
  if (lstat(exact.c_str(), &st) == 0) return std::string(name);

  DIR* directory = opendir(hostDirectory.c_str());  // glibc opens it close-on-exec
  if (directory == nullptr) return std::string();
  std::string best;
  while (dirent* entry = readdir(directory)) {
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    // The smallest name in byte order wins, so the result does not depend on the order readdir
    // gives: for "readme", "README" is chosen over "Readme".
    if (SameDosName(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  closedir(directory);
  return best;
}

ResolvedPath ResolveDosPath(std::string_view dosPath) {
  EnsureStarted();
  const DriveState& state = Drives();
  ResolvedPath result;
  result.drive = state.currentDrive;
  if (HasDrivePrefix(dosPath)) {
    result.drive = DriveOfLetter(dosPath[0]);
    dosPath.remove_prefix(2);
  }
  // An unmapped drive still gives the path's text, resolved without looking anything up.
  const bool mapped = DriveMapped(result.drive);
  if (!mapped) result.error = kInvalidDrive;
  static const Drive kUnmapped{};
  const Drive& d = mapped ? state.drives[result.drive] : kUnmapped;
  // Runs parallel to result.parts, telling which parts exist on the host; both must grow and
  // shrink together.
  std::vector<bool> found;
  if (dosPath.empty() || (dosPath[0] != '\\' && dosPath[0] != '/')) {
    result.parts = d.current;
    // The current directory's parts are taken as found without looking them up again.
    found.assign(result.parts.size(), true);
  }
  bool notADirectory = false;
  size_t start = 0;
  while (start <= dosPath.size()) {
    size_t end = dosPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = dosPath.size();
    std::string_view part = dosPath.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root ".." does nothing. Elsewhere it drops the part whether or not it was found, so
      // "C:\NEW\..\WP" succeeds without NEW if WP exists.
      if (!result.parts.empty()) {
        result.parts.pop_back();
        found.pop_back();
      }
      continue;
    }
    // Below a missing part nothing is looked up and each further part is marked missing too, so
    // the last flag speaks for the whole path so far.
    bool parentFound = found.empty() || found.back();
    std::string name;
    if (mapped && parentFound) {
      std::string parent = HostPathOf(d.root, result.parts);
      name = FindName(parent, part);
      // Tells a missing name from a parent that is a file: in "README.TXT\X" the parent exists,
      // yet the error must be path not found.
      if (name.empty() && !IsDirectory(parent)) notADirectory = true;
    }
    found.push_back(!name.empty());
    result.parts.push_back(name.empty() ? std::string(part) : name);
  }
  for (size_t i = 0; mapped && i < found.size(); ++i) {
    if (!found[i]) {
      // The first missing part decides. "\WP\NEW.TXT" with only NEW.TXT missing gives file not
      // found; with WP missing too, i is 0 of 2 parts and the result is path not found.
      result.error = (i + 1 == found.size() && !notADirectory) ? kFileNotFound : kPathNotFound;
      break;
    }
  }
  if (mapped) result.hostPath = HostPathOf(d.root, result.parts);
  return result;
}

int ChangeDosDirectory(std::string_view path) {
  EnsureStarted();
  DriveState& state = Drives();
  // Without this check an empty path would resolve to the current directory and succeed.
  if (path.empty()) return kPathNotFound;
  if (HasDrivePrefix(path)) {
    int drive = DriveOfLetter(path[0]);
    if (!DriveMapped(drive)) return kInvalidDrive;
    // A bare "D:" switches to the drive and keeps its remembered directory; "D:\WP" goes on below
    // and changes both.
    if (path.size() == 2) {
      Drive& d = state.drives[drive];
      if (chdir(HostPathOf(d.root, d.current).c_str()) != 0) {
        // Its directory has gone: the drive is taken at its root, as a fresh one.
        if (chdir(d.root.c_str()) != 0) return kInvalidDrive;
        d.current.clear();
      }
      state.currentDrive = drive;
      return 0;
    }
  }
  ResolvedPath resolved = ResolveDosPath(path);
  if (resolved.error == kInvalidDrive) return kInvalidDrive;
  if (resolved.error != 0 || !IsDirectory(resolved.hostPath)) return kPathNotFound;
  // The process moves before the table is updated, so a refused chdir leaves drive and directory
  // as they were.
  if (chdir(resolved.hostPath.c_str()) != 0) return errno == EACCES ? kAccessDenied : kPathNotFound;
  state.currentDrive = resolved.drive;
  state.drives[resolved.drive].current = resolved.parts;
  return 0;
}

}  // namespace host
