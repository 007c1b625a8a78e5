#include "host/terminal_extras.h"

#include <array>

namespace {

struct ExtraRow {
  Extra which;
  const char* bytes;  // for the colours: what comes before "red;green;blue m"
  bool (*wanted)(const TerminalTraits&);
};

bool DirectColour(const TerminalTraits& traits) { return traits.directColour; }
bool ReportsMouse(const TerminalTraits& traits) { return traits.reportsMouse; }
bool XtermAlternateScreen(const TerminalTraits& traits) { return traits.xtermAlternateScreen; }

constexpr std::array<ExtraRow, 7> kExtras = {{
    {Extra::DirectForeground, "\x1b[38;2;", DirectColour},
    {Extra::DirectBackground, "\x1b[48;2;", DirectColour},
    // Reports with no limit of columns that cannot be mistaken for typed text.
    {Extra::MouseOn, "\x1b[?1000h\x1b[?1006h", ReportsMouse},
    {Extra::MouseOff, "\x1b[?1006l\x1b[?1000l", ReportsMouse},
    {Extra::ChildMouseOff, "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l", ReportsMouse},
    // A terminal with an xterm's mouse has its other modes too.
    {Extra::BracketedPasteOff, "\x1b[?2004l", ReportsMouse},
    // 1047, unlike 1049, leaves the cursor where it is: the return prompt stays in place.
    {Extra::LeaveAlternateScreen, "\x1b[?1047l", XtermAlternateScreen},
}};

}  // namespace

std::string ExtraSequence(Extra which, const TerminalTraits& traits, int red, int green, int blue) {
  for (const ExtraRow& row : kExtras) {
    if (row.which != which) continue;
    if (!row.wanted(traits)) return "";
    std::string out = row.bytes;
    if (which == Extra::DirectForeground || which == Extra::DirectBackground) {
      out += std::to_string(red) + ";" + std::to_string(green) + ";" + std::to_string(blue) + "m";
    }
    return out;
  }
  return "";
}
