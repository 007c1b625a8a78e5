// A key as the PC keyboard gives it, and the keyboard's codes by name. A key arrives as its
// character code; an extended key (a function or cursor key) as code 0 and the scan code of its
// key, as the BIOS reports them.
#pragma once

#include <array>
#include <cstdint>

#include "basics/cp437.h"

// One key as the PC keyboard gives it: a character code, or code 0 and the scan code of an
// extended key (F1 is {0, 59}). A character typed that code page 437 lacks comes as '?', the
// code the screen shows for it, with its Unicode code point in `unicode` (0 for every other
// key): a reader of characters sees '?', and the line editor may keep what was typed.
struct PcKey {
  uint8_t code = 0;
  uint8_t scan = 0;
  char32_t unicode = 0;
};

namespace pc {

// Character codes.
inline constexpr uint8_t kCtrlC = 3;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;

// Scan codes of the keys that also have a character code.
inline constexpr uint8_t kEscScan = 1;
inline constexpr uint8_t kBackspaceScan = 14;
inline constexpr uint8_t kTabScan = 15;  // also Shift+Tab's extended code
inline constexpr uint8_t kEnterScan = 28;
inline constexpr uint8_t kCScan = 46;

// Function keys: F1 to F10 run on from F1; Shift, Ctrl and Alt with F1 to F10 are three more
// runs of ten.
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF10 = 68;
inline constexpr uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
inline constexpr uint8_t kF11 = 133, kF12 = 134;

// Cursor keys.
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81,
                         kIns = 82, kDel = 83;

// Alt with the top row: '1' to '9' are 120 to 128, '0' 129, '-' 130, '=' 131.
inline constexpr uint8_t kAlt1 = 120, kAlt0 = 129, kAltMinus = 130, kAltEquals = 131;

// Alt with a letter: the scan code of the letter's key, 'A' to 'Z'.
inline constexpr std::array<uint8_t, 26> kAltLetterScans = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

// F1 to F10 (number 1 to 10).
constexpr uint8_t FunctionKey(int number) { return static_cast<uint8_t>(kF1 + number - 1); }

// Alt with a digit of the top row.
constexpr uint8_t AltDigit(char digit) { return digit == '0' ? kAlt0 : static_cast<uint8_t>(kAlt1 + (digit - '1')); }

// The key of a typed character (a Unicode code point): its code page 437 code, or '?' carrying
// the code point where the code page lacks it. A character the code page has only as the
// picture of a control code (§ is the PC's 21, Ctrl-U) counts as lacking: as a code it would be
// that control key.
constexpr PcKey CharacterKey(char32_t codePoint) {
  if (codePoint < 0x80) return PcKey{static_cast<uint8_t>(codePoint), 0, 0};
  const int cp437 = UnicodeToCp437(codePoint);
  if (cp437 >= 0x20) return PcKey{static_cast<uint8_t>(cp437), 0, 0};
  return PcKey{'?', 0, codePoint};
}

}  // namespace pc
