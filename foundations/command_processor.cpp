// Running programs: RunProgram and the command processor it stands in for. The command
// processor runs a program directly, without a shell parsing the line (the entry's directory
// first, then the search path for a bare name), or an interactive shell; any other program is
// looked up in the current directory and, for a bare name, beside the running program
// (SETUPVLD.EXE is installed there as setupvld). Locked, it takes only files that nobody but
// root can change, and passes over the others.
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "foundations/command_words.h"
#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/platform.h"
#include "hostfs/drives.h"
#include "hostfs/host_paths.h"
#include "hostfs/program_trust.h"
#include "hostfs/user_account.h"

namespace {

constexpr size_t kMaxProgramPath = 79;
constexpr size_t kMaxCommandTail = 126;

bool locked = false;

std::string_view TrimLeadingBlanks(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

bool EndsWithShellExtension(std::string_view name) {
  return name.size() > 3 && host::SameDosName(name.substr(name.size() - 3), ".sh");
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// What a host file is worth as a program: run directly, run by /bin/sh, or in the way.
enum class Runnable { No, Directly, ByShell, InTheWay };

Runnable RunnableFile(const std::string& hostPath) {
  const host::PathKind kind = host::KindOfPath(hostPath);
  if (kind == host::PathKind::Missing) return Runnable::No;
  if (kind != host::PathKind::RegularFile) return Runnable::InTheWay;
  if (host::MayExecute(hostPath)) return Runnable::Directly;
  return EndsWithShellExtension(hostPath) ? Runnable::ByShell : Runnable::InTheWay;
}

// Locked: whether nobody but root can change what running the file runs (for a file that
// /bin/sh runs, /bin/sh too); a file that others can change is noted as passed over.
bool RootsAloneOrPassedOver(std::vector<PassedOverProgram>& passedOver, const std::string& hostPath, bool byShell) {
  if (!locked) return true;
  std::string why = host::WhyProgramNotRootsAlone(hostPath);
  if (why.empty() && byShell) {
    if (why = host::WhyProgramNotRootsAlone("/bin/sh"); !why.empty()) why = "/bin/sh, which runs it: " + why;
  }
  if (why.empty()) return true;
  passedOver.push_back({hostPath, why});
  return false;
}

// Takes the first candidate that can be run; notes one that is in the way.
bool TakeRunnable(CommandProgram& program, const std::string& hostPath) {
  const Runnable runnable = RunnableFile(hostPath);
  switch (runnable) {
    case Runnable::Directly:
    case Runnable::ByShell:
      if (!RootsAloneOrPassedOver(program.passedOver, hostPath, runnable == Runnable::ByShell)) return false;
      program.hostPath = hostPath;
      program.byShell = runnable == Runnable::ByShell;
      return true;
    case Runnable::InTheWay: program.blocked = true; return false;
    case Runnable::No: return false;
  }
  return false;
}

// The host file a DOS path names, trying the path as given and then with ".sh".
void FindInDosDirectory(CommandProgram& program, const std::string& dosPath) {
  for (const std::string& candidate : {dosPath, dosPath + ".sh"}) {
    const host::ResolvedPath resolved = host::ResolveDosPath(candidate);
    if (resolved.error == 0 && TakeRunnable(program, resolved.hostPath)) return;
  }
}

// The DOS path a program word names: below the program directory unless it names a drive or
// begins at a root.
std::string ProgramPathText(std::string_view programDirectory, const std::string& word) {
  if (programDirectory.empty() || word.front() == '\\' || word.front() == '/' || HasDrive(word)) return word;
  return std::string(programDirectory) + "\\" + word;
}

int StartError(int status) { return status < 0 ? -status : 0; }

CommandOutcome RunFound(const CommandProgram& program, const std::vector<std::string>& arguments) {
  ChildRequest request;
  if (program.byShell) request.argv.push_back("/bin/sh");
  request.argv.push_back(program.hostPath);
  request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
  request.workingDirectory = host::CurrentHostDirectory();
  PresentScreen();
  const int status = Machine().RunChild(request);
  EnterTeletype();
  CommandOutcome outcome{CommandResult::Ran, status, Machine().ChildEndingSignal(), program.program, {}};
  if (const int error = StartError(status); error != 0) {
    outcome.result =
        error == EACCES || error == EPERM || error == EISDIR ? CommandResult::AccessDenied : CommandResult::CannotStart;
  }
  return outcome;
}

// Nothing ran: the screen so far is shown, and what follows goes below it as after a child.
CommandOutcome NotRun(CommandResult result, std::string program) {
  PresentScreen();
  EnterTeletype();
  return CommandOutcome{result, 0, "", std::move(program), {}};
}

std::string InteractiveShell() {
  if (const std::string comspec = EnvironmentValue("COMSPEC"); !host::SameDosName(comspec, kCommandProcessorName)) {
    return comspec;  // the host's own command processor
  }
  if (std::string shell = Machine().Environment("SHELL"); !shell.empty()) return shell;
  if (std::string shell = host::LoginShell(); !shell.empty()) return shell;
  return "/bin/sh";
}

CommandOutcome RunShell() {
  ChildRequest request;
  request.argv.push_back(InteractiveShell());
  request.workingDirectory = host::CurrentHostDirectory();
  PresentScreen();
  const int status = Machine().RunChild(request);
  EnterTeletype();
  return CommandOutcome{CommandResult::Ran, status, Machine().ChildEndingSignal(), request.argv.front(), {}};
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

CommandOutcome RunOtherProgram(const std::string& path, std::string_view tail) {
  const std::vector<std::string> candidates = ProgramCandidates(path);
  CommandProgram program;
  program.program = path;
  for (const std::string& candidate : candidates) {
    const host::ResolvedPath resolved = host::ResolveDosPath(candidate);
    if (resolved.error == 0 && TakeRunnable(program, resolved.hostPath)) break;
  }
  const std::string directory = Machine().ProgramDirectory();
  if (program.hostPath.empty() && !directory.empty() && path.find_first_of("\\/:") == std::string::npos) {
    for (const std::string& candidate : candidates) {
      const std::string name = host::FindName(directory, candidate);
      if (!name.empty() && TakeRunnable(program, directory + "/" + name)) break;
    }
  }
  // DOS could not start it; its callers say so if they wish.
  if (program.hostPath.empty()) {
    return CommandOutcome{program.blocked ? CommandResult::AccessDenied : CommandResult::NotFound, 0, "", path, {}};
  }
  return RunFound(program, CommandWords(tail));
}

}  // namespace

void LockCommandProcessor(bool on) { locked = on; }

bool CommandProcessorLocked() { return locked; }

std::string FindOnSearchPath(std::string_view name, std::string_view searchPath,
                             std::vector<PassedOverProgram>* passedOver) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::string();
  std::vector<PassedOverProgram> notTaken;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(searchPath.find(':', start), searchPath.size());
    std::string directory(searchPath.substr(start, end - start));
    if (directory.empty()) directory = ".";
    const std::string candidate = directory + "/" + std::string(name);
    if (RunnableFile(candidate) == Runnable::Directly && RootsAloneOrPassedOver(notTaken, candidate, false)) {
      if (passedOver != nullptr) passedOver->insert(passedOver->end(), notTaken.begin(), notTaken.end());
      return candidate;
    }
    if (end == searchPath.size()) break;
    start = end + 1;
  }
  if (passedOver != nullptr) passedOver->insert(passedOver->end(), notTaken.begin(), notTaken.end());
  return std::string();
}

std::string CommandSearchPath() { return Machine().Environment("PATH"); }

CommandProgram FindCommandProgram(std::string_view programDirectory, std::string_view command,
                                  std::string_view searchPath) {
  CommandProgram program;
  const std::vector<std::string> words = CommandWords(command);
  if (words.empty() || words.front().empty()) return program;
  const std::string& word = words.front();
  if (word.front() == '/') {
    program.program = word;
    TakeRunnable(program, word);
    return program;
  }
  program.program = ProgramPathText(programDirectory, word);
  FindInDosDirectory(program, program.program);
  if (program.hostPath.empty() && word.find_first_of("\\/") == std::string::npos) {
    const std::string onPath = FindOnSearchPath(word, searchPath, &program.passedOver);
    if (!onPath.empty()) {
      program.hostPath = onPath;
      program.blocked = false;
    }
  }
  return program;
}

CommandOutcome RunCommandIn(std::string_view programDirectory, std::string_view command) {
  if (HoldsControlByte(command)) {
    return NotRun(CommandResult::ControlCharacter,
                  ProgramPathText(programDirectory, std::string(TrimLeadingBlanks(command))));
  }
  std::vector<std::string> words = CommandWords(command);
  const CommandProgram program = FindCommandProgram(programDirectory, command, CommandSearchPath());
  if (program.hostPath.empty()) {
    if (!program.passedOver.empty()) {
      CommandOutcome refused = NotRun(CommandResult::NotRootsAlone, program.program);
      refused.why = program.passedOver.front().hostPath + ": " + program.passedOver.front().why;
      return refused;
    }
    return NotRun(program.blocked ? CommandResult::AccessDenied : CommandResult::NotFound, program.program);
  }
  words.erase(words.begin());
  return RunFound(program, words);
}

bool IsCommandProcessor(std::string_view path) {
  return host::SameDosName(path, EnvironmentValue("COMSPEC")) || host::SameDosName(path, kCommandProcessorName);
}

CommandOutcome RunProgram(std::string_view path, std::string_view tail) {
  path = path.substr(0, std::min(path.size(), kMaxProgramPath));
  tail = tail.substr(0, std::min(tail.size(), kMaxCommandTail));
  if (!IsCommandProcessor(path)) return RunOtherProgram(std::string(path), tail);
  std::string_view switches = TrimLeadingBlanks(tail);
  if (switches.size() >= 2 && switches[0] == '/' && (switches[1] == 'C' || switches[1] == 'c')) {
    return RunCommandIn("", switches.substr(2));
  }
  return RunShell();  // " /E" and anything else: the command processor stays for the user
}
