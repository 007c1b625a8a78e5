// The start of either program on Linux.
#include "start/program_start.h"

#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/platform.h"
#include "host/terminal_charset.h"
#include "hostfs/drives.h"

std::string ProgramName(std::string_view argv0, std::string_view fallback) {
  const size_t slash = argv0.rfind('/');
  if (slash != std::string_view::npos) argv0.remove_prefix(slash + 1);
  if (!argv0.empty() && argv0.front() == '-') argv0.remove_prefix(1);
  return std::string(argv0.empty() ? fallback : argv0);
}

int Answer(std::FILE* stream, const std::string& text, int exitCode) {
  std::fputs(TextForTerminal(text, TextSource::Utf8).c_str(), stream);
  return std::fflush(stream) == 0 ? exitCode : 1;
}

bool StartDrivesAtWorkingDirectory(const std::string& program, bool loginShell) {
  const std::string directory = host::StartingHostDirectory();  // before the drives move the process
  if (host::StartDrivesFromEnvironment()) return true;
  const std::string text = program + ": the working directory " + directory + " is on no drive (C: is " +
                           host::DriveRoot(3) +
                           "): set VELDORIN_DRIVE_C, or another VELDORIN_DRIVE_ letter, to a directory that holds it";
  if (!loginShell) {
    Answer(stderr, text + "\n", kNoDriveExitCode);
    return false;
  }
  Answer(stderr, text + "; C: is mapped to / for this session\n", 0);
  host::MapDrive('C', "/");
  return host::StartAtHostDirectory(directory);
}

std::unique_ptr<HostPlatform> StartHostMachine(const std::string& program, const std::vector<std::string>& arguments,
                                               const TerminalChoices& choices) {
  SetCommandLine(arguments);
  std::string error;
  std::unique_ptr<HostPlatform> machine = HostPlatform::Open(program, error, choices);
  if (machine == nullptr) {
    Answer(stderr, program + ": " + error + "\n", 1);
    return nullptr;
  }
  InstallMachine(machine.get());
  ResetConsole();
  return machine;
}
