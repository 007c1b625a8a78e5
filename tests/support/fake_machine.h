// The fake machine of the behaviour tests: a scripted keyboard in virtual time, a manual
// clock, a printer that records its bytes, a recorder of child programs and an environment of
// its own. When the program waits for a key after the script has run out, the run stops with
// ScriptEnded, so a test never hangs; EndProgram stops it with ProgramEnded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundations/platform.h"

struct ScriptEnded {
  std::string waitingFor;  // what the program was doing when the keys ran out
};
struct ProgramEnded {
  int exitCode = 0;
  std::string finalText;
};

// One scripted key: it arrives `delayMs` of virtual time after the previous key was read
// (or after the script started, for the first key). After the last key the program may go on
// for the delay the script ends with (After(ms) at the end), one second by default.
struct ScriptedKey {
  PcKey key;
  long delayMs = 0;
};

// Key names for scripts: "F1".."F12", "Up", "Down", "Left", "Right", "Home", "End", "PgUp",
// "PgDn", "Ins", "Del", "Esc", "Enter", "Backspace", "Tab", "Alt+N" (letters and digits),
// "Ctrl+C".
PcKey NamedKey(std::string_view name);

// A test that needs the DOS view at the time a child ran (its current directory, say) reads
// it in an OnChild callback.
struct RecordedChild {
  ChildRequest request;
};

class FakeMachine : public Platform {
 public:
  FakeMachine();
  ~FakeMachine() override;

  // --- set-up -------------------------------------------------------------------------
  // Keys: Type("abc") adds characters; Press("F1") adds a named key; After(ms) delays the
  // next key by that much virtual time. TypeUtf8("Cost €5") types characters as a UTF-8
  // terminal sends them: each as the key decoder gives it, '?' carrying the code point of one
  // that code page 437 lacks.
  FakeMachine& Type(std::string_view cp437Text);
  FakeMachine& TypeUtf8(std::string_view utf8Text);
  FakeMachine& Press(std::string_view keyName);
  FakeMachine& PressKey(PcKey key);
  FakeMachine& After(long ms);
  void SetTime(const DateTime& now);  // the clock, advanced by waits and pauses
  void SetMonochrome(bool monochrome) { monochrome_ = monochrome; }
  void SetPrinterStatus(uint8_t status) { printerStatus_ = status; }
  void SetPrinterFailure(PrinterResult failure) { printerFailure_ = failure; }
  void SetEnvironment(const std::string& name, const std::string& value);
  void SetProgramDirectory(const std::string& directory) { programDirectory_ = directory; }
  // Called while a child "runs", so a test can act as the child (write files, change state).
  void OnChild(std::function<int(const ChildRequest&)> child) { child_ = std::move(child); }
  // The virtual clock moves on by `ms` without any wait of the program: what a child that runs
  // that long (from OnChild) does to the clock.
  void PassTime(long ms) { nowMs_ += ms; }
  // The children end by this signal (its name, "SIGINT"; "" as at start: they exit); the
  // status RunChild gives is still the OnChild callback's.
  void SetChildEndingSignal(const std::string& name) { childEndingSignal_ = name; }
  // Another program changing files: `change` runs when the virtual clock reaches `atMs`
  // (ms since the start of the script). While a directory is watched, a wait for a key comes
  // back early at that moment, as a host with inotify does; without a watch it just happens.
  FakeMachine& ChangeFilesAt(long atMs, std::function<void()> change);
  // A host without inotify, or a directory on a network file system: WatchDirectory does
  // nothing and says that changes will not be reported.
  void SetCanWatch(bool canWatch) { canWatch_ = canWatch; }
  // Called at each Present with the cells presented, for a test that must see a screen that
  // is gone again by the time the code returns.
  void OnPresent(std::function<void(const uint8_t*)> seen) { onPresent_ = std::move(seen); }

  // --- what happened ------------------------------------------------------------------
  const std::vector<uint8_t>& PrinterBytes() const { return printerBytes_; }
  const std::vector<RecordedChild>& Children() const { return children_; }
  const std::string& TeletypeText() const { return teletype_; }
  int Bells() const { return bells_; }
  int Presents() const { return presents_; }
  const std::string& WatchedDirectory() const { return watchedDirectory_; }
  // Waits for a key that came back early for a change in the watched directory.
  int ChangeWakeUps() const { return changeWakeUps_; }
  // Waits for a key (WaitForKey), whatever ended them: how often the program woke up.
  int Waits() const { return waits_; }
  long ElapsedMs() const { return nowMs_; }
  DateTime CurrentTime() const;
  size_t KeysLeft() const { return keys_.size() - nextKey_; }

  // --- Platform -----------------------------------------------------------------------
  void Present(const uint8_t* cells, int cursorColumn, int cursorRow, bool fullRedraw) override;
  void Teletype(uint8_t character, uint8_t attribute) override;
  bool IsMonochrome() override { return monochrome_; }
  bool KeyWaiting() override;
  PcKey ReadKey() override;
  bool WaitForKey(int ms) override;
  DateTime Now() override { return CurrentTime(); }
  long MonotonicMs() override { return nowMs_; }
  void Sleep(int ms) override;
  void WaitForOtherProgram(int ms) override;  // real time: the other program is a real one
  bool WatchDirectory(const std::string& hostDirectory) override {
    if (canWatch_) watchedDirectory_ = hostDirectory;
    return canWatch_;
  }
  void Bell() override { ++bells_; }
  uint8_t PrinterStatus() override { return printerStatus_; }
  PrinterResult PrinterWrite(uint8_t byte) override;
  int RunChild(const ChildRequest& request) override;
  std::string ChildEndingSignal() override { return childEndingSignal_; }
  std::string ProgramDirectory() override { return programDirectory_; }
  std::string Environment(const std::string& name) override;
  [[noreturn]] void EndProgram(int exitCode, const std::string& finalText) override;

 private:
  long ArrivalOfNextKey() const;
  void StopWhenQuietTooLong(const char* waitingFor);
  // Runs the file changes due at or before `ms`; the time of the first that is still ahead.
  void RunFileChangesDueBy(long ms);
  long NextFileChange() const;

  std::vector<ScriptedKey> keys_;
  size_t nextKey_ = 0;
  long pendingDelay_ = 0;
  long lastReadMs_ = 0;  // virtual time at which the previous key was read
  long nowMs_ = 0;
  long long startSeconds_ = 0;  // the clock's epoch, seconds since 1970 (UTC, no zones)
  bool monochrome_ = false;
  uint8_t printerStatus_ = 0x90;
  PrinterResult printerFailure_ = 0;
  std::vector<uint8_t> printerBytes_;
  std::vector<RecordedChild> children_;
  std::function<int(const ChildRequest&)> child_;
  std::string childEndingSignal_;
  std::string teletype_;
  std::string programDirectory_;
  std::map<std::string, std::string> environment_;
  struct FileChange {
    long atMs = 0;
    std::function<void()> change;
  };
  std::vector<FileChange> fileChanges_;  // in time order, each removed when it has run
  std::string watchedDirectory_;
  bool canWatch_ = true;
  std::function<void(const uint8_t*)> onPresent_;
  int changeWakeUps_ = 0;
  int waits_ = 0;
  int bells_ = 0;
  int presents_ = 0;
};
