// The terminal key decoder: xterm, VT100/VT220, linux console and rxvt sequences, in normal
// and application cursor mode, with or without modifiers, and UTF-8 characters, all turned
// into PC keyboard codes. Whatever it does not know is dropped whole, so no byte of a
// sequence ever reaches the program as a character.
#include "host/key_decoder.h"

#include <array>

#include "basics/cp437.h"
#include "basics/pc_keys.h"

namespace {

constexpr char kEsc = '\x1b';
constexpr size_t kLongestSequence = 64;  // anything longer is not a key: dropped

constexpr PcKey Extended(uint8_t scan) { return PcKey{0, scan}; }

using pc::kAltF1, pc::kCtrlF1, pc::kDel, pc::kDown, pc::kEnd, pc::kF1, pc::kF10, pc::kF11, pc::kF12, pc::kHome,
    pc::kIns, pc::kLeft, pc::kPgDn, pc::kPgUp, pc::kRight, pc::kShiftF1, pc::kUp;
constexpr uint8_t kShiftTab = pc::kTabScan;

// Modifier keys as xterm counts them: its modifier parameter is 1 + the sum of these.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// "\e[n~" (and rxvt's "\e[n^", "\e[n$", "\e[n@" with Ctrl or Shift): n → scan code. rxvt
// and the linux console send Shift+F3 to F10 as numbers of their own; their Shift+F1 and
// Shift+F2 are the numbers of F11 and F12, and are read as those.
struct NumberedKey {
  int number;
  uint8_t scan;
  int modifiers = 0;
};
// clang-format off
constexpr std::array<NumberedKey, 28> kTildeKeys = {{
    {1, kHome},    {2, kIns},     {3, kDel},     {4, kEnd},     {5, kPgUp},
    {6, kPgDn},    {7, kHome},    {8, kEnd},     {11, kF1},     {12, kF1 + 1},
    {13, kF1 + 2}, {14, kF1 + 3}, {15, kF1 + 4}, {17, kF1 + 5}, {18, kF1 + 6},
    {19, kF1 + 7}, {20, kF1 + 8}, {21, kF1 + 9}, {23, kF11},    {24, kF12},
    {25, kF1 + 2, kShift}, {26, kF1 + 3, kShift}, {28, kF1 + 4, kShift}, {29, kF1 + 5, kShift},
    {31, kF1 + 6, kShift}, {32, kF1 + 7, kShift}, {33, kF1 + 8, kShift}, {34, kF1 + 9, kShift},
}};
// clang-format on

// The modifiers rxvt puts in the final byte of a numbered key.
int FinalModifiers(char final) {
  if (final == '^') return kCtrl;
  if (final == '$') return kShift;
  if (final == '@') return kCtrl | kShift;
  return 0;
}

// F1 to F10 held with Shift, Ctrl or Alt have scan codes of their own on the PC (Shift-F1 84,
// Ctrl-F1 94, Alt-F1 104); with several held, Alt counts before Ctrl and Ctrl before Shift, as
// the BIOS decides. A key that already carries one (rxvt's Alt is an Esc before its Shift+F3)
// takes on the others. Other keys keep their code whatever is held.
PcKey WithModifiers(PcKey key, int modifiers) {
  if (key.code != 0) return key;
  int number = 0;  // 0 for F1 to 9 for F10
  if (key.scan >= kF1 && key.scan <= kF10) {
    number = key.scan - kF1;
  } else if (key.scan >= kShiftF1 && key.scan <= kAltF1 + 9) {
    number = (key.scan - kShiftF1) % 10;
    modifiers |= key.scan >= kAltF1 ? kAlt : key.scan >= kCtrlF1 ? kCtrl : kShift;
  } else {
    return key;
  }
  const uint8_t first = (modifiers & (kAlt | kMeta)) != 0 ? kAltF1
                        : (modifiers & kCtrl) != 0        ? kCtrlF1
                        : (modifiers & kShift) != 0       ? kShiftF1
                                                          : kF1;
  return Extended(static_cast<uint8_t>(first + number));
}

// A final byte → the key, for CSI ("\e[A", "\e[1;5A") and SS3 ("\eOA") sequences.
struct FinalKey {
  char final;
  PcKey key;
};
// clang-format off
constexpr std::array<FinalKey, 11> kCsiLetterKeys = {{
    {'A', Extended(kUp)},   {'B', Extended(kDown)},   {'C', Extended(kRight)},
    {'D', Extended(kLeft)}, {'H', Extended(kHome)},   {'F', Extended(kEnd)},
    {'P', Extended(kF1)},   {'Q', Extended(kF1 + 1)}, {'R', Extended(kF1 + 2)},
    {'S', Extended(kF1 + 3)}, {'Z', Extended(kShiftTab)},
}};
// clang-format on
// rxvt's Shift+arrows: "\e[a" to "\e[d".
// clang-format off
constexpr std::array<FinalKey, 4> kRxvtShiftArrows = {{
    {'a', Extended(kUp)}, {'b', Extended(kDown)}, {'c', Extended(kRight)}, {'d', Extended(kLeft)},
}};
// clang-format on
// SS3: application cursor keys, F1 to F4, rxvt's Ctrl+arrows and the application keypad.
// clang-format off
constexpr std::array<FinalKey, 33> kSs3Keys = {{
    {'A', Extended(kUp)},     {'B', Extended(kDown)},   {'C', Extended(kRight)},
    {'D', Extended(kLeft)},   {'H', Extended(kHome)},   {'F', Extended(kEnd)},
    {'P', Extended(kF1)},     {'Q', Extended(kF1 + 1)}, {'R', Extended(kF1 + 2)},
    {'S', Extended(kF1 + 3)}, {'a', Extended(kUp)},     {'b', Extended(kDown)},
    {'c', Extended(kRight)},  {'d', Extended(kLeft)},   {'M', PcKey{pc::kEnter, 0}},
    {'X', PcKey{'=', 0}},     {'j', PcKey{'*', 0}},     {'k', PcKey{'+', 0}},
    {'l', PcKey{',', 0}},     {'m', PcKey{'-', 0}},     {'n', PcKey{'.', 0}},
    {'o', PcKey{'/', 0}},     {'p', PcKey{'0', 0}},     {'q', PcKey{'1', 0}},
    {'r', PcKey{'2', 0}},     {'s', PcKey{'3', 0}},     {'t', PcKey{'4', 0}},
    {'u', PcKey{'5', 0}},     {'v', PcKey{'6', 0}},     {'w', PcKey{'7', 0}},
    {'x', PcKey{'8', 0}},     {'y', PcKey{'9', 0}},     {'I', PcKey{pc::kTab, 0}},
}};
// clang-format on

// Alt with the top row's digits, '-' and '='.
// clang-format off
constexpr std::array<FinalKey, 12> kAltOtherKeys = {{
    {'1', Extended(pc::AltDigit('1'))}, {'2', Extended(pc::AltDigit('2'))}, {'3', Extended(pc::AltDigit('3'))},
    {'4', Extended(pc::AltDigit('4'))}, {'5', Extended(pc::AltDigit('5'))}, {'6', Extended(pc::AltDigit('6'))},
    {'7', Extended(pc::AltDigit('7'))}, {'8', Extended(pc::AltDigit('8'))}, {'9', Extended(pc::AltDigit('9'))},
    {'0', Extended(pc::kAlt0)},         {'-', Extended(pc::kAltMinus)},     {'=', Extended(pc::kAltEquals)},
}};
// clang-format on

template <size_t N>
std::optional<PcKey> FindFinal(const std::array<FinalKey, N>& table, char final) {
  for (const FinalKey& entry : table) {
    if (entry.final == final) return entry.key;
  }
  return std::nullopt;
}

// What the bytes at the start of the pending text come to.
enum class Outcome : uint8_t { Incomplete, Key, Mouse, Drop };
struct Match {
  Outcome outcome = Outcome::Drop;
  size_t consumed = 0;
  PcKey key;
  MouseReport mouse;
};

constexpr Match Incomplete() { return {Outcome::Incomplete, 0, {}, {}}; }
constexpr Match Drop(size_t consumed) { return {Outcome::Drop, consumed, {}, {}}; }
constexpr Match KeyOf(PcKey key, size_t consumed) { return {Outcome::Key, consumed, key, {}}; }
Match KeyOrDrop(std::optional<PcKey> key, size_t consumed) { return key ? KeyOf(*key, consumed) : Drop(consumed); }

uint8_t At(std::string_view text, size_t index) { return static_cast<uint8_t>(text[index]); }

// One byte below 0x80 typed alone.
PcKey PlainKey(uint8_t byte) {
  if (byte == '\n' || byte == '\r') return {pc::kEnter, 0};
  if (byte == 0x7F || byte == 0x08) return {pc::kBackspace, 0};
  if (byte == 0) return Extended(3);  // Ctrl-@: the PC gives Ctrl-2 as 0 and scan code 3
  return {byte, 0};                   // Tab 9, Ctrl+letters 1 to 26, printable characters as themselves
}

// How the bytes are read: the charset's table for a single-byte charset (nullptr: UTF-8), and
// the terminal's quirks.
struct Reading {
  const SingleByteKeys* singleByte = nullptr;
  KeyQuirks quirks;
};

// 8-bit meta: a digit with its high bit set (U+00B0 to U+00B9) is Alt with that digit.
constexpr uint32_t kMetaZero = 0xB0;

// A typed character, `codePoint` (0 where the charset has none), that arrived as `value` (its
// code point in UTF-8, its byte in a single-byte charset): its key, with meta digits the
// Alt+digit it may stand for riding along as its scan code. A character code page 437 lacks is
// '?' carrying its code point, for the line editor to keep or refuse; one the charset lacks is
// dropped.
Match CharacterKeyOf(uint32_t value, char32_t codePoint, size_t consumed, const Reading& reading) {
  if (codePoint < 0xA0) codePoint = 0;  // the C1 control characters are no text
  const PcKey character = codePoint != 0 ? pc::CharacterKey(codePoint) : PcKey{};
  if (reading.quirks.metaDigits && value >= kMetaZero && value <= kMetaZero + 9) {
    const uint8_t scan = pc::AltDigit(static_cast<char>('0' + (value - kMetaZero)));
    return KeyOf(PcKey{character.code, scan, character.unicode}, consumed);
  }
  if (codePoint == 0) return Drop(consumed);
  return KeyOf(character, consumed);
}

// A UTF-8 character at `start`, or dropped when it is malformed.
Match Utf8Character(std::string_view text, size_t start, const Reading& reading) {
  const Utf8Step step = DecodeUtf8(text, start);
  if (step.result == Utf8Result::Incomplete) return Incomplete();
  if (step.result == Utf8Result::Invalid) return Drop(start + step.length);
  return CharacterKeyOf(step.codePoint, step.codePoint, start + step.length, reading);
}

// A character beyond ASCII at `start`, in the terminal's charset: one byte through the table
// of a single-byte charset, else UTF-8.
Match CharacterAt(std::string_view text, size_t start, const Reading& reading) {
  if (reading.singleByte == nullptr) return Utf8Character(text, start, reading);
  const uint8_t byte = At(text, start);
  return CharacterKeyOf(byte, (*reading.singleByte)[byte - 0x80], start + 1, reading);
}

// The first parameter of a CSI sequence: -1 when absent, -2 when not a plain number.
int FirstParameter(std::string_view parameters) {
  if (parameters.empty() || parameters[0] == ';') return -1;
  int number = 0;
  for (const char c : parameters) {
    if (c == ';') break;
    if (c < '0' || c > '9' || number > 9999) return -2;
    number = number * 10 + (c - '0');
  }
  return number;
}

// xterm's modifier number as modifier bits; no number (or a broken one), no modifiers.
int ModifiersOf(int number) { return number >= 1 ? number - 1 : 0; }

// The modifiers of xterm's second parameter ("\e[1;5P" is Ctrl+F1).
int ModifierParameter(std::string_view parameters) {
  const size_t semicolon = parameters.find(';');
  return semicolon == std::string_view::npos ? 0 : ModifiersOf(FirstParameter(parameters.substr(semicolon + 1)));
}

bool IsPlainParameters(std::string_view parameters) {
  for (const char c : parameters) {
    if ((c < '0' || c > '9') && c != ';') return false;
  }
  return true;
}

// The key of a complete CSI sequence "\e[" parameters final, if it is one.
std::optional<PcKey> CsiKey(std::string_view parameters, char final) {
  // Private markers ('<' mouse reports, '?' replies) and intermediates are not keys.
  if (!IsPlainParameters(parameters)) return std::nullopt;
  const int first = FirstParameter(parameters);
  const int modifiers = ModifierParameter(parameters);
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    for (const NumberedKey& entry : kTildeKeys) {
      if (entry.number == first) {
        return WithModifiers(Extended(entry.scan), entry.modifiers | modifiers | FinalModifiers(final));
      }
    }
    return std::nullopt;
  }
  if (first != -1 && first != 1) return std::nullopt;  // a reply such as "\e[12;40R"
  if (const auto key = FindFinal(kCsiLetterKeys, final)) return WithModifiers(*key, modifiers);
  if (parameters.empty()) return FindFinal(kRxvtShiftArrows, final);
  return std::nullopt;
}

// A report whose place lies off the screen (row or column 0 or less) cannot come from a
// terminal's own mouse: it is dropped with its bytes.
Match MouseMatch(const MouseReport& report, size_t consumed) {
  if (report.column < 1 || report.row < 1) return Drop(consumed);
  Match match{Outcome::Mouse, consumed, {}, {}};
  match.mouse = report;
  return match;
}

// The SGR mouse report "\e[<" button ";" column ";" row, ended by 'M' (press) or 'm'
// (release); parameters are what stands between "<" and the final byte.
Match SgrMouse(std::string_view parameters, char final, size_t consumed) {
  std::array<int, 3> numbers{};
  size_t which = 0;
  bool digits = false;
  for (const char c : parameters.substr(1)) {
    if (c == ';') {
      if (!digits || ++which >= numbers.size()) return Drop(consumed);
      digits = false;
    } else if (c >= '0' && c <= '9' && numbers[which] <= 99999) {
      numbers[which] = numbers[which] * 10 + (c - '0');
      digits = true;
    } else {
      return Drop(consumed);
    }
  }
  if (which != 2 || !digits) return Drop(consumed);
  return MouseMatch(MouseReport{numbers[0], numbers[1], numbers[2], final == 'M'}, consumed);
}

// The older report "\e[M" and three bytes, each 32 more than the button, column and row; a
// terminal that knows no SGR reports sends it, and its bytes must not arrive as keys.
Match X10Mouse(std::string_view text, size_t index) {
  if (index + 3 >= text.size()) return Incomplete();
  const int button = At(text, index + 1) - 32;
  // Button 3 is X10's release of whichever button was down.
  return MouseMatch(MouseReport{button, At(text, index + 2) - 32, At(text, index + 3) - 32, (button & 3) != 3},
                    index + 4);
}

// A sequence starting with "\e[" at `start`.
Match Csi(std::string_view text, size_t start) {
  size_t index = start + 2;
  if (index >= text.size()) return Incomplete();
  if (text[index] == 'M') return X10Mouse(text, index);
  if (text[index] == '[') {  // linux console F1 to F5: "\e[[A" to "\e[[E"
    if (index + 1 >= text.size()) return Incomplete();
    const char final = text[index + 1];
    if (final >= 'A' && final <= 'E') return KeyOf(Extended(static_cast<uint8_t>(kF1 + (final - 'A'))), index + 2);
    return final >= 0x20 && final <= 0x7E ? Drop(index + 2) : Drop(index + 1);
  }
  const size_t parametersStart = index;
  while (index < text.size()) {
    const uint8_t byte = At(text, index);
    // rxvt ends Shift+editing keys with '$', which is an intermediate byte in the grammar.
    const bool rxvtDollar = byte == '$' && index > parametersStart &&
                            IsPlainParameters(text.substr(parametersStart, index - parametersStart));
    if (byte >= 0x40 && byte <= 0x7E) break;
    if (rxvtDollar) break;
    if (byte < 0x20 || byte > 0x7E) return Drop(index);  // broken off: the rest decoded afresh
    ++index;
  }
  if (index >= text.size()) return Incomplete();
  const std::string_view parameters = text.substr(parametersStart, index - parametersStart);
  if (!parameters.empty() && parameters[0] == '<' && (text[index] == 'M' || text[index] == 'm')) {
    return SgrMouse(parameters, text[index], index + 1);
  }
  return KeyOrDrop(CsiKey(parameters, text[index]), index + 1);
}

// A sequence starting with "\eO" at `start`; older xterms put a modifier number before the
// final ("\eO2P" is Shift+F1).
Match Ss3(std::string_view text, size_t start) {
  size_t index = start + 2;
  while (index < text.size() && text[index] >= '0' && text[index] <= '9') ++index;
  if (index >= text.size()) return Incomplete();
  const uint8_t final = At(text, index);
  if (final < 0x40 || final > 0x7E) return Drop(index);
  const std::optional<PcKey> key = FindFinal(kSs3Keys, static_cast<char>(final));
  if (!key) return Drop(index + 1);
  return KeyOf(WithModifiers(*key, ModifiersOf(FirstParameter(text.substr(start + 2, index - start - 2)))), index + 1);
}

// Esc and one more byte: the Alt key held with that key.
Match AltKey(std::string_view text, size_t start, const Reading& reading) {
  const uint8_t byte = At(text, start + 1);
  if (byte >= 0x80) {  // Alt with a non-ASCII character: the whole character is dropped
    const Match character = CharacterAt(text, start + 1, reading);
    if (character.outcome == Outcome::Incomplete) return character;
    return Drop(character.consumed);
  }
  if (byte >= 'a' && byte <= 'z') return KeyOf(Extended(pc::kAltLetterScans[byte - 'a']), start + 2);
  if (byte >= 'A' && byte <= 'Z') return KeyOf(Extended(pc::kAltLetterScans[byte - 'A']), start + 2);
  return KeyOrDrop(FindFinal(kAltOtherKeys, static_cast<char>(byte)), start + 2);
}

// What the pending bytes start with. `final` means no more bytes are coming for now.
Match Next(std::string_view text, bool final, const Reading& reading) {
  const uint8_t lead = At(text, 0);
  Match match;
  if (lead != kEsc) {
    match = lead < 0x80 ? KeyOf(PlainKey(lead), 1) : CharacterAt(text, 0, reading);
  } else if (text.size() == 1) {
    match = Incomplete();
  } else if (text[1] == '[') {
    match = Csi(text, 0);
  } else if (text[1] == 'O') {
    match = text.size() == 2 ? Incomplete() : Ss3(text, 0);
  } else if (text[1] == kEsc) {
    // rxvt sends Alt+cursor key as Esc and the key's sequence; otherwise the first Esc is a key.
    if (text.size() == 2) {
      match = Incomplete();
    } else if ((text[2] == '[' || text[2] == 'O') && reading.quirks.heldEscJoinsNextKey) {
      match = KeyOf(PcKey{pc::kEsc, 0}, 1);  // a held Esc, then the key: decoded on its own
    } else if (text[2] == '[' || text[2] == 'O') {
      match = Next(text.substr(1), final, reading);
      if (match.outcome != Outcome::Incomplete) match.consumed += 1;
      if (match.outcome == Outcome::Key) match.key = WithModifiers(match.key, kAlt);
    } else {
      match = KeyOf(PcKey{pc::kEsc, 0}, 1);
    }
  } else {
    match = AltKey(text, 0, reading);
  }
  if (match.outcome != Outcome::Incomplete || !final) return match;
  // Nothing more came: a lone Esc is the Esc key, Esc Esc two of them, Esc O is Alt+O;
  // any other unfinished sequence or character is dropped.
  if (text == "\x1b" || text == "\x1b\x1b") return KeyOf(PcKey{pc::kEsc, 0}, 1);
  if (text == "\x1bO") return KeyOf(Extended(pc::kAltLetterScans['O' - 'A']), 2);
  return Drop(text.size());
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, long nowMs) {
  for (const char byte : bytes) {
    const auto value = static_cast<uint8_t>(byte);
    // A quiet time ends an overlong sequence as it ends any other: what comes later is typed.
    if (discarding_ && nowMs - lastByteMs_ >= kEscapeTimeoutMs) discarding_ = false;
    if (discarding_) {
      // The tail of an overlong sequence: dropped up to its final byte.
      lastByteMs_ = nowMs;
      if (value >= 0x20 && value <= 0x7E) {
        if (value >= 0x40) discarding_ = false;
        continue;
      }
      discarding_ = false;
    }
    pending_.push_back(byte);
    lastByteMs_ = nowMs;
    Decode(false);
    if (pending_.size() > kLongestSequence) {
      pending_.clear();
      discarding_ = true;
    }
  }
}

void KeyDecoder::Expire(long nowMs) {
  if (!pending_.empty() && nowMs - lastByteMs_ >= kEscapeTimeoutMs) Decode(true);
}

std::optional<long> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByteMs_ + kEscapeTimeoutMs;
}

InputEvent KeyDecoder::TakeEvent() {
  const InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

void KeyDecoder::Decode(bool final) {
  while (!pending_.empty()) {
    const Match match = Next(pending_, final, Reading{singleByte_ ? &*singleByte_ : nullptr, quirks_});
    if (match.outcome == Outcome::Incomplete) return;
    if (match.outcome == Outcome::Key) events_.push_back(InputEvent{InputKind::Key, match.key, {}});
    if (match.outcome == Outcome::Mouse) events_.push_back(InputEvent{InputKind::Mouse, {}, match.mouse});
    pending_.erase(0, match.consumed == 0 ? 1 : match.consumed);
  }
}
