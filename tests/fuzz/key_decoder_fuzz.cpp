// The key decoder with any bytes from the terminal. The keys and mouse reports do not depend
// on how the bytes were cut into reads that came together; after a quiet time the decoder
// starts afresh, so reads far apart decode as each would alone; every key is a character
// (scan 0) or an extended key (code 0, a scan code); a mouse report has a place on the screen;
// no read gives more events than it has bytes; and once the quiet time has passed nothing is
// left waiting.
#include <random>
#include <string>
#include <vector>

#include "host/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using Keys = std::vector<InputEvent>;

void Take(KeyDecoder& decoder, Keys& keys) {
  while (decoder.HasEvent()) keys.push_back(decoder.TakeEvent());
}

Keys DecodeAlone(std::string_view bytes) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed(bytes, 0);
  decoder.Expire(10 * kEscapeTimeoutMs);
  Take(decoder, keys);
  fuzz::Require(!decoder.Deadline().has_value(), "bytes left waiting after the quiet time");
  return keys;
}

bool SameEvent(const InputEvent& a, const InputEvent& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == InputKind::Key) {
    return a.key.code == b.key.code && a.key.scan == b.key.scan && a.key.unicode == b.key.unicode;
  }
  return a.mouse.button == b.mouse.button && a.mouse.column == b.mouse.column && a.mouse.row == b.mouse.row &&
         a.mouse.pressed == b.mouse.pressed;
}

bool Same(const Keys& a, const Keys& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameEvent(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::minstd_rand random(data[0] + 1u);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> reads;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = std::min<size_t>(bytes.size() - at, 1 + random() % 8);
    reads.push_back(bytes.substr(at, length));
    at += length;
  }

  const Keys whole = DecodeAlone(bytes);
  fuzz::Require(whole.size() <= bytes.size(), "more keys than bytes");
  for (const InputEvent& event : whole) {
    if (event.kind == InputKind::Mouse) {
      fuzz::Require(event.mouse.column >= 1 && event.mouse.row >= 1, "a mouse report without a place");
      continue;
    }
    fuzz::Require(event.key.code != 0 ? event.key.scan == 0 : event.key.scan != 0,
                  "key " + std::to_string(event.key.code) + "," + std::to_string(event.key.scan));
    // A character code page 437 lacks is '?' carrying it, and never a control character.
    fuzz::Require(
        event.key.unicode == 0 || (event.key.code == '?' && event.key.unicode >= 0xA0 && event.key.unicode <= 0x10FFFF),
        "character U+" + std::to_string(static_cast<uint32_t>(event.key.unicode)));
  }

  // The same bytes in reads that came at once.
  KeyDecoder together;
  Keys keysTogether;
  for (const std::string_view read : reads) {
    together.Feed(read, 0);
    Take(together, keysTogether);
  }
  together.Expire(10 * kEscapeTimeoutMs);
  Take(together, keysTogether);
  fuzz::Require(Same(whole, keysTogether), "reads that came at once decode otherwise than the whole");

  // The same reads each after a quiet time.
  KeyDecoder apart;
  Keys keysApart;
  Keys expected;
  long now = 0;
  for (const std::string_view read : reads) {
    apart.Feed(read, now);
    now += 4 * kEscapeTimeoutMs;
    apart.Expire(now);
    Take(apart, keysApart);
    const Keys alone = DecodeAlone(read);
    expected.insert(expected.end(), alone.begin(), alone.end());
  }
  fuzz::Require(Same(expected, keysApart), "reads far apart decode otherwise than each alone");
  fuzz::Require(!apart.Deadline().has_value(), "bytes left waiting after the quiet time");
  return 0;
}
