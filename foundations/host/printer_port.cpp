// LPT1 behind a device, a command or a file. Every descriptor is close-on-exec, so a child
// program never holds the printer; each byte is written on its own, unbuffered, as DOS
// completes each write to the device before the next.
#include "foundations/host/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "foundations/dos.h"
#include "foundations/host/child.h"

namespace {

constexpr unsigned kParallelPrinterMajor = 6;  // /dev/lp0 and its kind
constexpr unsigned kUsbPrinterMajor = 180;     // /dev/usb/lp0 and its kind

// Words the shell handles itself, which no PATH search finds.
constexpr std::array<std::string_view, 12> kShellWords = {
    "exec", "eval", "command", "echo", "printf", ":", "true", "cd", "read", "if", "while", "for"};

bool IsCharacterDevice(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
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
  if (word.empty()) return true;  // the command starts with shell syntax: let the shell judge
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
  // status byte tells that instead. Writes then block, as the BIOS waits for the printer.
  descriptor_ = open(target_.where.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor_ < 0) return false;
  const int flags = fcntl(descriptor_, F_GETFL);
  if (flags >= 0) fcntl(descriptor_, F_SETFL, flags & ~O_NONBLOCK);
  return true;
}

bool PrinterPort::OpenFile() {
  if (descriptor_ >= 0) return true;
  descriptor_ = open(target_.where.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  return descriptor_ >= 0;
}

bool PrinterPort::StartCommand() {
  if (descriptor_ >= 0) return true;
  if (broken_) return false;
  // A command that quits must give a write fault, not end this program.
  signal(SIGPIPE, SIG_IGN);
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
  return true;
}

uint8_t PrinterPort::Status() {
  switch (target_.kind) {
    case PrinterKind::None:
      return kPrinterUnavailable;
    case PrinterKind::Pipe: {
      if (broken_) return kPrinterUnavailable;
      if (descriptor_ >= 0) return kPrinterReady;
      const char* path = getenv("PATH");
      return CommandExists(target_.where, path != nullptr ? path : "/usr/bin:/bin") ? kPrinterReady
                                                                                   : kPrinterUnavailable;
    }
    case PrinterKind::File: {
      if (broken_ || !OpenFile()) return kPrinterUnavailable;
      struct statvfs space {};
      if (fstatvfs(descriptor_, &space) == 0 && space.f_bavail == 0) return kPrinterDiskFull;
      return kPrinterReady;
    }
    case PrinterKind::Device: {
      if (!OpenDevice()) return kPrinterUnavailable;
      struct stat info {};
      if (fstat(descriptor_, &info) != 0) return kPrinterUnavailable;
      const unsigned deviceMajor = major(info.st_rdev);
      if (deviceMajor != kParallelPrinterMajor && deviceMajor != kUsbPrinterMajor) return kPrinterReady;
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
  for (;;) {
    const ssize_t written = write(descriptor_, &byte, 1);
    if (written == 1) return 0;
    if (written < 0 && errno == EINTR) continue;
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
    Close();
    broken_ = true;
  }
}

void PrinterPort::Close() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (command_ > 0) ReapProcess(command_);
  command_ = -1;
}
