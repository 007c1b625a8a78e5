// The Linux machine behind platform.h: the terminal as screen and keyboard, the system clock,
// the terminal bell as speaker, LPT1 as set by VELDORIN_LPT1, child programs through
// posix_spawn, and the end of the process with the terminal given back.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundations/platform.h"
#include "host/directory_watch.h"
#include "host/key_decoder.h"
#include "host/printer_port.h"
#include "host/terminal.h"

class HostPlatform final : public Platform {
 public:
  // Takes over the terminal; nullptr and a one-line reason when that cannot be done.
  // `program` names the program in the note of a terminal type that terminfo lacks.
  static std::unique_ptr<HostPlatform> Open(std::string_view program, std::string& error,
                                            const TerminalChoices& choices = {});
  ~HostPlatform() override;

  void Present(const uint8_t* cells, int cursorColumn, int cursorRow, bool fullRedraw) override;
  void Teletype(uint8_t character, uint8_t attribute) override;
  bool IsMonochrome() override;
  void SetNoticeLanguage(bool english) override;

  bool KeyWaiting() override;
  PcKey ReadKey() override;
  bool WaitForKey(int ms) override;
  void SetClickTargets(const std::vector<ClickTarget>& targets) override;
  bool WatchDirectory(const std::string& hostDirectory) override;

  DateTime Now() override;
  long MonotonicMs() override;
  void Sleep(int ms) override;
  void Bell() override;

  uint8_t PrinterStatus() override;
  PrinterResult PrinterWrite(uint8_t byte) override;

  int RunChild(const ChildRequest& request) override;
  std::string ChildEndingSignal() override { return childEndingSignal_; }
  std::string ProgramDirectory() override;
  std::string Environment(const std::string& name) override;

  [[noreturn]] void EndProgram(int exitCode, const std::string& finalText) override;

 private:
  HostPlatform(std::unique_ptr<Terminal> terminal, const KeyQuirks& quirks);
  PrinterPort& Printer();
  // Waits up to `timeoutMs` (-1: no limit) for keyboard bytes or a signal and deals with
  // what came: bytes to the decoder, a resize repainted, a request to end honoured.
  void Pump(int timeoutMs, bool readKeyboard);
  void HandleSignals();
  bool KeyReady() const;
  // Moves what the decoder made of the input into `keys_`: keys as they are, clicks on a
  // target as its key.
  void TakeDecodedInput();

  std::unique_ptr<Terminal> terminal_;
  std::optional<PrinterPort> printer_;  // chosen at the first use
  KeyDecoder decoder_;
  std::deque<PcKey> keys_;
  std::vector<ClickTarget> clickTargets_;
  DirectoryWatch watch_;
  std::string childEndingSignal_;
};
