// Turns the bytes a terminal sends for its keys into the PC keyboard's codes. Pure: bytes and
// the time they arrived go in, input events come out; no terminal is needed to test it.
// Esc alone cannot be told from the start of a sequence until a short quiet time has passed,
// so the decoder keeps an unfinished sequence and a deadline after which it is resolved.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "foundations/platform.h"

// What the terminal's input came to. Only keys for now; a mouse report (SGR "\e[<b;x;yM")
// is meant to become another kind here, decoded where control sequences are.
enum class InputKind : uint8_t { Key };

struct InputEvent {
  InputKind kind = InputKind::Key;
  PcKey key;
};

// How long an unfinished sequence may wait for its next byte before it is resolved as it
// stands (a lone Esc becomes the Esc key).
inline constexpr long kEscapeTimeoutMs = 25;

class KeyDecoder {
 public:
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

  std::string pending_;
  bool discarding_ = false;
  long lastByteMs_ = 0;
  std::deque<InputEvent> events_;
};
