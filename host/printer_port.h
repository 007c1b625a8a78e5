// LPT1 on Linux: a printer device, a pipe to a command or a plain file, chosen by the
// VELDORIN_LPT1 setting, and the BIOS status byte that the programs test before printing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "foundations/platform.h"

enum class PrinterKind : uint8_t { None, Device, Pipe, File };

struct PrinterTarget {
  PrinterKind kind = PrinterKind::None;
  std::string where;  // device or file path, or the command of a pipe
};

// BIOS status bytes: 0x90 ready (not busy, selected); 0x09 time-out and I/O error, the
// answer for a port with nothing behind it; 0x29 adds paper out, for a full disk.
inline constexpr uint8_t kPrinterReady = 0x90;
inline constexpr uint8_t kPrinterUnavailable = 0x09;
inline constexpr uint8_t kPrinterDiskFull = 0x29;

// A parallel port's status register (LPGETSTATUS) as the BIOS reports it: the BIOS inverts
// the acknowledge and error lines.
constexpr uint8_t ParallelPortStatus(int raw) { return static_cast<uint8_t>((raw & 0xF8) ^ 0x48); }
// A USB printer's port status (paper empty 0x20, selected 0x10, not error 0x08) as the BIOS
// byte; a USB printer is never busy at this level.
constexpr uint8_t UsbPrinterStatus(int portStatus) {
  return static_cast<uint8_t>(0x80 | (portStatus & 0x30) | ((portStatus & 0x08) != 0 ? 0 : 0x08));
}

// What LPT1 is: `setting` is the value of VELDORIN_LPT1 (nullptr when unset): "|command" a
// pipe, a character device, or else a file to append to; an empty setting is no printer.
// Unset: /dev/lp0 where it exists, else "lp -o raw" where lp is on `searchPath`, else none.
PrinterTarget ChoosePrinterTarget(const char* setting, std::string_view searchPath);

// Whether the first word of a shell command names a program on `searchPath` (or a path to
// one); a word the shell itself handles counts as found.
bool CommandExists(std::string_view command, std::string_view searchPath);

// A busy printer: not ready (bit 7 clear), selected. A pipe or a file that takes no byte now.
inline constexpr uint8_t kPrinterBusy = 0x10;

// How long a byte may wait for the printer to take it, and how long the end of the program
// waits for a print command to finish.
inline constexpr int kPrinterWaitMs = 5000;

class PrinterPort {
 public:
  explicit PrinterPort(PrinterTarget target, int waitMs = kPrinterWaitMs)
      : target_(std::move(target)), waitMs_(waitMs) {}
  ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  uint8_t Status();
  // One byte, written through at once: 0, or 159 out of paper, 160 write fault, or 152 not
  // ready when the printer did not take it within the wait (or a request to end came first).
  PrinterResult Write(uint8_t byte);
  // The end of the program: the output is closed and a print command waited for, within the
  // wait; one that goes on after it (or after a request to end) is left running on its own,
  // and standard error says so.
  void Close();

 private:
  bool OpenDevice();
  bool OpenFile();
  bool StartCommand();
  bool TakesBytesNow() const;
  void CloseOutput();
  void Fail();

  PrinterTarget target_;
  int waitMs_;
  int descriptor_ = -1;  // non-blocking: a write never holds the program beyond the wait
  pid_t command_ = -1;
  bool broken_ = false;  // the command ended or the port failed: no more output
};
