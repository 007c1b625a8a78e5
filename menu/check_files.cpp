// The check of the menu's files. It walks each file with the text-file operations the menu's
// readers use, in the readers' order (LoadConfig for VELDORIN.VLD, LoadItems for ARRAY.VLD),
// so that every line number it names is the line the program reads there; it only reads
// each text without the reader's length limit first, to tell what the cut drops. The one
// failure the readers can meet in an opened file, a colour that is not a number, is tested
// without ending the program.
#include "menu/check_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>

#include "foundations/config.h"
#include "foundations/control_string.h"
#include "foundations/cp437.h"
#include "foundations/dos.h"
#include "foundations/host/drives.h"
#include "foundations/host/files.h"
#include "menu/edition.h"
#include "menu/item_table.h"
#include "menu/menu_state.h"

namespace {

constexpr size_t kTitleMax = 80;
constexpr size_t kCentredTitleMax = 76;
constexpr size_t kPrinterStringMax = 255;
constexpr size_t kProgramPathMax = 70;
constexpr size_t kWhole = std::string::npos;

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// A text of the files as the PC shows it, quoted: every byte as its glyph, so that no byte of
// a file reaches the terminal as a control code.
std::string Quoted(std::string_view cp437) {
  std::string out = "'";
  for (const char byte : cp437) AppendUtf8(out, kCp437Glyphs[static_cast<uint8_t>(byte)]);
  return out + "'";
}

std::string Letter(uint8_t code) { return std::string(1, static_cast<char>(code)); }

class Findings {
 public:
  explicit Findings(std::string file) : file_(std::move(file)) {}
  void Add(int line, std::string message) { list_.push_back({file_, line, std::move(message)}); }
  std::vector<FileFinding> Take() { return std::move(list_); }

 private:
  std::string file_;
  std::vector<FileFinding> list_;
};

// The text of the line at the read position, without taking it.
std::string PeekLine(const TextFile& file) {
  TextFile copy = file;
  return ReadLine(copy, kWhole);
}

// Whether only line ends are left: nothing more that a reader could take.
bool OnlyLineEndsLeft(const TextFile& file) {
  return file.bytes.find_first_not_of("\r\n", file.position) == std::string::npos;
}

// A UTF-8 character of two or more bytes at `at`: its length, else 0.
size_t Utf8Length(std::string_view text, size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                       : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// What the readers take differently from a file written as the programs write it: line ends
// other than CR LF, text after a Ctrl-Z, and UTF-8 where the files are code page 437.
void CheckBytes(Findings& findings, const std::string& hostPath) {
  std::string raw;
  if (host::ReadWholeFile(hostPath, raw) != 0) return;
  const size_t ctrlZ = raw.find('\x1a');
  const std::string_view text = std::string_view(raw).substr(0, ctrlZ);
  int line = 1;
  int firstLoneLf = 0, loneLfs = 0, firstLoneCr = 0, loneCrs = 0;
  size_t lineStart = 0;
  bool utf8Reported = false;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    if (!end && text[i] != '\r' && text[i] != '\n') continue;
    const std::string_view content = text.substr(lineStart, i - lineStart);
    for (size_t at = 0; at < content.size() && !utf8Reported; ++at) {
      if (Utf8Length(content, at) != 0) {
        findings.Add(line, "the line holds UTF-8 text, which the menu shows as " + Quoted(content) +
                               ": the files are code page 437");
        utf8Reported = true;  // a file written in UTF-8 says so once
      }
    }
    if (end) break;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
    } else if (text[i] == '\n') {
      if (loneLfs++ == 0) firstLoneLf = line;
    } else {
      if (loneCrs++ == 0) firstLoneCr = line;
    }
    ++line;
    lineStart = i + 1;
  }
  const auto more = [](int count) {
    return count > 1 ? " (and " + std::to_string(count - 1) + " more lines after it)" : std::string();
  };
  if (loneLfs > 0) {
    findings.Add(firstLoneLf, "the line ends with a lone LF, not CR LF" + more(loneLfs) +
                                  ": the menu reads it, but a DOS program would not");
  }
  if (loneCrs > 0) {
    findings.Add(firstLoneCr, "the line ends with a lone CR, not CR LF" + more(loneCrs));
  }
  if (ctrlZ != std::string::npos && raw.find_first_not_of("\r\n\x1a", ctrlZ) != std::string::npos) {
    findings.Add(line, "a Ctrl-Z (code 26) ends the text here: what follows it is never read");
  }
}

// Opens the file; false (with the finding) when the program would not read it at all.
bool OpenChecked(Findings& findings, TextFile& file, std::string_view name, std::string_view whenMissing) {
  const int error = OpenForReading(file, name);
  if (error == kFileNotFound || error == kPathNotFound) {
    const std::string notAFile = host::WhyNotAFile(host::ResolveDosPath(name).hostPath);
    if (!notAFile.empty()) {
      findings.Add(0, "is " + notAFile + ", not a file, and reads as missing: " + std::string(whenMissing));
    } else {
      findings.Add(0, "not found in the current directory: " + std::string(whenMissing));
    }
    return false;
  }
  if (error != 0) {
    findings.Add(0, "cannot be read (DOS error " + std::to_string(error) + "): " + std::string(whenMissing));
    return false;
  }
  CheckBytes(findings, file.hostPath);
  return true;
}

// --- VELDORIN.VLD ---------------------------------------------------------------------------

// False when the file ends before `field`: what is left is read as empty (0 for a colour).
bool Present(Findings& findings, const TextFile& file, std::string_view field) {
  if (!AtEnd(file)) return true;
  findings.Add(file.line, "the file ends before the " + std::string(field) +
                              ": it and every line after it are read as empty (0 for a colour)");
  return false;
}

// A colour line as the menu reads it; false when the rest of the file is not worth checking.
bool CheckColour(Findings& findings, TextFile& file, std::string_view name) {
  if (!Present(findings, file, name)) return false;
  const int lineBefore = file.line;
  long value = 0;
  if (!TryReadNumber(file, value)) {
    size_t start = file.position;
    while (start > 0 && file.bytes[start - 1] != ' ' && file.bytes[start - 1] != '\t' &&
           file.bytes[start - 1] != '\r' && file.bytes[start - 1] != '\n')
      --start;
    findings.Add(file.line, "the " + std::string(name) + " " +
                                Quoted(std::string_view(file.bytes).substr(start, file.position - start)) +
                                " is not a number: the menu program stops here with run-time error 106");
    return false;
  }
  if (file.line != lineBefore) {
    findings.Add(lineBefore, "the " + std::string(name) + " line is empty: the number is taken from line " +
                                 std::to_string(file.line) + " and the lines after it are read out of step");
  }
  const int attribute = static_cast<int>(value & 0xFF);
  if (value < 0 || value > 255) {
    findings.Add(file.line, "the " + std::string(name) + " " + std::to_string(value) + " is read as " +
                                std::to_string(attribute) + " (its low 8 bits)");
  }
  if ((attribute & 0x0F) == ((attribute >> 4) & 0x07)) {
    findings.Add(file.line, "the " + std::string(name) + " " + std::to_string(attribute) +
                                " writes text in the colour of its own background: nothing can be read");
  }
  SkipLine(file);
  return true;
}

void CheckTitle(Findings& findings, TextFile& file, std::string_view name) {
  const int line = file.line;
  const std::string title = ReadLine(file, kWhole);
  if (title.size() > kTitleMax) {
    findings.Add(line, "the " + std::string(name) + " has " + std::to_string(title.size()) +
                           " characters: the menu shows only the first 80, and not centred");
  } else if (title.size() > kCentredTitleMax) {
    findings.Add(line, "the " + std::string(name) + " has " + std::to_string(title.size()) +
                           " characters: more than 76 cannot be centred, so it starts at the frame's left "
                           "edge and runs on into the next row");
  }
}

void CheckPrinterString(Findings& findings, TextFile& file) {
  const int line = file.line;
  std::string text = ReadLine(file, kWhole);
  if (text.size() > kPrinterStringMax) {
    findings.Add(line, "the printer string has " + std::to_string(text.size()) +
                           " characters: the programs keep only the first 255");
    text.resize(kPrinterStringMax);
  }
  size_t start = 0;
  int number = 1;
  bool sendingStopped = false;
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    const std::string_view field = std::string_view(text).substr(start, comma - start);
    if (!ControlFieldByte(field).has_value()) {
      std::string message = "field " + std::to_string(number) + " of the printer string ";
      if (field.find_first_not_of(' ') == std::string_view::npos) {
        message += "is empty: the menu reports the string as invalid there";
      } else {
        message += Quoted(field) + " is not a byte value (0 to 255, or $ and hexadecimal digits)";
        if (!sendingStopped) message += ": nothing from here on reaches the printer";
        sendingStopped = true;
      }
      findings.Add(line, message);
    }
    start = comma + 1;
    ++number;
  }
  if (start < text.size()) {
    findings.Add(line, "the printer string's " + Quoted(text.substr(start)) +
                           " after its last comma is never sent: each value ends with a comma");
  }
}

// --- ARRAY.VLD --------------------------------------------------------------------------------

// False when the file ends before this field of the slot.
bool SlotPresent(Findings& findings, const TextFile& file, uint8_t slot) {
  if (!AtEnd(file)) return true;
  findings.Add(file.line, "the file ends inside or before slot " + Letter(slot) +
                              ": the menu reads that slot and the ones after it as defined entries with "
                              "an empty definition, which launch nothing");
  return false;
}

// A line of one character (letter or drive); false when it is empty, which puts the rest of
// the file out of step.
bool CheckOneCharacterLine(Findings& findings, TextFile& file, uint8_t slot, std::string_view name,
                           uint8_t& value) {
  const int line = file.line;
  const std::string text = PeekLine(file);
  value = ReadChar(file);
  if (value == '\r') {
    findings.Add(line, "the " + std::string(name) + " line of slot " + Letter(slot) +
                           " is empty: the menu takes the line after it as well, so the rest of the file "
                           "is read one line out of step (not checked further)");
    return false;
  }
  if (text.size() > 1) {
    findings.Add(line, "the " + std::string(name) + " line of slot " + Letter(slot) + " is " + Quoted(text) +
                           ": only its first character is read");
  }
  SkipLine(file);
  return true;
}

std::string CheckedText(Findings& findings, TextFile& file, uint8_t slot, std::string_view name, size_t max,
                        int& line) {
  line = file.line;
  std::string text = ReadLine(file, kWhole);
  if (text.size() > max) {
    findings.Add(line, "the " + std::string(name) + " of slot " + Letter(slot) + " has " +
                           std::to_string(text.size()) + " characters: the menu keeps only the first " +
                           std::to_string(max) + ", " + Quoted(text.substr(0, max)));
    text.resize(max);
  }
  return text;
}

struct EntryLines {
  int drive = 0;
  int directory = 0;
  int program = 0;
};

bool IsDirectory(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What a launch of the entry would meet: the drive and directory it changes to, and the
// program the command processor looks up there.
void CheckEntry(Findings& findings, uint8_t slot, const MenuItem& item, const EntryLines& lines) {
  const std::string drive = Letter(item.drive);
  const std::string target = drive + ":" + item.directory;
  const host::ResolvedPath place = host::ResolveDosPath(target);
  const std::string of = " of slot " + Letter(slot);
  if (place.error == kInvalidDrive) {
    std::string message = "the drive" + of + ", " + Quoted(drive) + ", is not mapped: the launch says \"Invalid drive\"";
    if (item.drive >= 'A' && item.drive <= 'Z') message += " (set VELDORIN_DRIVE_" + drive + ")";
    findings.Add(lines.drive, message);
    return;
  }
  if (!item.directory.empty() && item.directory.front() != '\\' && item.directory.front() != '/') {
    findings.Add(lines.directory, "the directory" + of + ", " + Quoted(item.directory) +
                                      ", does not begin with a backslash: it is taken from the drive's current "
                                      "directory, not from its root");
  }
  if (place.error != 0 || !IsDirectory(place.hostPath)) {
    findings.Add(lines.directory, "the directory" + of + ", " + Quoted(target) +
                                      ", does not exist: the launch says \"Path not found\"");
    return;
  }
  std::string programPath = drive + ":" + item.directory + "\\" + item.program;
  if (programPath.size() > kProgramPathMax) programPath.resize(kProgramPathMax);
  const std::string found = CommandProgramFile(programPath);
  if (found.empty()) {
    findings.Add(lines.program, "the program" + of + ", " + Quoted(programPath) +
                                    " (or the same with .sh), does not exist: the launch says \"Bad command "
                                    "or file name\"");
    return;
  }
  const bool script = found.size() > 3 && host::SameDosName(std::string_view(found).substr(found.size() - 3), ".sh");
  if (access(found.c_str(), script ? R_OK : X_OK) != 0) {
    findings.Add(lines.program, "the program" + of + ", " + Quoted(programPath) + ", cannot be " +
                                    (script ? "read by /bin/sh" : "run (it is not executable)"));
  }
}

}  // namespace

std::vector<FileFinding> CheckConfigFile() {
  Findings findings{std::string(kConfigFileName)};
  TextFile file;
  if (!OpenChecked(findings, file, kConfigFileName,
                   "the menu uses its defaults and shows the setup notice at every start (setupvld writes it)")) {
    return findings.Take();
  }
  if (AtEnd(file)) {
    findings.Add(1, "the file is empty: the menu reads colours 0 (black on black), empty titles and "
                    "the French texts");
    return findings.Take();
  }
  const uint8_t language = ReadChar(file);
  if (language == '\r') {
    findings.Add(1, "the language line is empty: the menu takes the colour line as well, so the rest of "
                    "the file is read one line out of step (not checked further)");
    return findings.Take();
  }
  if (kBilingual && language != 'E' && language != 'F') {
    findings.Add(1, "the language " + Quoted(Letter(language)) +
                        " is neither E nor F: the menu shows its French texts");
  }
  SkipLine(file);
  if (!CheckColour(findings, file, "main colour")) return findings.Take();
  if (!CheckColour(findings, file, "help colour")) return findings.Take();
  if (!Present(findings, file, "first title")) return findings.Take();
  CheckTitle(findings, file, "first title");
  if (!Present(findings, file, "second title")) return findings.Take();
  CheckTitle(findings, file, "second title");
  if (!Present(findings, file, "printer string")) return findings.Take();
  CheckPrinterString(findings, file);
  if (!OnlyLineEndsLeft(file)) {
    findings.Add(file.line, "the file has more than six lines: line " + std::to_string(file.line) +
                                " and the ones after it are never read");
  }
  CloseFile(file);
  return findings.Take();
}

std::vector<FileFinding> CheckItemFile() {
  Findings findings{std::string(kItemFileName)};
  TextFile file;
  if (!OpenChecked(findings, file, kItemFileName, "the menu starts with every slot blank")) {
    return findings.Take();
  }
  for (uint8_t slot = 'A'; slot <= 'Z'; ++slot) {
    MenuItem item;
    EntryLines lines;
    int definitionLine = 0;
    if (!SlotPresent(findings, file, slot)) return findings.Take();
    const int letterLine = file.line;
    if (!CheckOneCharacterLine(findings, file, slot, "letter", item.letter)) return findings.Take();
    if (item.letter != slot) {
      findings.Add(letterLine, "slot " + Letter(slot) + " holds the letter " + Quoted(Letter(item.letter)) +
                                   " out of place: its definition is shown at that letter's place on the "
                                   "screen, or nowhere, while the key " + Letter(slot) + " launches it");
    }
    if (!SlotPresent(findings, file, slot)) return findings.Take();
    item.definition = CheckedText(findings, file, slot, "definition", kDefinitionMax, definitionLine);
    if (!SlotPresent(findings, file, slot)) return findings.Take();
    lines.drive = file.line;
    if (!CheckOneCharacterLine(findings, file, slot, "drive", item.drive)) return findings.Take();
    if (!SlotPresent(findings, file, slot)) return findings.Take();
    item.directory = CheckedText(findings, file, slot, "directory", kDirectoryMax, lines.directory);
    if (!SlotPresent(findings, file, slot)) return findings.Take();
    item.program = CheckedText(findings, file, slot, "program", kProgramMax, lines.program);
    if (!IsBlankSlot(item)) CheckEntry(findings, slot, item, lines);
  }
  if (!OnlyLineEndsLeft(file)) {
    findings.Add(file.line, "the file has more than 130 lines: line " + std::to_string(file.line) +
                                " and the ones after it are never read");
  }
  CloseFile(file);
  return findings.Take();
}

std::string FindingLine(const FileFinding& finding) {
  std::string text = finding.file + ":";
  if (finding.line > 0) text += std::to_string(finding.line) + ":";
  return text + " " + finding.message;
}

int CheckMenuFiles(std::string& report) {
  std::vector<FileFinding> findings = CheckConfigFile();
  for (FileFinding& finding : CheckItemFile()) findings.push_back(std::move(finding));
  report.clear();
  for (const FileFinding& finding : findings) report += FindingLine(finding) + "\n";
  if (findings.empty()) {
    report = std::string(kConfigFileName) + " and " + std::string(kItemFileName) + ": all is well\n";
    return 0;
  }
  return 1;
}
