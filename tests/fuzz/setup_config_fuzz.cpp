// The setup program's reader of VELDORIN.VLD, on a colour and on a monochrome screen. It
// ends in a configuration (16-bit colours, or 7 and 112 on a monochrome screen; texts of at
// most 255 characters on one line) or in the report of a bad number at the file and line.
// What it read, saved and read again, is the same configuration.
#include "foundations/config.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Same(const MenuConfig& a, const MenuConfig& b) {
  return a.mainColor == b.mainColor && a.helpColor == b.helpColor && a.title1 == b.title1 && a.title2 == b.title2 &&
         a.printerString == b.printerString;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool monochrome = (data[0] & 1) != 0;
  FakeMachine machine;
  fuzz::StartInput(machine);
  fuzz::WriteFile("VELDORIN.VLD", std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  MenuConfig config;
  const RunOutcome outcome = RunToItsEnd([&] { LoadSetupConfig(config, monochrome); });
  fuzz::RequireValueOrNumberReport(outcome, "VELDORIN.VLD");
  if (!outcome.returned) return 0;
  fuzz::Require(config.mainColor >= -32768 && config.mainColor <= 32767, "main colour out of 16 bits");
  fuzz::Require(config.helpColor >= -32768 && config.helpColor <= 32767, "help colour out of 16 bits");
  if (monochrome) fuzz::Require(config.mainColor == 7 && config.helpColor == 112, "monochrome colours");
  fuzz::Require(config.title1.size() <= 255 && config.title2.size() <= 255 && config.printerString.size() <= 255,
                "a text longer than 255");
  fuzz::Require(
      !fuzz::HasLineEnd(config.title1) && !fuzz::HasLineEnd(config.title2) && !fuzz::HasLineEnd(config.printerString),
      "a text holds a line end");

  MenuConfig again;
  const RunOutcome saved = RunToItsEnd([&] {
    SaveConfig(config);
    LoadSetupConfig(again, monochrome);
  });
  fuzz::Require(saved.returned, "saving and reading back did not return");
  fuzz::Require(Same(config, again), "the configuration saved reads back otherwise");
  return 0;
}
