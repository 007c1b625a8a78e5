// The check of the menu's files. It walks each file with the text-file operations the menu's
// readers use, in the readers' order (LoadConfig for VELDORIN.VLD, LoadItems for ARRAY.VLD),
// so that every line number it names is the line the program reads there; it only reads
// each text without the reader's length limit first, to tell what the cut drops. The one
// failure the readers can meet in an opened file, a colour that is not a number, is tested
// without ending the program.
#include "menu/check_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "basics/cp437.h"
#include "foundations/config.h"
#include "foundations/control_string.h"
#include "foundations/dos.h"
#include "foundations/utf8_text.h"
#include "hostfs/drives.h"
#include "hostfs/files.h"
#include "hostfs/host_paths.h"
#include "menu/edition.h"
#include "menu/item_table.h"
#include "menu/menu_state.h"
#include "menu/quoted_text.h"

namespace {

constexpr size_t kTitleMax = 80;
constexpr size_t kCentredTitleMax = 76;
constexpr size_t kPrinterStringMax = 255;
// As the limit given to ReadLine this is larger than a line can be, so nothing is cut and the true
// length can be reported.
constexpr size_t kWhole = std::string::npos;

std::string Quoted(std::string_view cp437) { return QuotedGlyphs(cp437); }

// The check runs before any machine is installed: the search path is the host's own.
std::string SearchPathOfHost() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "";
}

std::string Letter(uint8_t code) { return std::string(1, static_cast<char>(code)); }

// Gathers what is found in one file, in the order it is found. Add records a problem and Note a
// remark: the false that Note passes ends up in `problem`, which later decides the "note:" prefix
// and the exit status.
class Findings {
 public:
  explicit Findings(std::string file) : file_(std::move(file)) {}
  void Add(int line, std::string message) { list_.push_back({file_, line, std::move(message)}); }
  void Note(int line, std::string message) { list_.push_back({file_, line, std::move(message), false}); }
  // Moves the list out, so it is the last call on the object; each way out of the two file checks
  // ends with it.
  std::vector<FileFinding> Take() { return std::move(list_); }

 private:
  std::string file_;
  std::vector<FileFinding> list_;
};

// The text of the line at the read position, without taking it.
std::string PeekLine(const TextFile& file) {
  // Reading moves the position, so the line is taken from a copy and the caller's file stays where
  // it was.
  TextFile copy = file;
  return ReadLine(copy, kWhole);
}

// Whether only line ends are left: nothing more that a reader could take.
bool OnlyLineEndsLeft(const TextFile& file) {
  return file.bytes.find_first_not_of("\r\n", file.position) == std::string::npos;
}

// Whether a character may stand in a message as itself: not a control or a formatting
// character that would change how the terminal shows the line.
bool Printable(char32_t c) {
  // Anything below U+00A0, plain ASCII included, is refused here as well. The refused ranges hold,
  // among others, zero-width characters, direction marks, line separators and the byte order mark.
  return c >= 0xA0 && !(c >= 0x2000 && c <= 0x200F) && !(c >= 0x2028 && c <= 0x202F) && !(c >= 0x2060 && c <= 0x206F) &&
         c != 0xFEFF && !(c >= 0xFFF0 && c <= 0xFFFF) && !(c >= 0xE0000 && c <= 0xE007F);
}

std::string CharacterName(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  // A character that may not stand as itself is named by its number alone, as U+200B; others show
  // both, as 'Ω' (U+03A9).
  if (!Printable(c)) return text;
  std::string glyph;
  AppendUtf8(glyph, c);
  return "'" + glyph + "' (" + std::string(text) + ")";
}

// The characters of a UTF-8 line that code page 437 lacks, each named once.
std::vector<char32_t> UnshownCharacters(std::string_view line) {
  std::vector<char32_t> unshown;
  for (size_t at = 0; at < line.size();) {
    const Utf8Step step = DecodeUtf8(line, at);
    // A sequence cut off by the end of the line has nothing after it to decode, so the search
    // stops there.
    if (step.result == Utf8Result::Incomplete) break;
    const bool lacking = step.result == Utf8Result::Character && FileCharacterToCp437(step.codePoint) < 0;
    if (lacking && std::find(unshown.begin(), unshown.end(), step.codePoint) == unshown.end()) {
      unshown.push_back(step.codePoint);
    }
    at += step.length;
  }
  return unshown;
}

// The first byte that is not UTF-8, and whether the line holds a UTF-8 character of two bytes
// or more before it.
struct Utf8Scan {
  size_t invalidAt = std::string_view::npos;
  bool multiByte = false;
};

Utf8Scan ScanUtf8(std::string_view line) {
  Utf8Scan scan;
  for (size_t at = 0; at < line.size();) {
    const Utf8Step step = DecodeUtf8(line, at);
    // The scan goes on past a bad byte, keeping only the position of the first. A multi-byte
    // character after that byte therefore sets `multiByte` too, not just one before it.
    if (step.result != Utf8Result::Character) {
      if (scan.invalidAt == std::string_view::npos) scan.invalidAt = at;
      at += std::max<size_t>(step.length, 1);
      continue;
    }
    scan.multiByte = scan.multiByte || step.length > 1;
    at += step.length;
  }
  return scan;
}

// What the readers take differently from a file written as the programs write it: lone CR line
// ends, text after a Ctrl-Z, UTF-8 text that the code page cannot show, and a file that holds
// UTF-8 text but is not UTF-8 throughout, which the menu reads as code page 437. Lone LF line
// ends and UTF-8 are read as meant, and a save writes them back so.
void CheckBytes(Findings& findings, const TextFile& file) {
  // The file is read a second time as raw bytes, because lone CRs and whatever follows a Ctrl-Z
  // have to be seen as they are stored. When that read fails, this part of the check is left out
  // without a finding.
  std::string raw;
  if (host::ReadWholeFile(file.hostPath, raw) != 0) return;
  const size_t ctrlZ = raw.find('\x1a');
  const size_t start = file.format.byteOrderMark ? kUtf8ByteOrderMark.size() : 0;
  // The text runs from behind the byte order mark to the Ctrl-Z. As `ctrlZ` counts from the start
  // of the file, the mark's length is taken off: with a mark of 3 bytes and a Ctrl-Z at 20, the
  // text is 17 bytes long.
  const std::string_view text = std::string_view(raw).substr(start, ctrlZ == std::string::npos ? ctrlZ : ctrlZ - start);
  const bool utf8 = file.format.encoding == TextEncoding::Utf8;
  int line = 1;
  int firstLoneCr = 0, loneCrs = 0;
  int firstUtf8Line = 0, firstInvalidLine = 0;
  uint8_t firstInvalidByte = 0;
  std::string firstUtf8Text;
  size_t lineStart = 0;
  // Goes one step past the last byte, so that a last line without a line end is examined like the
  // others. `end` marks that step and leaves the loop before the line number moves on.
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    if (!end && text[i] != '\r' && text[i] != '\n') continue;
    const std::string_view content = text.substr(lineStart, i - lineStart);
    if (utf8) {
      const std::vector<char32_t> unshown = UnshownCharacters(content);
      if (!unshown.empty()) {
        std::string names;
        for (const char32_t c : unshown) names += (names.empty() ? "" : ", ") + CharacterName(c);
        findings.Note(line, "the line holds " + names + ", which the menu cannot show: it shows '?' " +
                                "there and writes the line back unchanged while it is not edited");
      }
    } else {
      // Neither fact is a finding by itself. A file of plain code page 437 text has bytes that are
      // not UTF-8 and is in order; only together with real UTF-8 text elsewhere, tested after the
      // loop, does it point to a mixed file.
      const Utf8Scan scan = ScanUtf8(content);
      if (scan.multiByte && firstUtf8Line == 0) {
        firstUtf8Line = line;
        firstUtf8Text = std::string(content);
      }
      if (scan.invalidAt != std::string_view::npos && firstInvalidLine == 0) {
        firstInvalidLine = line;
        firstInvalidByte = static_cast<uint8_t>(content[scan.invalidAt]);
      }
    }
    if (end) break;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
    } else if (text[i] == '\r') {
      if (loneCrs++ == 0) firstLoneCr = line;
    }
    ++line;
    lineStart = i + 1;
  }
  if (firstUtf8Line != 0 && firstInvalidLine != 0) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", firstInvalidByte);
    findings.Add(firstInvalidLine, "the byte " + std::string(byte) + " is not UTF-8, although line " +
                                       std::to_string(firstUtf8Line) + " holds UTF-8 text: the menu reads the whole " +
                                       "file as code page 437 and shows that line as " + Quoted(firstUtf8Text));
  }
  if (loneCrs > 0) {
    // The finding stands at the first such line and counts the rest: three lone CRs give "(and 2
    // more lines after it)".
    const std::string more =
        loneCrs > 1 ? " (and " + std::to_string(loneCrs - 1) + " more lines after it)" : std::string();
    findings.Add(firstLoneCr, "the line ends with a lone CR, not CR LF" + more);
  }
  // A Ctrl-Z at the very end, even when followed by line ends or more Ctrl-Zs, hides no text and
  // is not reported. After the loop `line` is the line on which the Ctrl-Z stands, as the text
  // examined ended there.
  if (ctrlZ != std::string::npos && raw.find_first_not_of("\r\n\x1a", ctrlZ) != std::string::npos) {
    findings.Add(line,
                 "a Ctrl-Z (code 26) ends the text here: what follows it is never read (a save keeps it "
                 "as it is)");
  }
}

// Opens the file; false (with the finding) when the program would not read it at all.
bool OpenChecked(Findings& findings, TextFile& file, std::string_view name, std::string_view whenMissing) {
  const int error = OpenForReading(file, name);
  if (error == kFileNotFound || error == kPathNotFound) {
    // Something other than a file under that name also gives a "not found" error, so the host is
    // asked what stands there before the file is called missing.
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
  CheckBytes(findings, file);
  return true;
}

// --- VELDORIN.VLD ---------------------------------------------------------------------------

// False when the file ends before `field`: what is left is read as empty (a colour as its
// default).
bool Present(Findings& findings, const TextFile& file, std::string_view field) {
  // Must be called before the field is read, while `file.line` is still the line on which the
  // field was expected.
  if (!AtEnd(file)) return true;
  findings.Add(file.line, "the file ends before the " + std::string(field) +
                              ": it and every line after it are read as empty (a colour as its default)");
  return false;
}

// A colour line as the menu reads it; false when the rest of the file is not worth checking.
bool CheckColour(Findings& findings, TextFile& file, std::string_view name) {
  if (!Present(findings, file, name)) return false;
  const int lineBefore = file.line;
  long value = 0;
  if (!TryReadNumber(file, value)) {
    // Goes back from the read position to the blank, tab or line end before it, so that the
    // message quotes the whole word that is not a number.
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
  // The checks below use the value as it is after the cut. 273 is reported as read as 17, and 17
  // is then tested, and reported, as a colour of its own.
  const int attribute = static_cast<int>(value & 0xFF);
  if (value < 0 || value > 255) {
    findings.Add(file.line, "the " + std::string(name) + " " + std::to_string(value) + " is read as " +
                                std::to_string(attribute) + " (its low 8 bits)");
  }
  // The low four bits are the text colour and the next three the background; the top bit is left
  // out of the comparison. 17 is hexadecimal 11, colour 1 on 1, and is reported; so is 145,
  // hexadecimal 91. 31, hexadecimal 1F, is 15 on 1 and passes.
  if ((attribute & 0x0F) == ((attribute >> 4) & 0x07)) {
    findings.Add(file.line, "the " + std::string(name) + " " + std::to_string(attribute) +
                                " writes text in the colour of its own background: nothing can be read");
  }
  // Whatever follows the number on its line is dropped, so the next field begins on a line of its
  // own.
  SkipLine(file);
  return true;
}

void CheckTitle(Findings& findings, TextFile& file, std::string_view name) {
  const int line = file.line;
  const std::string title = ReadLine(file, kWhole);
  // The longer limit is tested first, so a title gets one finding at most: 81 characters give the
  // first message, 77 to 80 the second, and 76 or fewer none.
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
    // From here on the string is cut as the programs cut it, so the fields are judged as sent. A
    // value split by the cut is seen as its first part.
    text.resize(kPrinterStringMax);
  }
  size_t start = 0;
  int number = 1;
  bool sendingStopped = false;
  // Takes only fields that a comma closes. In "27,65,13" the commas at 2 and 5 close 27 and 65,
  // and `start` is left at 6, in front of the 13 that the test after the loop reports.
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    const std::string_view field = std::string_view(text).substr(start, comma - start);
    if (!ControlFieldByte(field).has_value()) {
      std::string message = "field " + std::to_string(number) + " of the printer string ";
      if (field.find_first_not_of(' ') == std::string_view::npos) {
        message += "is empty: the menu reports the string as invalid there";
      } else {
        message += Quoted(field) + " is not a byte value (0 to 255, or $ and hexadecimal digits)";
        // Said only at the first field that is not a byte value, as the sending has stopped by the
        // later ones. They are still reported, each with its number counted from 1.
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
  // Asked before each of a slot's five lines, so a file that ends in the middle of a slot is
  // reported once, at the line where it ends.
  if (!AtEnd(file)) return true;
  findings.Add(file.line, "the file ends inside or before slot " + Letter(slot) +
                              ": the menu shows that slot and the ones after it as blank slots");
  return false;
}

// A line of one character (letter or drive); false when it is empty, which puts the rest of
// the file out of step.
bool CheckOneCharacterLine(Findings& findings, TextFile& file, uint8_t slot, std::string_view name, uint8_t& value) {
  const int line = file.line;
  // Peeked at before ReadChar takes the first character, so that the whole line can be quoted. For
  // "CD" the value is 'C', the finding shows both characters, and SkipLine drops the rest.
  const std::string text = PeekLine(file);
  value = ReadChar(file);
  // On an empty line the character read is the line end itself. The caller must stop at false,
  // since each later line would be taken for the wrong field and give findings that mean nothing.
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
  // Noted before the line is read, as reading moves the file on to the next; CheckEntry later
  // places its findings with it.
  line = file.line;
  std::string text = ReadLine(file, kWhole);
  if (text.size() > max) {
    findings.Add(line, "the " + std::string(name) + " of slot " + Letter(slot) + " has " + std::to_string(text.size()) +
                           " characters: the menu keeps only the first " + std::to_string(max) + ", " +
                           Quoted(text.substr(0, max)));
    // The caller gets the text as the menu keeps it, so a launch is judged with the shortened
    // directory or program. A definition of 34 characters is reported as 34 and returned with 30.
    text.resize(max);
  }
  return text;
}

// Where the three fields that a launch uses stand in the file, so that a finding made after the
// whole slot is read still names the right line.
struct EntryLines {
  int drive = 0;
  int directory = 0;
  int program = 0;
};

// What a launch of the entry would meet: the drive and directory it changes to, and the
// program the command processor looks up there.
void CheckEntry(Findings& findings, uint8_t slot, const MenuItem& item, const EntryLines& lines) {
  // The steps build on each other: without a drive there is no directory to look in, and without a
  // directory no program to look for. Each failure therefore returns after its own finding. A
  // directory without a leading backslash is reported, but the check goes on.
  const std::string drive = Letter(item.drive);
  const std::string target = drive + ":" + item.directory;
  const host::ResolvedPath place = host::ResolveDosPath(target);
  const std::string of = " of slot " + Letter(slot);
  if (place.error == kInvalidDrive) {
    std::string message =
        "the drive" + of + ", " + Quoted(drive) + ", is not mapped: the launch says \"Invalid drive\"";
    // The variable is suggested only where the drive is a capital letter, as its name is formed
    // from it.
    if (item.drive >= 'A' && item.drive <= 'Z') message += " (set VELDORIN_DRIVE_" + drive + ")";
    findings.Add(lines.drive, message);
    return;
  }
  if (!item.directory.empty() && item.directory.front() != '\\' && item.directory.front() != '/') {
    findings.Add(lines.directory, "the directory" + of + ", " + Quoted(item.directory) +
                                      ", does not begin with a backslash: it is taken from the drive's current "
                                      "directory, not from its root");
  }
  if (place.error != 0 || !host::IsDirectory(place.hostPath)) {
    findings.Add(lines.directory,
                 "the directory" + of + ", " + Quoted(target) + ", does not exist: the launch says \"Path not found\"");
    return;
  }
  // Yields the program that would run, if there is one, and those passed over on the way. Nothing
  // to run but some passed over means refused; both mean another runs in their place. Nothing in
  // either leaves two cases, told apart by `blocked`: a file that cannot be run, or none at all.
  const CommandProgram found = FindCommandProgram(target, item.program, SearchPathOfHost());
  // Locked: each file it could be that others than root can change, whether another is run
  // in its place or the launch is refused.
  std::string passedOver;
  for (const PassedOverProgram& file : found.passedOver) {
    passedOver += (passedOver.empty() ? "" : ", ") + file.hostPath + " (" + file.why + ")";
  }
  if (found.hostPath.empty() && !passedOver.empty()) {
    findings.Add(lines.program, "the program" + of + ", " + Quoted(found.program) +
                                    ", is refused by the locked menu, which runs only what nobody but root can "
                                    "change: " +
                                    passedOver + ": the launch says \"Access denied\"");
    return;
  }
  if (!passedOver.empty()) {
    findings.Add(lines.program, "the program" + of + ", " + Quoted(found.program) + ": the locked menu passes over " +
                                    passedOver + " and runs " + found.hostPath);
  }
  if (found.hostPath.empty()) {
    const std::string problem =
        found.blocked
            ? ", cannot be run (it is not executable, nor a .sh file): the launch says \"Access denied\""
            : " (or the same with .sh, or on the PATH), does not exist: the launch says \"Bad command or file name\"";
    findings.Add(lines.program, "the program" + of + ", " + Quoted(found.program) + problem);
    return;
  }
  // A script is opened and read by the shell, so finding it is not enough: it must be readable
  // too.
  if (found.byShell && !host::MayRead(found.hostPath)) {
    findings.Add(lines.program, "the program" + of + ", " + Quoted(found.program) + ", cannot be read by /bin/sh");
  }
}

}  // namespace

// Takes the fields in their order in the file: language, two colours, two titles, printer string.
// It returns early once the lines after a fault could not be matched to their fields, so that one
// mistake does not bring a row of false findings.
std::vector<FileFinding> CheckConfigFile() {
  Findings findings{std::string(kConfigFileName)};
  TextFile file;
  if (!OpenChecked(findings, file, kConfigFileName,
                   "the menu uses its defaults and shows the setup notice at every start (setupvld writes it)")) {
    return findings.Take();
  }
  // Tested apart from the later ends of file, because the menu treats an empty file as a missing
  // one rather than as one with empty fields.
  if (AtEnd(file)) {
    findings.Add(1,
                 "the file is empty: the menu reads it as a missing one, uses its defaults and shows "
                 "the setup notice");
    return findings.Take();
  }
  const uint8_t language = ReadChar(file);
  if (language == '\r') {
    findings.Add(1,
                 "the language line is empty: the menu takes the colour line as well, so the rest of "
                 "the file is read one line out of step (not checked further)");
    return findings.Take();
  }
  // An edition of one language does not depend on this letter, so it is tested only in the
  // bilingual one.
  if (kBilingual && language != 'E' && language != 'F') {
    findings.Add(1,
                 "the language " + Quoted(Letter(language)) + " is neither E nor F: the menu shows its French texts");
  }
  SkipLine(file);
  if (!CheckColour(findings, file, "main colour")) return findings.Take();
  if (!CheckColour(findings, file, "help colour")) return findings.Take();
  // The colours have this test inside CheckColour; for the titles and the printer string it has to
  // be made here.
  if (!Present(findings, file, "first title")) return findings.Take();
  CheckTitle(findings, file, "first title");
  if (!Present(findings, file, "second title")) return findings.Take();
  CheckTitle(findings, file, "second title");
  if (!Present(findings, file, "printer string")) return findings.Take();
  CheckPrinterString(findings, file);
  if (!OnlyLineEndsLeft(file)) {
    findings.Add(file.line, "the file has more than six lines: line " + std::to_string(file.line) +
                                " and the ones after it are never read (a save keeps them as they are)");
  }
  CloseFile(file);
  return findings.Take();
}

// Expects 26 slots of five lines each: letter, definition, drive, directory and program. The
// position in the file decides the slot, not the letter written there, so the loop counts through
// the slots and only compares the letter.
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
    // A D read in the third group of lines is reported as out of place in slot C, and the slot is
    // then checked like any other, as it can still be launched.
    if (item.letter != slot) {
      findings.Add(letterLine, "slot " + Letter(slot) + " holds the letter " + Quoted(Letter(item.letter)) +
                                   " out of place: the entry is shown and launched as slot " + Letter(slot) +
                                   "'s, and the letter is written back as it is");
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
    // Done last, when all the fields are known; a blank slot has nothing to launch.
    if (!IsBlankSlot(item)) CheckEntry(findings, slot, item, lines);
  }
  // 26 slots of 5 lines make 130, so the first line too many is usually 131. Trailing line ends
  // alone are not reported.
  if (!OnlyLineEndsLeft(file)) {
    findings.Add(file.line, "the file has more than 130 lines: line " + std::to_string(file.line) +
                                " and the ones after it are never read (a save keeps them as they are)");
  }
  CloseFile(file);
  return findings.Take();
}

std::string FindingLine(const FileFinding& finding) {
  std::string text = finding.file + ":";
  if (finding.line > 0) text += std::to_string(finding.line) + ":";
  return text + (finding.problem ? " " : " note: ") + finding.message;
}

// Replaces what `report` held with one line for each finding, VELDORIN.VLD before ARRAY.VLD. Gives
// 1 when at least one is a problem, else 0. Notes alone keep the 0, and their lines then stand
// above the closing "all is well".
int CheckMenuFiles(std::string& report) {
  std::vector<FileFinding> findings = CheckConfigFile();
  for (FileFinding& finding : CheckItemFile()) findings.push_back(std::move(finding));
  report.clear();
  for (const FileFinding& finding : findings) report += FindingLine(finding) + "\n";
  const bool problem = std::any_of(findings.begin(), findings.end(), [](const FileFinding& f) { return f.problem; });
  if (problem) return 1;
  report += std::string(kConfigFileName) + " and " + std::string(kItemFileName) + ": all is well\n";
  return 0;
}
