// DOS services as the programs use them: date and time, text files, drives and directories,
// file search, running programs, the environment and the command line. Names are DOS names:
// drive letters, backslashes, case-insensitive lookup; host/drives maps them onto the host.
// Every failure other than those the callers expect ends the program with the run-time error
// report (run_time_error.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// DOS error numbers and run-time error numbers the programs report.
enum DosError : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  kInvalidNumericFormat = 106,
  kDriveNotReady = 152,
  kPrinterOutOfPaper = 159,
  kDeviceWriteFault = 160,
};

struct DosDate {
  int year = 1980;
  int month = 1;
  int day = 1;
  int dayOfWeek = 2;  // 0 Sunday
};
struct DosTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};
DosDate TodayDate();
DosTime NowTime();

// A text file opened whole: reading works on the bytes read at open; writing collects the
// text and CloseFile puts it in place (a temporary file beside it, flushed and renamed over
// the old one, so a failure leaves the old file whole).
struct TextFile {
  std::string name;      // the name as the program gave it, for error reports
  std::string hostPath;  // the file on the host
  std::string bytes;     // read: the whole file; write: what has been written so far
  size_t position = 0;
  int line = 1;          // line number of the read position, for error reports
  bool open = false;
  bool writing = false;
  std::string stamp;  // read: the version of the file that was read (see FileVersion)
};

int OpenForReading(TextFile& file, std::string_view name);  // 0 or a DOS error; nothing else
void CreateForWriting(TextFile& file, std::string_view name);
uint8_t ReadChar(TextFile& file);  // CR at a line end (the line end is taken), 26 at the end
std::string ReadLine(TextFile& file, size_t max);
void SkipLine(TextFile& file);
long ReadNumber(TextFile& file);  // error 106 for text that is not a number; 0 at the end
// ReadNumber without the failure: false where ReadNumber would stop the program with 106.
bool TryReadNumber(TextFile& file, long& number);
bool AtEnd(const TextFile& file);
void WriteText(TextFile& file, std::string_view text);
void WriteNumber(TextFile& file, long number, int width);
void NewLine(TextFile& file);
// Writing: puts the text in place. A file that other programs may change meanwhile is saved
// with UpdateFile instead.
void CloseFile(TextFile& file);
// Ends the program with the run-time error report of a file that could not be written.
[[noreturn]] void WriteFailed(const TextFile& file, int code);

// Which version of a file is there, without reading it: another text whenever the file has
// been replaced or written since; "" when there is none.
std::string FileVersion(std::string_view name);
// From now on a wait for a key (WaitForKeyOrTimeout) comes back early when a file in the
// current directory is created, written, replaced or removed.
void WatchCurrentDirectory();

// Saves a file that programs sharing its directory may change at the same time, so that none
// of them loses a change: under the directory's save lock, `rewrite` gets the file as it reads
// now (`current.open` false when there is none) and makes the new text in `output` (it calls
// CreateForWriting itself). The lock is waited for at most 2 s, with `waitNotice` on the
// bottom row meanwhile, since anyone who may read the directory can hold it; past that the
// save goes ahead and, when the file has changed between the read and the rename, reads it
// and rewrites it again. A file that is there but cannot be read refuses the save with
// run-time error 5 and nothing is written.
using FileRewrite = std::function<void(TextFile& current, TextFile& output)>;
void UpdateFile(std::string_view name, std::string_view waitNotice, const FileRewrite& rewrite);
// Removes the temporary files that a killed program left behind in the current directory
// while it replaced a file there. Called at program start.
void RemoveLeftoverTemporaryFiles();

// Drives and directories. Drive 0 is the current drive, 1 is A:, 3 is C:.
std::string CurrentDirectory(int drive, size_t max);
// As `max`: the whole path, however long, for a directory that is to be changed back to.
inline constexpr size_t kWholeDirectory = std::string::npos;
void ChangeDirectory(std::string_view path);    // failure: run-time error
int TryChangeDirectory(std::string_view path);  // 0 or the DOS error, nothing changed then
std::string FullPath(std::string_view name);

// File search. The record keeps the listing of the directory searched and the place in it.
// SearchFirst reads the directory once; the result is 0 or 18, also when the directory does
// not exist or cannot be read. A drive's root has no "." and ".." entries; every other
// directory gives them first (attribute 16). A directory reached through a symbolic link, or
// on another filesystem than the one searched, has attribute 16 + 4 (system): a search with
// mask 16 never yields it, so a walk of a drive neither enters it nor leaves its filesystem.
struct SearchEntries;
struct SearchRecord {
  uint8_t attribute = 0;  // 1 read-only, 2 hidden, 4 system, 16 directory, 32 archive
  std::string name;
  std::shared_ptr<SearchEntries> entries;
  size_t next = 0;
  uint8_t mask = 0;
};
// A search for a caller that never looks at the read-only bit of a file (the backup count)
// may leave it out: the host then asks one question a file fewer. Directories are whole.
enum class SearchDetail : uint8_t { Every, FilesWithoutReadOnly };
int SearchFirst(std::string_view pattern, uint8_t mask, SearchRecord& record,
                SearchDetail detail = SearchDetail::Every);  // 0 or 18
int SearchNext(SearchRecord& record);
// How the search matches names: "*.*" every name, "*" and "?" as wildcards, case ignored.
bool DosPatternMatches(std::string_view pattern, std::string_view name);

// Runs a program (a DOS path) with a command tail and waits; the child inherits the
// environment, the current directory and the screen. When `path` names the command processor
// (the value of COMSPEC), " /C path args" runs that program and " /E" an interactive shell.
void RunProgram(std::string_view path, std::string_view tail);
// The name COMSPEC has where the host does not set it, as DOS always sets it.
inline constexpr std::string_view kCommandProcessorName = "C:\\COMMAND.COM";
// Whether `path` names the command processor (the value of COMSPEC, or the name above).
bool IsCommandProcessor(std::string_view path);
// The host file that the command processor's " /C" runs for `line` (a DOS path and the words
// after it): the path as given, else with ".sh"; "" when it names no file.
std::string CommandProgramFile(std::string_view line);

// The value of an environment variable, the name compared in capitals; "" when absent.
// COMSPEC always has a value.
std::string EnvironmentValue(std::string_view name);

// The command line of the program: its arguments after the program's own name. The command
// tail is made of them, each after a blank, as DOS hands it over.
void SetCommandLine(const std::vector<std::string>& arguments);
std::string FirstParameter();
