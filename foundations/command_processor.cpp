// Running programs: RunProgram and the command processor it stands in for. The command
// processor runs the program a DOS path names directly, without a shell parsing the line, or
// an interactive shell; any other program is looked up in the current directory and, for a
// bare name, beside the running program (SETUPVLD.EXE is installed there as setupvld).
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/host/drives.h"
#include "foundations/platform.h"

namespace {

constexpr size_t kMaxProgramPath = 79;
constexpr size_t kMaxCommandTail = 126;

int lastReturnCode = -1;

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t start = 0;
  while ((start = text.find_first_not_of(' ', start)) != std::string_view::npos) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

std::string_view TrimLeadingBlanks(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

bool IsRegularFile(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithShellExtension(std::string_view name) {
  return name.size() > 3 && host::SameDosName(name.substr(name.size() - 3), ".sh");
}

// The host file a DOS name stands for, trying each candidate name in turn; "" when none.
std::string FindProgram(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    host::ResolvedPath resolved = host::ResolveDosPath(candidate);
    if (resolved.error == 0 && IsRegularFile(resolved.hostPath)) return resolved.hostPath;
  }
  return std::string();
}

void RunFound(const std::string& hostPath, const std::vector<std::string>& arguments) {
  ChildRequest request;
  if (EndsWithShellExtension(hostPath)) request.argv.push_back("/bin/sh");
  request.argv.push_back(hostPath);
  request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
  request.workingDirectory = host::CurrentHostDirectory();
  PresentScreen();
  lastReturnCode = Machine().RunChild(request);
  EnterTeletype();
}

// " /C path args": the path ends at the first blank after its last backslash.
size_t CommandPathEnd(std::string_view line) {
  size_t lastBackslash = line.rfind('\\');
  return line.find(' ', lastBackslash == std::string_view::npos ? 0 : lastBackslash);
}

void RunCommand(std::string_view line) {
  line = TrimLeadingBlanks(line);
  if (line.empty()) return;
  size_t blank = CommandPathEnd(line);
  std::vector<std::string> arguments = blank == std::string_view::npos ? std::vector<std::string>() : Words(line.substr(blank));
  std::string found = CommandProgramFile(line);
  if (found.empty()) {
    // As the command processor says it, on the screen the child would have written to.
    WriteText("Bad command or file name");
    NewLine();
    PresentScreen();
    EnterTeletype();
    return;
  }
  RunFound(found, arguments);
}

std::string InteractiveShell() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    std::string value = Machine().Environment(name);
    if (!value.empty()) return value;
  }
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_shell != nullptr && *user->pw_shell != '\0')
    return user->pw_shell;
  return "/bin/sh";
}

void RunShell() {
  ChildRequest request;
  request.argv.push_back(InteractiveShell());
  request.workingDirectory = host::CurrentHostDirectory();
  PresentScreen();
  Machine().RunChild(request);
  EnterTeletype();
}

// The names a DOS program name may have on the host: as given, without a DOS program
// extension, and as a shell script.
std::vector<std::string> ProgramCandidates(const std::string& path) {
  std::vector<std::string> candidates{path};
  std::string stem = path;
  size_t dot = path.rfind('.');
  size_t separator = path.find_last_of("\\/:");
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
    std::string_view extension = std::string_view(path).substr(dot);
    if (host::SameDosName(extension, ".EXE") || host::SameDosName(extension, ".COM") ||
        host::SameDosName(extension, ".BAT")) {
      stem = path.substr(0, dot);
      candidates.push_back(stem);
    }
  }
  candidates.push_back(stem + ".sh");
  return candidates;
}

void RunOtherProgram(const std::string& path, std::string_view tail) {
  std::vector<std::string> candidates = ProgramCandidates(path);
  std::string found = FindProgram(candidates);
  if (found.empty() && path.find_first_of("\\/:") == std::string::npos) {
    std::string directory = Machine().ProgramDirectory();
    for (const std::string& candidate : candidates) {
      if (directory.empty()) break;
      std::string name = host::FindName(directory, candidate);
      if (!name.empty() && IsRegularFile(directory + "/" + name)) {
        found = directory + "/" + name;
        break;
      }
    }
  }
  if (found.empty()) return;  // DOS could not start it; no caller reports that
  RunFound(found, Words(tail));
}

}  // namespace

std::string CommandProgramFile(std::string_view line) {
  line = TrimLeadingBlanks(line);
  if (line.empty()) return std::string();
  std::string path(line.substr(0, CommandPathEnd(line)));
  return FindProgram({path, path + ".sh"});
}

bool IsCommandProcessor(std::string_view path) {
  return host::SameDosName(path, EnvironmentValue("COMSPEC")) || host::SameDosName(path, kCommandProcessorName);
}

int ChildReturnCode() { return lastReturnCode; }

void RunProgram(std::string_view path, std::string_view tail) {
  lastReturnCode = -1;
  path = path.substr(0, std::min(path.size(), kMaxProgramPath));
  tail = tail.substr(0, std::min(tail.size(), kMaxCommandTail));
  if (!IsCommandProcessor(path)) {
    RunOtherProgram(std::string(path), tail);
    return;
  }
  std::string_view switches = TrimLeadingBlanks(tail);
  if (switches.size() >= 2 && switches[0] == '/' && (switches[1] == 'C' || switches[1] == 'c')) {
    RunCommand(switches.substr(2));
    return;
  }
  RunShell();  // " /E" and anything else: the command processor stays for the user
}
