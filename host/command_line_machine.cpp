// The screenless machine of a command-line task (see command_line_machine.h).
#include "host/command_line_machine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "basics/dos_errors.h"
#include "host/child.h"
#include "host/clock.h"
#include "host/terminal_charset.h"
#include "hostfs/save_lock.h"

namespace {

// Stands in for a screen, keyboard and printer with fixed answers, so code written against
// Platform runs unattended. Output calls do nothing, key requests get Esc or no key, and printing
// and child programs report failure. Time, directory and environment come from the same host
// functions that HostPlatform uses.
constexpr uint8_t kEscape = 27;
constexpr uint8_t kNoPrinter = 0x09;

}  // namespace

void CommandLineMachine::Present(const uint8_t*, int, int, bool) {}

void CommandLineMachine::Teletype(uint8_t, uint8_t) {}

PcKey CommandLineMachine::ReadKey() { return PcKey{kEscape, 1}; }

bool CommandLineMachine::WaitForKey(int ms) {
  // No key can cut the wait short, so the full time passes.
  Sleep(ms);
  return false;
}

DateTime CommandLineMachine::Now() { return LocalDateTime(); }

long CommandLineMachine::MonotonicMs() { return ::MonotonicMs(); }

void CommandLineMachine::Sleep(int ms) {
  if (ms <= 0) return;
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000};
  // nanosleep writes the unslept time back into left, so an interrupted wait resumes instead of
  // starting over.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

uint8_t CommandLineMachine::PrinterStatus() { return kNoPrinter; }

PrinterResult CommandLineMachine::PrinterWrite(uint8_t) { return kDeviceWriteFault; }

// A negative errno is also how HostPlatform reports a child that could not start.
int CommandLineMachine::RunChild(const ChildRequest&) { return -ENOSYS; }

std::string CommandLineMachine::ProgramDirectory() { return ExecutableDirectory(); }

std::string CommandLineMachine::Environment(const std::string& name) { return EnvironmentVariable(name); }

void CommandLineMachine::EndProgram(int exitCode, const std::string& finalText) {
  // std::exit does not unwind the stack, so destructors of the callers' locals cannot remove the
  // lock.
  host::RemovePendingSaveLock();
  std::fputs(TextForTerminal(finalText).c_str(), stdout);
  std::fflush(stdout);
  std::exit(exitCode);
}
