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
inline bool IsLeftClick(const MouseReport& report) {
  return report.pressed && (report.button & ~(4 | 8 | 16)) == 0;
}

struct InputEvent {
  InputKind kind = InputKind::Key;
  PcKey key;
  MouseReport mouse;  // for InputKind::Mouse
};

// How long an unfinished sequence may wait for its next byte before it is resolved as it
// stands (a lone Esc becomes the Esc key).
inline constexpr long kEscapeTimeoutMs = 25;

// For a terminal in a single-byte charset (ISO-8859-1, say): the code page 437 code of each
// byte from 0x80 to 0xFF, 0 where code page 437 has no such character. Without it the bytes
// are read as UTF-8.
using SingleByteKeys = std::array<uint8_t, 128>;

class KeyDecoder {
 public:
  KeyDecoder() = default;
  explicit KeyDecoder(std::optional<SingleByteKeys> singleByte) : singleByte_(singleByte) {}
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
  std::string pending_;
  bool discarding_ = false;
  long lastByteMs_ = 0;
  std::deque<InputEvent> events_;
};
