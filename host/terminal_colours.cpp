/*
 * Turns PC text attributes into the terminal's escape sequences. ChooseColourMode settles how
 * colours are sent, StyleOf reduces an attribute byte to what that mode can show, and StyleChange
 * gives the bytes that lead from one style to the next. The sequences come from the capabilities
 * of the loaded terminal type, so LoadTerminalType has to run first. Colour sequences are kept
 * once made, which relies on the terminal staying the same.
 */
#include "host/terminal_colours.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "host/terminal_caps.h"

namespace {

// Signed ints, so that Distance can subtract in either order before squaring.
struct Rgb {
  int red, green, blue;
};

// The PC's own colours in CGA order (brown, not dark yellow).
constexpr std::array<Rgb, 16> kPcColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The fixed part of the 256-colour table: a 6×6×6 cube from entry 16, then 24 greys from 232.
constexpr std::array<int, 6> kCubeLevels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

// Takes entries 16 to 255 only; a lower one would index before the cube. Entry 130 is cube
// position 114, with digits 3, 1, 0 in base six, hence AF 5F 00.
constexpr Rgb FixedEntry(int entry) {
  if (entry >= 232) {
    const int grey = 8 + 10 * (entry - 232);
    return {grey, grey, grey};
  }
  const int cube = entry - 16;
  return {kCubeLevels[static_cast<size_t>(cube / 36)], kCubeLevels[static_cast<size_t>(cube / 6 % 6)],
          kCubeLevels[static_cast<size_t>(cube % 6)]};
}

constexpr int Distance(const Rgb& a, const Rgb& b) {
  return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
         (a.blue - b.blue) * (a.blue - b.blue);
}

// Entries 0 to 15 are left out because terminals let their palette be changed. A tie keeps the
// lower entry. Grey 55 55 55 (85) lands on entry 240, whose level is 88, and not on the cube's 5F
// (95).
constexpr int NearestFixedEntry(const Rgb& colour) {
  int best = 16;
  for (int entry = 17; entry <= 255; ++entry) {
    if (Distance(FixedEntry(entry), colour) < Distance(FixedEntry(best), colour)) best = entry;
  }
  return best;
}

constexpr std::array<int, 16> MakeFixedEntries() {
  std::array<int, 16> entries{};
  for (size_t cga = 0; cga < entries.size(); ++cga) entries[cga] = NearestFixedEntry(kPcColours[cga]);
  return entries;
}

constexpr std::array<int, 16> kFixedEntries = MakeFixedEntries();

std::string ColourOnce(bool foreground, int cga, ColourMode mode, const TerminalTraits& traits) {
  if (mode == ColourMode::Fixed256)
    return CapParam(foreground ? "setaf" : "setab", kFixedEntries[static_cast<size_t>(cga)]);
  if (mode == ColourMode::Direct) {
    const Rgb& rgb = kPcColours[static_cast<size_t>(cga)];
    return ExtraSequence(foreground ? Extra::DirectForeground : Extra::DirectBackground, traits, rgb.red, rgb.green,
                         rgb.blue);
  }
  // terminfo numbers colours in ANSI order, red 1 and blue 4, where CGA has blue 1 and red 4.
  return CapParam(foreground ? "setaf" : "setab", AnsiColour(cga));
}

// A frame changes colours often: each sequence is made once (one terminal, one mode a process).
const std::string& Colour(bool foreground, int cga, ColourMode mode, const TerminalTraits& traits) {
  static std::array<std::string, 32> made;
  static std::array<bool, 32> known{};
  static ColourMode madeFor = mode;
  // Only a change of mode discards what was made; `traits` is not compared.
  if (madeFor != mode) {
    known.fill(false);
    madeFor = mode;
  }
  // Foregrounds take slots 0 to 15 and backgrounds 16 to 31, so `cga` must be within 0 to 15:
  // background 2 is slot 18.
  const size_t slot = static_cast<size_t>((foreground ? 0 : 16) + cga);
  if (!known[slot]) {
    made[slot] = ColourOnce(foreground, cga, mode, traits);
    known[slot] = true;
  }
  return made[slot];
}

// The length of an SGR sequence with plain numeric parameters at `at` ("\x1b[1;34m"), 0 if none.
size_t SgrLength(const std::string& text, size_t at) {
  // `at` may equal the text's size, as it does when MergeSgr reaches the end: compare then finds a
  // mismatch, where a larger value would throw.
  if (text.compare(at, 2, "\x1b[") != 0) return 0;
  size_t end = at + 2;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
  return end < text.size() && text[end] == 'm' ? end + 1 - at : 0;
}

// Neighbouring SGR sequences as one ("\x1b[97m\x1b[44m" as "\x1b[97;44m"): the terminal
// reads the same, in fewer bytes.
std::string MergeSgr(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t length = SgrLength(text, at);
    if (length == 0) {
      out.push_back(text[at++]);
      continue;
    }
    std::string parameters = text.substr(at + 2, length - 3);
    at += length;
    while ((length = SgrLength(text, at)) != 0) {
      const std::string next = text.substr(at + 2, length - 3);
      // An empty parameter list means 0, a reset, and is written out so that it survives the
      // joining: "\x1b[m\x1b[1m" becomes "\x1b[0;1m". The order is kept, so a reset still comes
      // before what follows it.
      parameters = (parameters.empty() ? "0" : parameters) + ";" + (next.empty() ? "0" : next);
      at += length;
    }
    out += "\x1b[" + parameters + "m";
  }
  return out;
}

}  // namespace

ColourMode ChooseColourMode(const TerminalTraits& traits, bool terminalPalette) {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && *noColour != '\0') return ColourMode::Monochrome;
  if (CapString("setaf").empty() || CapString("setab").empty()) return ColourMode::Monochrome;
  const int colours = CapNumber("colors");
  // With `terminalPalette` both modes of fixed colours are passed over, so a 256-colour terminal
  // comes out as Sixteen.
  if (!terminalPalette && traits.directColour) return ColourMode::Direct;
  if (!terminalPalette && colours >= 256) return ColourMode::Fixed256;
  if (colours >= 16) return ColourMode::Sixteen;
  if (colours >= 8) return ColourMode::Eight;
  return ColourMode::Monochrome;
}

CellStyle StyleOf(uint8_t attribute, ColourMode mode) {
  CellStyle style;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  style.blink = (attribute & 0x80) != 0;
  switch (mode) {
    case ColourMode::Direct:
    case ColourMode::Fixed256:
    case ColourMode::Sixteen:
      style.foreground = static_cast<int8_t>(foreground);
      style.background = static_cast<int8_t>(background);
      break;
    case ColourMode::Eight:
      style.foreground = static_cast<int8_t>(foreground & 7);
      style.background = static_cast<int8_t>(background);
      // Bold stands for the bright half: attribute 0x1E has foreground 14, which becomes 6 with
      // bold, on background 1.
      style.bold = foreground >= 8;
      break;
    case ColourMode::Monochrome:
      // The mask ignores brightness and blink, so 0x08 and 0x80 are hidden as well as 0x00.
      style.hidden = (attribute & 0x77) == 0;  // black on black shows nothing
      // Reverse goes before underline: 0x71 is only reversed, while 0x01 is underlined.
      if (background == 7) {
        style.reverse = true;
      } else if ((foreground & 7) == 1) {
        style.underline = true;
      }
      style.bold = foreground >= 8;
      break;
  }
  return style;
}

// Attributes are only ever switched off through sgr0, so losing one calls for a full reset; an
// unknown `from` does too. Colours don't count, as a new one replaces the old.
bool StyleTurnsOff(const std::optional<CellStyle>& from, const CellStyle& to) {
  return !from || (from->bold && !to.bold) || (from->blink && !to.blink) || (from->underline && !to.underline) ||
         (from->reverse && !to.reverse);
}

std::string StyleChange(const std::optional<CellStyle>& from, const CellStyle& to, ColourMode mode,
                        const TerminalTraits& traits) {
  const bool turnsOff = StyleTurnsOff(from, to);
  std::string out;
  // After sgr0 the terminal is taken to be in the default style, so the attributes and colours
  // still wanted are sent again. Without a reset only differences go out: in Eight, 0x17 to 0x1F
  // sends just bold.
  CellStyle now;
  if (turnsOff) {
    out += CapString("sgr0");
  } else {
    now = *from;
  }
  if (to.bold && !now.bold) out += CapString("bold");
  if (to.blink && !now.blink) out += CapString("blink");
  if (to.underline && !now.underline) out += CapString("smul");
  if (to.reverse && !now.reverse) out += CapString("rev");
  if (to.foreground >= 0 && to.foreground != now.foreground) out += Colour(true, to.foreground, mode, traits);
  if (to.background >= 0 && to.background != now.background) out += Colour(false, to.background, mode, traits);
  return MergeSgr(out);
}
