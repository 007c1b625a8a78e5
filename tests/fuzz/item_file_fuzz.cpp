// The menu program's reader of ARRAY.VLD. Any bytes end in a table (reading a letter, a line
// or the end of the file cannot fail) whose texts stay within their fields on one line; the
// table written back reads back as the same table, in UTF-8 when it was read from UTF-8 and
// with the byte-order mark it was read with, and a second save of it writes the same bytes
// again: the file as the save writes it is a file as it was written.
#include <algorithm>

#include "foundations/utf8_text.h"
#include "menu/item_table.h"
#include "menu/main_screen.h"
#include "menu/menu_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/menu_state_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakeMachine machine;
  fuzz::StartInput(machine);
  ResetMenuState();
  fuzz::WriteFile("ARRAY.VLD", std::string_view(reinterpret_cast<const char*>(data), size));

  const RunOutcome outcome = RunToItsEnd([] {
    DrawMainScreen();
    ActivateMenuWindow();
    LoadItems();
  });
  fuzz::Require(outcome.returned, "LoadItems did not return");
  for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) {
    const MenuItem& item = SlotOf(letter);
    fuzz::Require(item.definition.size() <= kDefinitionMax && item.directory.size() <= kDirectoryMax &&
                      item.program.size() <= kProgramMax,
                  "a field longer than its bound: " + fuzz::Describe(item));
    fuzz::Require(
        !fuzz::HasLineEnd(item.definition) && !fuzz::HasLineEnd(item.directory) && !fuzz::HasLineEnd(item.program),
        "a field holds a line end: " + fuzz::Describe(item));
  }
  const TextFormat read = menu.itemFileFormat;
  const RunOutcome saved = RunToItsEnd([] { SaveItems(ItemChange{}); });
  fuzz::Require(saved.returned, "SaveItems did not return");
  const std::string written = fuzz::Scratch().Read("ARRAY.VLD");
  fuzz::Require(written.starts_with(kUtf8ByteOrderMark) == read.byteOrderMark, "the byte-order mark was not kept");
  if (read.encoding == TextEncoding::Utf8) {
    // Valid UTF-8: with a character beyond ASCII, or ASCII alone; up to a Ctrl-Z, after which
    // the bytes of the file read are kept as they were.
    std::string_view text = std::string_view(written).substr(read.byteOrderMark ? kUtf8ByteOrderMark.size() : 0);
    text = text.substr(0, text.find('\x1a'));
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    fuzz::Require(IsUtf8Text(text) || ascii, "a file read as UTF-8 was not written in UTF-8");
  }
  fuzz::RequireItemFileMatchesTable("after a load and a save", false);
  const RunOutcome again = RunToItsEnd([] {
    ActivateMenuWindow();
    LoadItems();
    SaveItems(ItemChange{});
  });
  fuzz::Require(again.returned, "the second save did not return");
  fuzz::Require(fuzz::Scratch().Read("ARRAY.VLD") == written, "a second save of the same table wrote other bytes");
  return 0;
}
