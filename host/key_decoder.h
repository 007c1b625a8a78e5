// Turns the bytes a terminal sends for its keys into the PC keyboard's codes. Pure: bytes and
// the time they arrived go in, input events come out; no terminal is needed to test it.
// Esc alone cannot be told from the start of a sequence until a short quiet time has passed,
// so the decoder keeps an unfinished sequence and a deadline after which it is resolved.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "foundations/platform.h"

// What the terminal's input came to: a key, or a mouse report (SGR "\e[<b;x;yM" and "m", or
// the older "\e[M" and three bytes), decoded where the other control sequences are.
enum class InputKind : uint8_t { Key, Mouse };

// A mouse report as the terminal sends it: the button number with its modifier bits (0 left,
// 1 middle, 2 right; +4 Shift, +8 Alt, +16 Ctrl, +32 motion, +64 wheel), 1-based place.
struct MouseReport {
  int button = 0;
  int column = 0;
  int row = 0;
  bool pressed = false;
};

// A press of the left button with no motion and no wheel: what counts as a click.
inline bool IsLeftClick(const MouseReport& report) { return report.pressed && (report.button & ~(4 | 8 | 16)) == 0; }

struct InputEvent {
  InputKind kind = InputKind::Key;
  PcKey key;
  MouseReport mouse;  // for InputKind::Mouse
};

// How long an unfinished sequence may wait for its next byte before it is resolved as it
// stands (a lone Esc becomes the Esc key).
inline constexpr long kEscapeTimeoutMs = 25;

// For a terminal in a single-byte charset (ISO-8859-1, say): the Unicode character of each byte
// from 0x80 to 0xFF, 0 where the charset has none. Without it the bytes are read as UTF-8.
using SingleByteKeys = std::array<char32_t, 128>;

// What the terminal and the settings say about its keys.
struct KeyQuirks {
  // GNU screen and tmux hold a lone Esc for their own escape time (300 and 500 ms) and, when
  // the next key's sequence comes meanwhile, send the two in one write ("\e\eOP" for Esc and
  // then F1): there a doubled Esc before a sequence is the Esc key and that key, where rxvt
  // means Alt with the key.
  bool heldEscJoinsNextKey = false;
  // xterm's default Alt sends a character with its high bit set: Alt+5 is 0xB5, in UTF-8
  // U+00B5. With this, the characters U+00B0 to U+00B9 carry Alt+0 to Alt+9 as their scan code
  // beside their own key ('?' and the code point where code page 437 lacks them), so that the
  // main screen may take them as Alt+digit and every other reader as the characters they are.
  bool metaDigits = false;
};

class KeyDecoder {
 public:
  KeyDecoder() = default;
  explicit KeyDecoder(std::optional<SingleByteKeys> singleByte, KeyQuirks quirks = {})
      : singleByte_(singleByte), quirks_(quirks) {}
  // Bytes read from the terminal at `nowMs` (any clock, in milliseconds).
  void Feed(std::string_view bytes, long nowMs);
  // Resolves an unfinished sequence once its deadline has passed.
  void Expire(long nowMs);
  // When Expire should be called next; no value when nothing is unfinished.
  std::optional<long> Deadline() const;

  bool HasEvent() const { return !events_.empty(); }
  InputEvent TakeEvent();

 private:
  void Decode(bool final);

  std::optional<SingleByteKeys> singleByte_;
  KeyQuirks quirks_;
  std::string pending_;
  bool discarding_ = false;
  long lastByteMs_ = 0;
  std::deque<InputEvent> events_;
};
