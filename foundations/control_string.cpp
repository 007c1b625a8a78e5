// Printer control strings: the field rule, the printer-ready test and the one sending routine
// that both programs use. The menu's send and the setup program's printer test differ only
// in the points of their SendRules (window, headings, prompt, where the test line goes and the
// bytes after it); the collecting and converting of fields is shared.
#include "foundations/control_string.h"

#include <string>

#include "basics/ascii.h"
#include "basics/pc_keys.h"
#include "foundations/console.h"
#include "foundations/dos.h"
#include "foundations/platform.h"
#include "foundations/run_time_error.h"
#include "foundations/screen_kit.h"

namespace {

constexpr uint8_t kReadyStatus = 0x90;
constexpr size_t kCollectedMax = 255;

// How one program sends a control string.
struct SendRules {
  bool wholeScreen;                // the whole screen is cleared, else the active window
  bool headingOnSecondRow;         // one NewLine before the not-ready heading
  bool waitForEscOnly;             // the not-ready message waits for Esc, else for any one key
  bool testLineInReadyBranch;      // always right after the string, else only when asked and ready again
  std::string_view afterTestLine;  // the bytes that follow the test line's text
};

constexpr SendRules kMenuRules{false, true, true, false, "\n\r\r\n"};
constexpr SendRules kSetupRules{true, false, false, true, "\r\n\n\r\r\n"};

// False when the printer did not take the byte in time: it is not ready, and the send shows
// that as it shows a printer found not ready. Any other failure of the port ends the program.
bool WriteToPrinter(uint8_t byte) {
  const PrinterResult result = Machine().PrinterWrite(byte);
  if (result == kDriveNotReady) return false;
  if (result != 0) RunTimeError(result, "the printer LPT1, which did not take a byte");
  return true;
}

bool WriteToPrinter(std::string_view bytes) {
  for (const char byte : bytes) {
    if (!WriteToPrinter(static_cast<uint8_t>(byte))) return false;
  }
  return true;
}

bool WriteTestLine(const SendRules& rules, const ControlStringTexts& texts) {
  return WriteToPrinter(texts.testLine) && WriteToPrinter(rules.afterTestLine);
}

// Converts and sends the fields of `text`. An invalid field stays collected, so that what
// follows it is appended and reported again at every later comma; only an empty field leaves
// nothing behind. False when the printer stopped taking bytes: the rest is not sent.
bool SendFields(std::string_view text, const ControlStringTexts& texts, uint8_t& lastKey) {
  std::string collected;
  for (const char character : text) {
    if (character != ',') {
      if (collected.size() < kCollectedMax) collected += character;
      continue;
    }
    if (const std::optional<uint8_t> byte = ControlFieldByte(collected)) {
      if (!WriteToPrinter(*byte)) return false;
      collected.clear();
    } else {
      NewLine();
      NewLine();
      WriteText(texts.invalidField);
      lastKey = ReadWholeKey().code;
    }
  }
  return true;
}

void ShowNotReady(const SendRules& rules, const ControlStringTexts& texts, uint8_t& lastKey) {
  Beep();
  if (rules.headingOnSecondRow) NewLine();
  WriteText(texts.notReadyHeading);
  NewLine();
  NewLine();
  for (size_t i = 0; i < texts.reasons.size(); ++i) {
    if (i > 0) NewLine();
    WriteText(texts.reasons[i]);
  }
  if (rules.waitForEscOnly) {
    do {
      lastKey = AsciiUpper(ReadWholeKey().code);
    } while (lastKey != pc::kEsc);
    return;
  }
  NewLine();
  NewLine();
  WriteText(texts.notReadyPrompt);
  lastKey = ReadWholeKey().code;
}

void Send(const SendRules& rules, std::string_view text, bool testLine, const ControlStringTexts& texts,
          uint8_t& lastKey) {
  if (rules.wholeScreen) SetWindow(1, 1, 80, 25);
  ClearWindow();
  if (!PrinterReady()) {
    ShowNotReady(rules, texts, lastKey);
  } else if (!SendFields(text, texts, lastKey) || (rules.testLineInReadyBranch && !WriteTestLine(rules, texts))) {
    ClearWindow();  // a printer that stopped part way is shown as one found not ready
    ShowNotReady(rules, texts, lastKey);
  }
  // The printer may have been made ready while the not-ready message waited.
  if (!rules.testLineInReadyBranch && testLine && PrinterReady() && !WriteTestLine(rules, texts)) {
    ClearWindow();
    ShowNotReady(rules, texts, lastKey);
  }
}

}  // namespace

bool PrinterReady() { return Machine().PrinterStatus() == kReadyStatus; }

std::optional<uint8_t> ControlFieldByte(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  const bool hexadecimal = i < field.size() && field[i] == '$';
  if (hexadecimal) ++i;
  const uint64_t limit = hexadecimal ? 0xFFFFFFFFull : 2147483647ull;
  const size_t firstDigit = i;
  uint64_t value = 0;
  for (; i < field.size(); ++i) {
    const int digit =
        hexadecimal ? HexDigitValue(field[i]) : (field[i] >= '0' && field[i] <= '9' ? field[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * (hexadecimal ? 16 : 10) + static_cast<uint64_t>(digit);
    if (value > limit) return std::nullopt;
  }
  if (i == firstDigit) return std::nullopt;  // no digits: empty, blanks only, a lone sign or "$"
  // The low 8 bits of the value as a 32-bit two's-complement number.
  const uint32_t word = static_cast<uint32_t>(value);
  return static_cast<uint8_t>(negative ? 0u - word : word);
}

void SendControlString(std::string_view text, bool testLine, const ControlStringTexts& texts, uint8_t& lastKey) {
  Send(kMenuRules, text, testLine, texts, lastKey);
}

void SendSetupControlString(std::string_view text, const ControlStringTexts& texts) {
  uint8_t key = 0;  // the setup program's pauses keep no key
  Send(kSetupRules, text, true, texts, key);
}
