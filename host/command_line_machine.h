// The machine of a program run for one command-line task without a screen (the menu's
// --restore): nothing is drawn, no key is typed and no printer or child program is there; the
// clock and the waits are the host's. A run-time error's report goes to standard output, as a
// DOS program's would, and a save lock held at that moment is given back.
#pragma once

#include <string>

#include "foundations/platform.h"

class CommandLineMachine final : public Platform {
 public:
  void Present(const uint8_t* cells, int cursorColumn, int cursorRow, bool fullRedraw) override;
  void Teletype(uint8_t character, uint8_t attribute) override;
  bool IsMonochrome() override { return false; }

  bool KeyWaiting() override { return false; }
  PcKey ReadKey() override;  // Esc: whatever asks for a key is answered as if left
  bool WaitForKey(int ms) override;

  DateTime Now() override;
  long MonotonicMs() override;
  void Sleep(int ms) override;
  void Bell() override {}

  uint8_t PrinterStatus() override;
  PrinterResult PrinterWrite(uint8_t byte) override;

  int RunChild(const ChildRequest& request) override;
  std::string ProgramDirectory() override;
  std::string Environment(const std::string& name) override;

  [[noreturn]] void EndProgram(int exitCode, const std::string& finalText) override;
};
