// DOS text files: reading a file whole and taking characters, lines and numbers from it;
// collecting written text and putting it in place at CloseFile. A line ends with CR LF, a
// lone LF or a lone CR; a Ctrl-Z (26) ends the text. Written lines end with CR LF, or with LF
// in place of a file that ends every line so. A UTF-8 file is read through code page 437 and
// keeps its own bytes beside, so that a field written back unchanged gets them again.
#include <algorithm>
#include <cstdint>
#include <string>

#include "foundations/dos.h"
#include "foundations/numbers.h"
#include "foundations/run_time_error.h"
#include "foundations/utf8_text.h"
#include "hostfs/drives.h"
#include "hostfs/files.h"
#include "hostfs/save_lock.h"

namespace {

constexpr char kCtrlZ = 26;

TextEncoding plainTextEncoding = TextEncoding::Cp437;

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Takes the line end at the read position (CR LF counts as one).
void TakeLineEnd(TextFile& file) {
  if (file.position >= file.bytes.size()) return;
  char c = file.bytes[file.position++];
  if (c == '\r' && file.position < file.bytes.size() && file.bytes[file.position] == '\n') ++file.position;
  ++file.line;
}

std::string LineLocation(const TextFile& file, int line) { return file.name + ", line " + std::to_string(line); }

void RequireReading(const TextFile& file) {
  if (!file.open || file.writing) RunTimeError(kFileNotOpen, file.name + ", not open for reading");
}

void RequireWriting(const TextFile& file) {
  if (!file.open || !file.writing) RunTimeError(kFileNotOpen, file.name + ", not open for writing");
}

// LF where every line end of the text is a lone LF; CR LF where any is not, and where the text
// has no line end at all.
void NoteLineEnds(TextFile& file) {
  const std::string& text = file.bytes;
  const bool lineFeeds = text.find('\n') != std::string::npos;
  const bool carriageReturns = text.find('\r') != std::string::npos;
  file.format.lineEnd = lineFeeds && !carriageReturns ? LineEnd::Lf : LineEnd::CrLf;
  file.format.lastLineEnded = text.empty() || IsLineEnd(text.back());
}

std::string_view LineEndBytes(LineEnd lineEnd) { return lineEnd == LineEnd::Lf ? "\n" : "\r\n"; }

// Takes the byte-order mark off, ends the text at a Ctrl-Z (kept aside with what follows it),
// notes the line ends, and turns the text of a UTF-8 file into code page 437, keeping its
// bytes. ASCII alone reads the same either way: its format is what its writer would make of
// typed text.
void DecodeText(TextFile& file) {
  if (file.bytes.starts_with(kUtf8ByteOrderMark)) {
    file.bytes.erase(0, kUtf8ByteOrderMark.size());
    file.format.byteOrderMark = true;
  }
  const size_t end = file.bytes.find(kCtrlZ);
  if (end != std::string::npos) {
    file.afterText = file.bytes.substr(end);
    file.bytes.resize(end);
  }
  NoteLineEnds(file);
  const bool plainUtf8 = file.format.byteOrderMark || plainTextEncoding == TextEncoding::Utf8;
  const bool utf8 = IsUtf8Text(file.bytes) || (plainUtf8 && IsAscii(file.bytes));
  file.format.encoding = utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437;
  if (!utf8) return;
  file.source = std::move(file.bytes);
  file.bytes = Utf8ToCp437(file.source, &file.sourceStarts);
}

// The file's own bytes of the text from `from` to `to`.
std::string SourceBytes(const TextFile& file, size_t from, size_t to) {
  if (file.format.encoding == TextEncoding::Cp437) return file.bytes.substr(from, to - from);
  const uint32_t start = file.sourceStarts[from];
  return file.source.substr(start, file.sourceStarts[to] - start);
}

}  // namespace

void SetPlainTextEncoding(TextEncoding encoding) { plainTextEncoding = encoding; }
TextEncoding PlainTextEncoding() { return plainTextEncoding; }

int OpenForReading(TextFile& file, std::string_view name) {
  file = TextFile{};
  file.format.encoding = plainTextEncoding;  // what a file that is not there will be made in
  file.name = std::string(name);
  host::ResolvedPath resolved = host::ResolveDosPath(name);
  if (resolved.error != 0) return resolved.error;
  int code = host::ReadWholeFile(resolved.hostPath, file.bytes, &file.stamp);
  if (code != 0) return code;
  DecodeText(file);
  file.hostPath = resolved.hostPath;
  file.open = true;
  return 0;
}

void OpenBytesForReading(TextFile& file, std::string_view name, std::string bytes) {
  file = TextFile{};
  file.name = std::string(name);
  file.stamp = host::StampOfBytes(bytes);
  file.bytes = std::move(bytes);
  DecodeText(file);
  file.open = true;
}

std::string BytesAsRead(const TextFile& file) {
  std::string bytes = file.format.byteOrderMark ? std::string(kUtf8ByteOrderMark) : std::string();
  bytes += file.format.encoding == TextEncoding::Utf8 ? file.source : file.bytes;
  return bytes + file.afterText;
}

void CreateForWriting(TextFile& file, std::string_view name, TextFormat format) {
  file = TextFile{};
  file.format = format;
  if (format.byteOrderMark) file.bytes = kUtf8ByteOrderMark;
  file.name = std::string(name);
  host::ResolvedPath resolved = host::ResolveDosPath(name);
  if (resolved.error == kInvalidDrive) RunTimeError(kInvalidDrive, file.name + ", on a drive that does not exist");
  if (resolved.error == kPathNotFound) RunTimeError(kPathNotFound, file.name + ", in a directory that does not exist");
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

std::string ReadLine(TextFile& file, size_t max) { return ReadFileText(file, max).text; }

FileText ReadFileChar(TextFile& file) {
  const size_t start = file.position;
  const auto character = static_cast<char>(ReadChar(file));
  FileText read{std::string(1, character), std::string(1, character), file.format.encoding};
  // A line end and the end of the file are read as CR and Ctrl-Z, and written back as those.
  if (file.position == start + 1 && file.bytes[start] == character) read.bytes = SourceBytes(file, start, start + 1);
  return read;
}

FileText ReadFileText(TextFile& file, size_t max) {
  RequireReading(file);
  const size_t start = file.position;
  while (file.position < file.bytes.size() && !IsLineEnd(file.bytes[file.position])) ++file.position;
  const size_t end = start + std::min(max, file.position - start);
  FileText read{file.bytes.substr(start, end - start), SourceBytes(file, start, end), file.format.encoding};
  TakeLineEnd(file);
  return read;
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
  const std::optional<long> parsed = ParseDosNumber(std::string_view(file.bytes).substr(start, file.position - start));
  if (parsed) number = *parsed;
  return parsed.has_value();
}

bool AtEnd(const TextFile& file) { return file.position >= file.bytes.size(); }

void WriteText(TextFile& file, std::string_view text) {
  RequireWriting(file);
  if (file.format.encoding == TextEncoding::Utf8) {
    file.bytes.append(Cp437ToUtf8(text));
  } else {
    file.bytes.append(text);
  }
}

void WriteFileText(TextFile& file, std::string_view text, const FileText& asRead) {
  RequireWriting(file);
  if (text == asRead.text && asRead.encoding == file.format.encoding) {
    file.bytes.append(asRead.bytes);
  } else {
    WriteText(file, text);
  }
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
  // The CR a reader gives for an empty line, written back as a field, is a line end of its own;
  // with an LF after it, it would read back as one line end with it: in a file of LF line ends
  // it is written as the LF it stands for.
  if (file.format.lineEnd == LineEnd::Lf && file.bytes.ends_with('\r')) file.bytes.back() = '\n';
  file.bytes.append(LineEndBytes(file.format.lineEnd));
}

void WriteUnreadText(TextFile& output, const TextFile& read) {
  RequireWriting(output);
  if (!read.open || read.writing) return;
  const size_t end = read.bytes.size();
  const size_t from = std::min(read.position, end);
  if (from < end) {
    if (read.format.encoding == output.format.encoding) {
      output.bytes.append(SourceBytes(read, from, end));
    } else {
      WriteText(output, std::string_view(read.bytes).substr(from));
    }
  } else if (!read.format.lastLineEnded && output.bytes.ends_with(LineEndBytes(output.format.lineEnd))) {
    output.bytes.resize(output.bytes.size() - LineEndBytes(output.format.lineEnd).size());
  }
  output.bytes.append(read.afterText);
}

void CreateWithBytes(TextFile& file, std::string_view name, std::string_view bytes) {
  // Bytes decoded as a reader decodes them are left alone by FinishWriting, which turns only
  // text that would read as UTF-8 and does not.
  TextFile decoded;
  OpenBytesForReading(decoded, name, std::string(bytes));
  CreateForWriting(file, name, decoded.format);
  file.bytes = std::string(bytes);
}

void CloseFile(TextFile& file) {
  if (!file.open) RunTimeError(kFileNotOpen, file.name + ", not open");
  file.open = false;
  if (!file.writing) {
    file.bytes.clear();
    file.source.clear();
    file.sourceStarts.clear();
    return;
  }
  FinishWriting(file);
  if (int code = host::ReplaceWholeFile(file.hostPath, file.bytes); code != 0) WriteFailed(file, code);
}

void WriteFailed(const TextFile& file, int code) {
  RunTimeError(code, file.name + " in " + host::DirectoryOf(file.hostPath) + ", while writing");
}

// Code page 437 text that is also valid UTF-8 (a box-drawing character before an accented
// letter can be) would read back as other characters: such a file is written in UTF-8, which
// reads back as written. What follows a Ctrl-Z is no text of the file and keeps its bytes.
void FinishWriting(TextFile& file) {
  if (file.format.encoding != TextEncoding::Cp437) return;
  const size_t start = file.format.byteOrderMark ? kUtf8ByteOrderMark.size() : 0;
  const std::string_view all = std::string_view(file.bytes).substr(start);
  const std::string_view text = all.substr(0, all.find(kCtrlZ));
  if (!IsUtf8Text(text)) return;
  file.bytes = file.bytes.substr(0, start) + Cp437ToUtf8(text) + std::string(all.substr(text.size()));
  file.format.encoding = TextEncoding::Utf8;
}

void RemoveLeftoverTemporaryFiles() {
  const std::string directory = host::CurrentHostDirectory();
  host::RemoveLeftoverTemporaries(directory);
  host::RemoveLeftoverSaveLocks(directory);
}
