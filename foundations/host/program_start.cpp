// The start of either program on Linux.
#include "foundations/host/program_start.h"

#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/host/drives.h"
#include "foundations/host/terminal_charset.h"
#include "foundations/platform.h"

// Works out a program's name for messages, prints text with an exit code, and starts the machine,
// reporting a failed start through that same printing.
std::string ProgramName(std::string_view argv0, std::string_view fallback) {
  const size_t slash = argv0.rfind('/');
  if (slash != std::string_view::npos) argv0.remove_prefix(slash + 1);
  // "/bin/-menu" gives "menu"; "-" alone or a trailing slash leaves nothing, so the fallback is
  // used.
  if (!argv0.empty() && argv0.front() == '-') argv0.remove_prefix(1);
  return std::string(argv0.empty() ? fallback : argv0);
}

int Answer(std::FILE* stream, const std::string& text, int exitCode) {
  std::fputs(TextForTerminal(text, TextSource::Utf8).c_str(), stream);
  // A failed flush, as on a full disk, turns even exit code 0 into 1.
  return std::fflush(stream) == 0 ? exitCode : 1;
}

std::unique_ptr<HostPlatform> StartHostMachine(const std::string& program,
                                               const std::vector<std::string>& arguments) {
  host::StartDrivesFromEnvironment();
  RemoveLeftoverTemporaryFiles();
  SetCommandLine(arguments);
  std::string error;
  std::unique_ptr<HostPlatform> machine = HostPlatform::Open(error);
  if (machine == nullptr) {
    Answer(stderr, program + ": " + error + "\n", 1);
    return nullptr;
  }
  // Only a raw pointer is passed; the caller owns the machine and must keep it alive while
  // installed.
  InstallMachine(machine.get());
  ResetConsole();
  return machine;
}
