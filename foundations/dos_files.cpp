// DOS text files: reading a file whole and taking characters, lines and numbers from it;
// collecting written text and putting it in place at CloseFile. A line ends with CR LF, a
// lone LF or a lone CR; a Ctrl-Z (26) ends the text. Written lines end with CR LF.
#include <algorithm>
#include <cstdint>
#include <string>

#include "foundations/dos.h"
#include "foundations/host/drives.h"
#include "foundations/host/files.h"
#include "foundations/run_time_error.h"

namespace {

constexpr char kCtrlZ = 26;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Takes the line end at the read position (CR LF counts as one).
void TakeLineEnd(TextFile& file) {
  if (file.position >= file.bytes.size()) return;
  char c = file.bytes[file.position++];
  if (c == '\r' && file.position < file.bytes.size() && file.bytes[file.position] == '\n') ++file.position;
  ++file.line;
}

std::string LineLocation(const TextFile& file, int line) {
  return file.name + ", line " + std::to_string(line);
}

void RequireReading(const TextFile& file) {
  if (!file.open || file.writing) RunTimeError(kFileNotOpen, file.name + ", not open for reading");
}

void RequireWriting(const TextFile& file) {
  if (!file.open || !file.writing) RunTimeError(kFileNotOpen, file.name + ", not open for writing");
}

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A signed decimal number, or "$" and hexadecimal digits, in 32 bits: false for anything else.
bool ParseNumber(std::string_view word, long& number) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  bool hex = i < word.size() && word[i] == '$';
  if (hex) ++i;
  if (i == word.size()) return false;
  uint64_t value = 0;
  for (; i < word.size(); ++i) {
    int digit = DigitValue(word[i], hex);
    if (digit < 0) return false;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFull) return false;
  }
  long magnitude;
  if (hex) {
    magnitude = static_cast<int32_t>(static_cast<uint32_t>(value));  // $FFFFFFFF is -1
  } else {
    if (value > (negative ? 2147483648ull : 2147483647ull)) return false;
    magnitude = static_cast<long>(value);
  }
  number = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

int OpenForReading(TextFile& file, std::string_view name) {
  file = TextFile{};
  file.name = std::string(name);
  host::ResolvedPath resolved = host::ResolveDosPath(name);
  if (resolved.error != 0) return resolved.error;
  int code = host::ReadWholeFile(resolved.hostPath, file.bytes, &file.stamp);
  if (code != 0) return code;
  size_t end = file.bytes.find(kCtrlZ);
  if (end != std::string::npos) file.bytes.resize(end);
  file.hostPath = resolved.hostPath;
  file.open = true;
  return 0;
}

void CreateForWriting(TextFile& file, std::string_view name) {
  file = TextFile{};
  file.name = std::string(name);
  host::ResolvedPath resolved = host::ResolveDosPath(name);
  if (resolved.error == kInvalidDrive) RunTimeError(kInvalidDrive, file.name + ", on a drive that does not exist");
  if (resolved.error == kPathNotFound)
    RunTimeError(kPathNotFound, file.name + ", in a directory that does not exist");
  file.hostPath = resolved.hostPath;
  file.open = true;
  file.writing = true;
}

uint8_t ReadChar(TextFile& file) {
  RequireReading(file);
  if (file.position >= file.bytes.size()) return kCtrlZ;
  char c = file.bytes[file.position];
  if (IsLineEnd(c)) {
    TakeLineEnd(file);
    return '\r';
  }
  ++file.position;
  return static_cast<uint8_t>(c);
}

std::string ReadLine(TextFile& file, size_t max) {
  RequireReading(file);
  size_t start = file.position;
  while (file.position < file.bytes.size() && !IsLineEnd(file.bytes[file.position])) ++file.position;
  std::string text = file.bytes.substr(start, std::min(max, file.position - start));
  TakeLineEnd(file);
  return text;
}

void SkipLine(TextFile& file) {
  RequireReading(file);
  while (file.position < file.bytes.size() && !IsLineEnd(file.bytes[file.position])) ++file.position;
  TakeLineEnd(file);
}

long ReadNumber(TextFile& file) {
  long number = 0;
  if (!TryReadNumber(file, number)) RunTimeError(kInvalidNumericFormat, LineLocation(file, file.line));
  return number;
}

bool TryReadNumber(TextFile& file, long& number) {
  RequireReading(file);
  number = 0;
  while (file.position < file.bytes.size()) {
    char c = file.bytes[file.position];
    if (IsLineEnd(c)) {
      TakeLineEnd(file);
    } else if (IsBlank(c)) {
      ++file.position;
    } else {
      break;
    }
  }
  if (file.position >= file.bytes.size()) return true;
  size_t start = file.position;
  while (file.position < file.bytes.size() && !IsBlank(file.bytes[file.position]) &&
         !IsLineEnd(file.bytes[file.position]))
    ++file.position;
  return ParseNumber(std::string_view(file.bytes).substr(start, file.position - start), number);
}

bool AtEnd(const TextFile& file) { return file.position >= file.bytes.size(); }

void WriteText(TextFile& file, std::string_view text) {
  RequireWriting(file);
  file.bytes.append(text);
}

void WriteNumber(TextFile& file, long number, int width) {
  RequireWriting(file);
  std::string digits = std::to_string(number);
  if (width > 0 && digits.size() < static_cast<size_t>(width))
    file.bytes.append(static_cast<size_t>(width) - digits.size(), ' ');
  file.bytes.append(digits);
}

void NewLine(TextFile& file) {
  RequireWriting(file);
  file.bytes.append("\r\n");
}

void CloseFile(TextFile& file) {
  if (!file.open) RunTimeError(kFileNotOpen, file.name + ", not open");
  file.open = false;
  if (!file.writing) {
    file.bytes.clear();
    return;
  }
  if (int code = host::ReplaceWholeFile(file.hostPath, file.bytes); code != 0) WriteFailed(file, code);
}

void WriteFailed(const TextFile& file, int code) {
  RunTimeError(code, file.name + " in " + host::DirectoryOf(file.hostPath) + ", while writing");
}

void RemoveLeftoverTemporaryFiles() { host::RemoveLeftoverTemporaries(host::CurrentHostDirectory()); }
