// The fake machine: scripted keys in virtual time, a manual clock, printer capture, children.
#include "tests/support/fake_machine.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "basics/ascii.h"
#include "basics/pc_keys.h"

namespace {

// How long the program may wait after the script's last key before the run stops, unless the
// script ends with After(ms).
constexpr long kDefaultQuietAfterScript = 1000;

struct KeyName {
  std::string_view name;
  PcKey key;
};

// Character 0 marks a key that has only a scan code.
constexpr PcKey Extended(uint8_t scan) { return PcKey{0, scan}; }

// clang-format off
constexpr KeyName kKeyNames[] = {
    {"F1", Extended(pc::FunctionKey(1))}, {"F2", Extended(pc::FunctionKey(2))},
    {"F3", Extended(pc::FunctionKey(3))}, {"F4", Extended(pc::FunctionKey(4))},
    {"F5", Extended(pc::FunctionKey(5))}, {"F6", Extended(pc::FunctionKey(6))},
    {"F7", Extended(pc::FunctionKey(7))}, {"F8", Extended(pc::FunctionKey(8))},
    {"F9", Extended(pc::FunctionKey(9))}, {"F10", Extended(pc::FunctionKey(10))},
    {"F11", Extended(pc::kF11)},          {"F12", Extended(pc::kF12)},
    {"Home", Extended(pc::kHome)},        {"Up", Extended(pc::kUp)},
    {"PgUp", Extended(pc::kPgUp)},        {"Left", Extended(pc::kLeft)},
    {"Right", Extended(pc::kRight)},      {"End", Extended(pc::kEnd)},
    {"Down", Extended(pc::kDown)},        {"PgDn", Extended(pc::kPgDn)},
    {"Ins", Extended(pc::kIns)},          {"Del", Extended(pc::kDel)},
    {"Esc", {pc::kEsc, pc::kEscScan}},    {"Enter", {pc::kEnter, pc::kEnterScan}},
    {"Backspace", {pc::kBackspace, pc::kBackspaceScan}}, {"Tab", {pc::kTab, pc::kTabScan}},
    {"Ctrl+C", {pc::kCtrlC, pc::kCScan}}, {"Ctrl+Break", {pc::kCtrlC, 0}},
};
// clang-format on

// The extended code of Alt with a letter or a digit.
uint8_t AltScan(char c) {
  c = AsciiUpper(c);
  if (c >= 'A' && c <= 'Z') return pc::kAltLetterScans[static_cast<size_t>(c - 'A')];
  if (c >= '0' && c <= '9') return pc::AltDigit(c);
  throw std::invalid_argument("no Alt key for that character");
}

}  // namespace

// Table names must match exactly, case included. The Alt form takes one character after the plus,
// so "Alt+x" and "Alt+X" give the same key while "Alt+F1" is unknown. An unknown name throws, so a
// misspelt script fails at once.
PcKey NamedKey(std::string_view name) {
  for (const KeyName& entry : kKeyNames) {
    if (entry.name == name) return entry.key;
  }
  if (name.size() == 5 && name.substr(0, 4) == "Alt+") return PcKey{0, AltScan(name[4])};
  throw std::invalid_argument("unknown key name: " + std::string(name));
}

FakeMachine::FakeMachine() {
  // The weekday given here is not used by SetTime; CurrentTime works it out from the date.
  SetTime(DateTime{1989, 12, 4, 1, 9, 5, 0, 0});  // Monday 4 December 1989, 9:05
}

FakeMachine::~FakeMachine() = default;

// The other script builders end here. The key takes up the pending delay, so After holds for one
// key only, and a delay left after the last key becomes the closing quiet time.
FakeMachine& FakeMachine::PressKey(PcKey key) {
  keys_.push_back(ScriptedKey{key, pendingDelay_});
  pendingDelay_ = 0;
  return *this;
}

FakeMachine& FakeMachine::Type(std::string_view cp437Text) {
  for (const char c : cp437Text) PressKey(PcKey{static_cast<uint8_t>(c), 0});
  return *this;
}

FakeMachine& FakeMachine::TypeUtf8(std::string_view utf8Text) {
  for (size_t at = 0; at < utf8Text.size();) {
    // A malformed sequence throws, but the characters before it are already in the script.
    const Utf8Step step = DecodeUtf8(utf8Text, at);
    if (step.result != Utf8Result::Character) throw std::invalid_argument("TypeUtf8 takes UTF-8 text");
    PressKey(pc::CharacterKey(step.codePoint));
    at += step.length;
  }
  return *this;
}

FakeMachine& FakeMachine::Press(std::string_view keyName) { return PressKey(NamedKey(keyName)); }

FakeMachine& FakeMachine::After(long ms) {
  // Delays add up: After(200) and After(300) make the next key wait 500 ms.
  pendingDelay_ += ms;
  return *this;
}

void FakeMachine::SetTime(const DateTime& now) {
  std::tm parts{};
  parts.tm_year = now.year - 1900;
  parts.tm_mon = now.month - 1;
  parts.tm_mday = now.day;
  parts.tm_hour = now.hour;
  parts.tm_min = now.minute;
  parts.tm_sec = now.second;
  // Takes off the virtual seconds already gone, so the clock reads `now` at this moment: set after
  // 5000 ms, the start lies 5 seconds earlier. Hundredths of `now` are dropped.
  startSeconds_ = static_cast<long long>(timegm(&parts)) - nowMs_ / 1000;
}

DateTime FakeMachine::CurrentTime() const {
  const auto seconds = static_cast<time_t>(startSeconds_ + nowMs_ / 1000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  // The last field is hundredths of a second: at 12345 ms, 345 / 10 gives 34.
  return DateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday,
                  parts.tm_hour,        parts.tm_min,     parts.tm_sec,  static_cast<int>(nowMs_ % 1000) / 10};
}

void FakeMachine::SetEnvironment(const std::string& name, const std::string& value) { environment_[name] = value; }

// Needs a key left in the script. The delay counts from the last read, so a key with delay 200
// after a read at 500 arrives at 700.
long FakeMachine::ArrivalOfNextKey() const { return lastReadMs_ + keys_[nextKey_].delayMs; }

// With the script used up, the program may still run (the clock, the idle screen) for the
// quiet time the script ended with; after that the run stops instead of waiting forever.
void FakeMachine::StopWhenQuietTooLong(const char* waitingFor) {
  if (nextKey_ < keys_.size()) return;
  const long quiet = pendingDelay_ > 0 ? pendingDelay_ : kDefaultQuietAfterScript;
  if (nowMs_ >= lastReadMs_ + quiet) throw ScriptEnded{waitingFor};
}

FakeMachine& FakeMachine::ChangeFilesAt(long atMs, std::function<void()> change) {
  // upper_bound puts a change behind those of the same time, so equal times run in the order they
  // were added.
  const auto later = std::upper_bound(fileChanges_.begin(), fileChanges_.end(), atMs,
                                      [](long at, const FileChange& c) { return at < c.atMs; });
  fileChanges_.insert(later, FileChange{atMs, std::move(change)});
  return *this;
}

void FakeMachine::RunFileChangesDueBy(long ms) {
  while (!fileChanges_.empty() && fileChanges_.front().atMs <= ms) {
    // Moved out and erased before it runs, because the change may itself call ChangeFilesAt and
    // alter the vector.
    const std::function<void()> change = std::move(fileChanges_.front().change);
    fileChanges_.erase(fileChanges_.begin());
    change();
  }
}

long FakeMachine::NextFileChange() const { return fileChanges_.empty() ? -1 : fileChanges_.front().atMs; }

// Looks without moving the clock itself; a key counts as waiting once its arrival time is reached.
bool FakeMachine::KeyWaiting() {
  RunFileChangesDueBy(nowMs_);
  if (nextKey_ < keys_.size()) return ArrivalOfNextKey() <= nowMs_;
  StopWhenQuietTooLong("a key (KeyWaiting)");
  return false;
}

PcKey FakeMachine::ReadKey() {
  // Unlike StopWhenQuietTooLong, a blocking read does not use the default quiet time: without a
  // closing After the run stops at the present time.
  if (nextKey_ >= keys_.size()) {
    // The script is used up: let the quiet time pass, then stop.
    nowMs_ = std::max(nowMs_, lastReadMs_ + (pendingDelay_ > 0 ? pendingDelay_ : 0));
    throw ScriptEnded{"a key (GetKey)"};
  }
  // The clock jumps to the key's arrival, but never back for a key that came earlier.
  nowMs_ = std::max(nowMs_, ArrivalOfNextKey());
  RunFileChangesDueBy(nowMs_);
  lastReadMs_ = nowMs_;
  return keys_[nextKey_++].key;
}

// Leaves the key in the script for ReadKey. With a watch, a wait of 1000 ms from 0, a key at 700
// and a change at 400, it returns false at 400; the next wait finds the key.
bool FakeMachine::WaitForKey(int ms) {
  ++waits_;
  const bool keyInTime = nextKey_ < keys_.size() && ArrivalOfNextKey() <= nowMs_ + ms;
  const long change = NextFileChange();
  const long end = keyInTime ? std::max(nowMs_, ArrivalOfNextKey()) : nowMs_ + ms;
  // A key arriving at the same moment as the change wins; the change then still runs below,
  // without counting as an early wake-up.
  if (!watchedDirectory_.empty() && change >= 0 && change <= end && !(keyInTime && ArrivalOfNextKey() <= change)) {
    // The change may be overdue, since PassTime moves the clock without running changes.
    nowMs_ = std::max(nowMs_, change);
    RunFileChangesDueBy(nowMs_);
    ++changeWakeUps_;
    return false;
  }
  nowMs_ = end;
  RunFileChangesDueBy(nowMs_);
  if (keyInTime) return true;
  StopWhenQuietTooLong("a key (WaitForKey)");
  return false;
}

// A key arriving meanwhile does not shorten the pause.
void FakeMachine::Sleep(int ms) {
  nowMs_ += ms;
  RunFileChangesDueBy(nowMs_);
  StopWhenQuietTooLong("a key (Pause)");
}

// The virtual clock stands still here, so no scripted key comes nearer.
void FakeMachine::WaitForOtherProgram(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void FakeMachine::Present(const uint8_t* cells, int /*cursorColumn*/, int /*cursorRow*/, bool /*fullRedraw*/) {
  ++presents_;
  if (onPresent_) onPresent_(cells);
}

void FakeMachine::Teletype(uint8_t character, uint8_t /*attribute*/) {
  teletype_.push_back(static_cast<char>(character));
}

PrinterResult FakeMachine::PrinterWrite(uint8_t byte) {
  // A byte refused by a set failure is not recorded.
  if (printerFailure_ != 0) return printerFailure_;
  printerBytes_.push_back(byte);
  return 0;
}

int FakeMachine::RunChild(const ChildRequest& request) {
  // Recorded before the callback runs, so the callback already finds its own request in
  // Children().
  children_.push_back(RecordedChild{request});
  return child_ ? child_(request) : 0;
}

std::string FakeMachine::Environment(const std::string& name) {
  for (const auto& [key, value] : environment_) {
    // Names differing only in case are separate map entries; the first in map order wins. An unset
    // name reads as empty.
    if (SameIgnoringAsciiCase(key, name)) return value;
  }
  return "";
}

void FakeMachine::EndProgram(int exitCode, const std::string& finalText) { throw ProgramEnded{exitCode, finalText}; }
