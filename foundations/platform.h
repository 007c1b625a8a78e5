// The machine the programs run on: display, keyboard, clock, speaker, printer port, child
// programs and the end of the process. Everything above this seam is the same for the Linux
// host (host/) and for the fake machine of the tests (tests/support/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basics/pc_keys.h"

// A place on the screen that a mouse click turns into a key: one row, a run of columns
// (1-based, absolute) and the key it stands for.
struct ClickTarget {
  int row = 0;
  int firstColumn = 0;
  int lastColumn = 0;
  PcKey key;
  bool operator==(const ClickTarget& other) const {
    return row == other.row && firstColumn == other.firstColumn && lastColumn == other.lastColumn &&
           key.code == other.key.code && key.scan == other.key.scan && key.unicode == other.key.unicode;
  }
};

// Local date and time, as DOS functions 2Ah and 2Ch give them.
struct DateTime {
  int year = 1980;
  int month = 1;      // 1 to 12
  int day = 1;        // 1 to 31
  int dayOfWeek = 2;  // 0 Sunday to 6 Saturday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// A child program as the host runs it: argv[0] is the host path of the file to run.
struct ChildRequest {
  std::vector<std::string> argv;
  std::string workingDirectory;
};

// What a printer write came to: 0 when the byte reached the port, else the run-time error
// number of the failure (160 write fault, 159 out of paper, 152 not ready: the printer did not
// take the byte in time, which the printer utilities show as a printer that is not ready).
using PrinterResult = int;

// Size of the text screen as the PC holds it.
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kTextBufferBytes = 8000;  // character then attribute per cell
inline constexpr int kVisibleBytes = kScreenColumns * kScreenRows * 2;

class Platform {
 public:
  virtual ~Platform() = default;

  // Display. `cells` is the visible screen: 4000 bytes, character then attribute per cell.
  // `fullRedraw` asks for every cell to be drawn again (after a child program has written to
  // the terminal); otherwise only what changed since the last frame needs to reach it.
  virtual void Present(const uint8_t* cells, int cursorColumn, int cursorRow, bool fullRedraw) = 0;
  // After a child program: text written below what the child left, as a teletype would,
  // until the next full redraw. `character` is code page 437; CR and LF move the cursor.
  virtual void Teletype(uint8_t character, uint8_t attribute) = 0;
  virtual bool IsMonochrome() = 0;
  // The language the screen speaks (English, else French), for what the machine itself shows:
  // the notice of a terminal too small for the screen.
  virtual void SetNoticeLanguage(bool english) { (void)english; }

  // Keyboard. ReadKey waits for a key; WaitForKey waits until a key is waiting or `ms`
  // milliseconds have passed and tells which. Neither presents the screen: the console does.
  // While the display is too small to show the screen, every key but F10 is dropped.
  virtual bool KeyWaiting() = 0;
  virtual PcKey ReadKey() = 0;
  virtual bool WaitForKey(int ms) = 0;
  // The places a click may stand for a key from now on: a click on one of them arrives as
  // that key, and a click anywhere else is lost. Empty (as at start): no clicks at all.
  // A machine without a mouse ignores it.
  virtual void SetClickTargets(const std::vector<ClickTarget>& targets) { (void)targets; }

  // Files another program may change. WatchDirectory (a host directory; "" to stop) makes
  // WaitForKey come back early, with false, when something in that directory changed, so that
  // the caller can look at its files again. True when every change will be reported so; false
  // when some may not be (another host's change on a network file system reaches no watch, or
  // the machine cannot watch at all), and the caller must look at the files itself.
  virtual bool WatchDirectory(const std::string& hostDirectory) {
    (void)hostDirectory;
    return false;
  }

  // Clock, waiting and speaker. MonotonicMs counts milliseconds from any start, and never goes
  // back or jumps with the time of day: the measure of how long a wait took.
  virtual DateTime Now() = 0;
  virtual long MonotonicMs() = 0;
  virtual void Sleep(int ms) = 0;
  // Waits `ms` of real time for another program (one that holds a lock, say), even where the
  // clock is the test's own; a request to end the program still ends it at once.
  virtual void WaitForOtherProgram(int ms) { Sleep(ms); }
  virtual void Bell() = 0;

  // Printer port LPT1: the BIOS status byte (0x90 is ready) and one byte written and flushed.
  virtual uint8_t PrinterStatus() = 0;
  virtual PrinterResult PrinterWrite(uint8_t byte) = 0;

  // Runs a child program with the terminal handed over, waits for it and takes the terminal
  // back; gives its exit status, or minus the host's reason (an errno value) when it could not
  // be started.
  virtual int RunChild(const ChildRequest& request) = 0;
  // The signal that ended the last child program, by name ("SIGINT"); "" when it exited (its
  // status is then its own) or could not be started. RunChild gave 128 + the signal for it.
  virtual std::string ChildEndingSignal() { return ""; }
  // Host path of the running program's own executable directory ("" when unknown).
  virtual std::string ProgramDirectory() = 0;
  // The value of an environment variable, its name compared in capitals; "" when absent.
  virtual std::string Environment(const std::string& name) = 0;

  // Ends the process: the terminal is given back as the program left it, `finalText` (if any)
  // is written to standard output after that, and the process exits with `exitCode`.
  [[noreturn]] virtual void EndProgram(int exitCode, const std::string& finalText) = 0;
};

// The machine in use; installed once at start (or by a test) before any console operation.
Platform& Machine();
void InstallMachine(Platform* machine);

// Ends the program through the machine (see Platform::EndProgram).
[[noreturn]] void EndProgram(int exitCode, const std::string& finalText);
