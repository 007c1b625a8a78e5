// Printer control strings: decimal (or $hex) byte values each ended by a comma, sent to LPT1
// one byte at a time once the printer says it is ready. The menu program and the setup
// program send them with small differences of window, texts and test line, given here as data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// True exactly when the BIOS printer status of LPT1 is 0x90 (not busy, selected, no error).
bool PrinterReady();

// The byte a field sends (the low 8 bits of its value), or nothing when the field is invalid.
std::optional<uint8_t> ControlFieldByte(std::string_view field);

// The test line printed after a control string to show that the printer works: 26
// characters in English, 30 in French. The setup program prints the English one always.
inline constexpr std::string_view kEnglishTestLine = "VELDORIN makes it easy....";
inline constexpr std::string_view kFrenchTestLine = "Avec VELDORIN, c'est facile...";
static_assert(kEnglishTestLine.size() == 26 && kFrenchTestLine.size() == 30);

// The texts one program shows while sending, in the language it chose.
struct ControlStringTexts {
  std::string_view invalidField;            // "Configuration string is invalid. Press any key..."
  std::string_view notReadyHeading;         // "Either your printer :"
  std::array<std::string_view, 4> reasons;  // in the order shown
  std::string_view notReadyPrompt;          // setup program only: "Press any key..."; empty in the menu
  std::string_view testLine;                // the slogan printed after the string
};

// The menu program's send: clears the active window, stores every key it waits for in
// `lastKey`; prints the test line afterwards when asked and the printer is (still) ready.
void SendControlString(std::string_view text, bool testLine, const ControlStringTexts& texts, uint8_t& lastKey);

// The setup program's printer test: the whole screen, the test line always after the string.
void SendSetupControlString(std::string_view text, const ControlStringTexts& texts);
