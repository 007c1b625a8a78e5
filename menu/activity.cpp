// The menu's events, as lines of the activity log.
#include "menu/activity.h"

#include <string>

#include "foundations/dos.h"
#include "hostfs/activity_log.h"
#include "menu/edition.h"
#include "menu/item_table.h"

namespace {

// One character whatever its value: a letter of 0 gives a text holding one NUL, not an empty text.
std::string Letter(uint8_t letter) { return std::string(1, static_cast<char>(letter)); }

// A field as the log shows it: the blank that marks an empty field is left out.
std::string FieldText(const std::string& text) { return text == " " ? std::string() : text; }

// Both sides go through FieldText first, so a field that went from a single blank to empty, or
// back, reaches LogChange as the same text twice.
std::string Changed(std::string_view name, const std::string& before, const std::string& after) {
  return LogChange(name, FieldText(before), FieldText(after));
}

}  // namespace

void LogLaunch(const MenuItem& item, std::string_view programPath, int status) {
  // The sign is tested before the number is written: -1 gives "not-run", while 0 and 3 give "0"
  // and "3".
  LogActivity("launch", LogField("letter", Letter(item.letter)) + LogField("program", programPath) +
                            LogField("status", status < 0 ? std::string("not-run") : std::to_string(status)));
}

// The kept version is asked for while the line is put together, so this must be called after the
// save it reports and before another one.
void LogItemChange(std::string_view change, uint8_t letter, const MenuItem& before, const MenuItem& after) {
  LogActivity("save",
              LogField("file", kItemFileName) + LogField("change", change) + LogField("letter", Letter(letter)) +
                  Changed("definition", before.definition, after.definition) +
                  Changed("drive", Letter(before.drive), Letter(after.drive)) +
                  Changed("directory", before.directory, after.directory) +
                  Changed("program", before.program, after.program) + LogFieldIfAny("version", LastKeptVersion()));
}

void LogSort() {
  LogActivity("save", LogField("file", kItemFileName) + LogField("change", "sort") +
                          LogFieldIfAny("version", LastKeptVersion()));
}

std::string MenuStartFields(std::string_view how, std::string_view term) {
  // An edition other than 'F' or 'E' is logged as bilingual.
  const std::string_view edition = kEdition == 'F' ? "french" : kEdition == 'E' ? "english" : "bilingual";
  return LogField("edition", edition) + LogField("term", term) + LogField("how", how);
}

void LogRefusal(std::string_view what, const std::string& fields) {
  // `fields` is appended with nothing put between, so it has to bring its own leading blank.
  LogActivity("refused", LogField("what", what) + fields);
}
