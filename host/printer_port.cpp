// LPT1 behind a device, a command or a file. Every descriptor is close-on-exec, so a child
// program never holds the printer; each byte is written on its own, unbuffered, as DOS
// completes each write to the device before the next. Output is non-blocking and waited for
// in short slices: a printer that takes nothing, a FIFO nobody reads and a print command that
// never ends hold the program for the wait at most, and a request to end cuts that short.
#include "host/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "basics/dos_errors.h"
#include "host/child.h"
#include "host/clock.h"
#include "host/signals.h"
#include "host/terminal_charset.h"
#include "hostfs/files.h"

namespace {

constexpr unsigned kParallelPrinterMajor = 6;  // /dev/lp0 and its kind
constexpr unsigned kUsbPrinterMajor = 180;     // /dev/usb/lp0 and its kind

// Words the shell handles itself, which no PATH search finds.
constexpr std::array<std::string_view, 12> kShellWords = {"exec", "eval", "command", "echo", "printf", ":",
                                                          "true", "cd",   "read",    "if",   "while",  "for"};

bool IsCharacterDevice(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Waits are cut into slices; a signal also ends a slice at once (poll gives EINTR), so a
// request to end is seen within one.
constexpr long kSliceMs = 100;
// A driver that cannot be polled says it takes bytes when it does not: the pause between tries.
constexpr int kRetryMs = 20;

// Waits until `descriptor` takes bytes or is in a state its write will report; false when
// `deadlineMs` came first or a request to end.
bool WaitUntilWritable(int descriptor, long deadlineMs) {
  for (;;) {
    if (TerminationSignal() != 0) return false;
    const long left = deadlineMs - MonotonicMs();
    if (left <= 0) return false;
    pollfd watched{descriptor, POLLOUT, 0};
    const int ready = poll(&watched, 1, static_cast<int>(std::min(left, kSliceMs)));
    if (ready < 0 && errno != EINTR) return true;  // the write tells what is wrong
    if (ready > 0) return true;
  }
}

// Waits for the process to end, until `deadlineMs`; false when it goes on, or a request to
// end came first.
bool WaitForEnd(pid_t process, long deadlineMs) {
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(process, &status, WNOHANG);
    if (ended == process || (ended < 0 && errno == ECHILD)) return true;
    if (TerminationSignal() != 0 || MonotonicMs() >= deadlineMs) return false;
    poll(nullptr, 0, static_cast<int>(kSliceMs / 2));
  }
}

void SetNonBlocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

PrinterTarget ChoosePrinterTarget(const char* setting, std::string_view searchPath) {
  if (setting != nullptr) {
    const std::string value(setting);
    if (value.empty()) return {};
    if (value[0] == '|') return {PrinterKind::Pipe, value.substr(1)};
    if (IsCharacterDevice(value)) return {PrinterKind::Device, value};
    return {PrinterKind::File, value};
  }
  if (IsCharacterDevice("/dev/lp0")) return {PrinterKind::Device, "/dev/lp0"};
  if (CommandExists("lp", searchPath)) return {PrinterKind::Pipe, "lp -o raw"};
  return {};
}

bool CommandExists(std::string_view command, std::string_view searchPath) {
  const size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  const size_t end = command.find_first_of(" \t;|&<>()", start);
  const std::string word(command.substr(start, end == std::string_view::npos ? end : end - start));
  if (word.empty()) return true;                         // the command starts with shell syntax: let the shell judge
  if (word.find('=') != std::string::npos) return true;  // a variable assignment first
  for (const std::string_view shellWord : kShellWords) {
    if (word == shellWord) return true;
  }
  if (word.find('/') != std::string::npos) return IsExecutableFile(word);
  size_t from = 0;
  while (from <= searchPath.size()) {
    size_t colon = searchPath.find(':', from);
    if (colon == std::string_view::npos) colon = searchPath.size();
    std::string directory(searchPath.substr(from, colon - from));
    if (directory.empty()) directory = ".";
    if (IsExecutableFile(directory + "/" + word)) return true;
    from = colon + 1;
  }
  return false;
}

PrinterPort::~PrinterPort() { Close(); }

bool PrinterPort::OpenDevice() {
  if (descriptor_ >= 0) return true;
  // Without O_NONBLOCK the parallel driver refuses to open a printer that is off line; the
  // status byte tells that instead. Writes wait for the printer as the BIOS does, up to a limit.
  descriptor_ = open(target_.where.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  return descriptor_ >= 0;
}

bool PrinterPort::OpenFile() {
  if (descriptor_ >= 0) return true;
  // A FIFO with no reader does not open (ENXIO) instead of waiting for one: no printer.
  descriptor_ = open(target_.where.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  return descriptor_ >= 0;
}

bool PrinterPort::TakesBytesNow() const {
  pollfd watched{descriptor_, POLLOUT, 0};
  return poll(&watched, 1, 0) > 0 && (watched.revents & POLLOUT) != 0;
}

bool PrinterPort::StartCommand() {
  if (descriptor_ >= 0) return true;
  if (broken_) return false;
  // A command that quits must give a write fault, not end this program.
  IgnoreBrokenPipes();
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  ChildStreams streams;
  streams.standardInput = ends[0];
  streams.silentOutput = true;
  command_ = StartProcess({"/bin/sh", "-c", target_.where}, "", streams);
  close(ends[0]);
  if (command_ < 0) {
    close(ends[1]);
    broken_ = true;
    return false;
  }
  descriptor_ = ends[1];
  SetNonBlocking(descriptor_);  // the command's end stays blocking, as a program expects its input
  return true;
}

uint8_t PrinterPort::Status() {
  switch (target_.kind) {
    case PrinterKind::None: return kPrinterUnavailable;
    case PrinterKind::Pipe: {
      if (broken_) return kPrinterUnavailable;
      if (descriptor_ >= 0) return TakesBytesNow() ? kPrinterReady : kPrinterBusy;
      const char* path = getenv("PATH");
      return CommandExists(target_.where, path != nullptr ? path : "/usr/bin:/bin") ? kPrinterReady
                                                                                    : kPrinterUnavailable;
    }
    case PrinterKind::File: {
      if (broken_ || !OpenFile()) return kPrinterUnavailable;
      struct statvfs space {};
      if (fstatvfs(descriptor_, &space) == 0 && space.f_bavail == 0) return kPrinterDiskFull;
      return TakesBytesNow() ? kPrinterReady : kPrinterBusy;
    }
    case PrinterKind::Device: {
      if (!OpenDevice()) return kPrinterUnavailable;
      struct stat info {};
      if (fstat(descriptor_, &info) != 0) return kPrinterUnavailable;
      const unsigned deviceMajor = major(info.st_rdev);
      if (deviceMajor != kParallelPrinterMajor && deviceMajor != kUsbPrinterMajor) {
        return TakesBytesNow() ? kPrinterReady : kPrinterBusy;
      }
      int raw = 0;
      if (ioctl(descriptor_, LPGETSTATUS, &raw) != 0) return kPrinterUnavailable;
      return deviceMajor == kParallelPrinterMajor ? ParallelPortStatus(raw) : UsbPrinterStatus(raw);
    }
  }
  return kPrinterUnavailable;
}

PrinterResult PrinterPort::Write(uint8_t byte) {
  bool open = false;
  switch (target_.kind) {
    case PrinterKind::None: break;
    case PrinterKind::Pipe: open = StartCommand(); break;
    case PrinterKind::File: open = !broken_ && OpenFile(); break;
    case PrinterKind::Device: open = OpenDevice(); break;
  }
  if (!open) return kDeviceWriteFault;
  const long deadline = MonotonicMs() + waitMs_;
  bool waited = false;
  for (;;) {
    const ssize_t written = write(descriptor_, &byte, 1);
    if (written == 1) return 0;
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      if (waited) poll(nullptr, 0, kRetryMs);
      if (!WaitUntilWritable(descriptor_, deadline)) return kDriveNotReady;
      waited = true;
      continue;
    }
    break;
  }
  const int error = errno;
  if (target_.kind == PrinterKind::Device) {
    struct stat info {};
    // The parallel driver reports a printer out of paper as ENOSPC.
    if (error == ENOSPC && fstat(descriptor_, &info) == 0 && major(info.st_rdev) == kParallelPrinterMajor) {
      return kPrinterOutOfPaper;
    }
    return kDeviceWriteFault;
  }
  Fail();  // a command that quit, or a file that cannot take more
  return kDeviceWriteFault;
}

void PrinterPort::Fail() {
  if (target_.kind == PrinterKind::Pipe) {
    CloseOutput();  // the command is waited for at the end of the program
    broken_ = true;
  }
}

void PrinterPort::CloseOutput() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
}

void PrinterPort::Close() {
  CloseOutput();
  if (command_ <= 0) return;
  const pid_t command = command_;
  command_ = -1;
  if (WaitForEnd(command, MonotonicMs() + waitMs_)) return;
  const std::string notice = std::string(program_invocation_short_name) + ": the print command \"" + target_.where +
                             "\" has not ended; it goes on by itself (process " + std::to_string(command) + ").\n";
  host::WriteAll(STDERR_FILENO, TextForTerminal(notice, TextSource::Utf8));
}
