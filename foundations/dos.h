// DOS services as the programs use them: date and time, text files, drives and directories,
// file search, running programs, the environment and the command line. Names are DOS names:
// drive letters, backslashes, case-insensitive lookup; hostfs/drives maps them onto the host.
// Every failure other than those the callers expect ends the program with the run-time error
// report (run_time_error.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basics/dos_errors.h"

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
// Milliseconds since midnight, and the time from one such reading to a later one (across
// midnight too), for waits that measure themselves on the clock.
long MillisecondsOfDay();
long MillisecondsSince(long startMs);

// How a text file's bytes stand for its characters. A file whose bytes are valid UTF-8 with at
// least one character of two or more bytes is read as UTF-8, any other as code page 437; either
// way the program gets code page 437. A leading UTF-8 byte-order mark is taken off when the
// file is read and put back when it is written. A file of ASCII alone, and a new file, take the
// plain text encoding below, except that ASCII after a byte-order mark is UTF-8.
enum class TextEncoding : uint8_t { Cp437, Utf8 };
// The line end a file is written with: LF where the file read ends every line with a lone LF
// (as Linux editors write), CR LF otherwise and in a new file.
enum class LineEnd : uint8_t { CrLf, Lf };
struct TextFormat {
  TextEncoding encoding = TextEncoding::Cp437;
  bool byteOrderMark = false;
  LineEnd lineEnd = LineEnd::CrLf;
  bool lastLineEnded = true;  // false: the file's text ends inside its last line
};
// The encoding of a file that says nothing of its own (ASCII alone, or none yet): code page 437
// as at start, or UTF-8 where the settings ask for it (`text_encoding = utf-8`), so that text
// typed beyond ASCII goes into such a file in UTF-8. A failed OpenForReading leaves the file in
// this format, which is the one a save then creates it in.
void SetPlainTextEncoding(TextEncoding encoding);
TextEncoding PlainTextEncoding();

// A text as read from a file: what the program holds (code page 437, '?' for a character the
// code page lacks) and the file's own bytes for it. Written back while it still holds that
// text, the field gets those bytes again, so that nothing the screen cannot show is lost.
struct FileText {
  std::string text;
  std::string bytes;
  TextEncoding encoding = TextEncoding::Cp437;
};

// A text file opened whole: reading works on the bytes read at open; writing collects the
// text and CloseFile puts it in place (a temporary file beside it, flushed and renamed over
// the old one, so a failure leaves the old file whole).
struct TextFile {
  std::string name;      // the name as the program gave it, for error reports
  std::string hostPath;  // the file on the host
  std::string bytes;     // read: the text in code page 437; write: the file's bytes so far
  size_t position = 0;
  int line = 1;  // line number of the read position, for error reports
  bool open = false;
  bool writing = false;
  TextFormat format;
  // Read from a UTF-8 file: its text (after the mark), and for each byte of `bytes` the offset
  // in it where that character begins, with one more for the end.
  std::string source;
  std::vector<uint32_t> sourceStarts;
  std::string stamp;  // read: the FileStamp of what was read
  // Read: the Ctrl-Z that ended the text and every byte after it, as the file holds them.
  std::string afterText;
};

int OpenForReading(TextFile& file, std::string_view name);  // 0 or a DOS error; nothing else
// Opens the bytes of a file kept elsewhere (an earlier version) for reading as `name`, decoded
// as OpenForReading decodes the file itself.
void OpenBytesForReading(TextFile& file, std::string_view name, std::string bytes);
// The bytes of a file opened for reading, whole, as the file held them.
std::string BytesAsRead(const TextFile& file);
// Writes the file anew in `format` (a file that was read keeps the format it was read in).
void CreateForWriting(TextFile& file, std::string_view name, TextFormat format = {});
uint8_t ReadChar(TextFile& file);  // CR at a line end (the line end is taken), 26 at the end
std::string ReadLine(TextFile& file, size_t max);
// ReadChar and ReadLine with the file's own bytes of what they read.
FileText ReadFileChar(TextFile& file);
FileText ReadFileText(TextFile& file, size_t max);
void SkipLine(TextFile& file);
long ReadNumber(TextFile& file);  // error 106 for text that is not a number; 0 at the end
// ReadNumber without the failure: false where ReadNumber would stop the program with 106.
bool TryReadNumber(TextFile& file, long& number);
bool AtEnd(const TextFile& file);
// Text in code page 437, written in the file's encoding.
void WriteText(TextFile& file, std::string_view text);
// `text`, with the bytes `asRead` was read with while it is still the text they gave (and the
// file is in their encoding); otherwise as WriteText writes it.
void WriteFileText(TextFile& file, std::string_view text, const FileText& asRead);
void WriteNumber(TextFile& file, long number, int width);
void NewLine(TextFile& file);  // the line end of the file's format
// Ends a file written in place of `read` (a file whose reader has taken what it reads) as
// `read` ends: the lines after the read position and the text after a Ctrl-Z follow with their
// own bytes, and where nothing follows, the last line ends with a line end only where
// `read`'s did. A file that was not there (`read` not open) is left as it is.
void WriteUnreadText(TextFile& output, const TextFile& read);
// Writes the file anew as exactly `bytes`, a whole file's (a version put back), in the format
// they read in, so that nothing of them is changed on the way.
void CreateWithBytes(TextFile& file, std::string_view name, std::string_view bytes);
// Writing: puts the text in place. A file that other programs may change meanwhile is saved
// with UpdateFile instead.
void CloseFile(TextFile& file);
// Makes a written file's bytes final: code page 437 text that would read back as UTF-8 is
// turned into UTF-8, so that the file reads back as written. CloseFile calls it; a save that
// puts the bytes in place by other means calls it first.
void FinishWriting(TextFile& file);
// Ends the program with the run-time error report of a file that could not be written.
[[noreturn]] void WriteFailed(const TextFile& file, int code);

// The stamp of a file: a text made of its bytes, read through a fresh open, so that another
// text means that what the file holds has changed, whatever the file system's own times say;
// "" when there is none.
std::string FileStamp(std::string_view name);
// From now on a wait for a key (WaitForKeyOrTimeout) comes back early when a file in the
// current directory is created, written, replaced or removed. True when every change will be
// reported so; false where some changes would go unseen (the directory is on a network or FUSE
// file system, where other hosts' changes reach no watch, or no watch can be set): the caller
// then looks at the files itself at least once a second.
bool WatchCurrentDirectory();
// How often, at least, a program whose directory cannot be watched looks at its files.
inline constexpr int kFileLookMs = 1000;

// Saves a file that programs sharing its directory (on this host or on others) may change at
// the same time, so that none of them loses a change: under the directory's save lock,
// `rewrite` gets the file as it reads now (`current.open` false when there is none) and makes
// the new text in `output` (it calls CreateForWriting itself), or says that nothing is to be
// written (false). The lock is waited for at most 2 s, with `waitNotice` on the bottom row
// meanwhile, since anyone who may read the directory can hold it; past that the save goes
// ahead. Just before the rename the file's bytes are read again: when they changed since the
// rewrite read them, the rewrite runs again on what is there. After the rename, with the lock
// still held, the file is read back: when it no longer holds what was written (a program that
// ignores the lock replaced it), the rewrite runs again too. Gives the FileStamp of the file
// as the save left it. A file that is there but cannot be read refuses the save with run-time
// error 5 and nothing is written; so does a file that keeps changing under the save, which
// never writes over another program's change.
using FileRewrite = std::function<bool(TextFile& current, TextFile& output)>;
std::string UpdateFile(std::string_view name, std::string_view waitNotice, const FileRewrite& rewrite);
// Earlier versions: from now on each UpdateFile that replaces a file keeps the bytes it replaced,
// exactly as they were, as a version in a hidden folder of the file's directory
// (hostfs/kept_versions.h), with the name of the user the program runs as, and at most `count`
// versions of each file; 0 (as at start) keeps none. A save that writes the bytes the file
// already holds keeps none either. A version that cannot be kept does not stop the save: the
// activity log says so.
void KeepReplacedVersions(int count);
// The id of the version the last UpdateFile kept; "" when it kept none.
std::string LastKeptVersion();

// Removes what a killed program left behind in the current directory while it replaced a file
// there: its temporary files, and a save lock of this host whose holder no longer runs. Called
// at program start.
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
// SearchFirst in the directory that `parent` has just handed out (its current entry), found
// from the directory `parent` searched: no path is resolved again, and every host name will
// do, also one that a DOS path cannot carry (a backslash). 18 when it cannot be opened. A
// walk that goes down this way has the directories it will enter listed ahead of it, on
// background threads, in the order it enters them.
int SearchEnteredDirectory(const SearchRecord& parent, std::string_view pattern, uint8_t mask, SearchRecord& record,
                           SearchDetail detail = SearchDetail::Every);
// How the search matches names: "*.*" every name, "*" and "?" as wildcards, case ignored.
bool DosPatternMatches(std::string_view pattern, std::string_view name);
// The "." and ".." entries a search gives first in every subdirectory.
inline bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

// What running a program came to.
enum class CommandResult : uint8_t {
  Ran,               // it ran; `status` is its exit status
  NotFound,          // no such program; the caller says "Bad command or file name" in its language
  AccessDenied,      // there is a file or directory of that name, but it may not be run
  NotRootsAlone,     // locked: every file it could be is one that others than root can change
  CannotStart,       // the host could not start it for another reason (a missing "#!" interpreter)
  ControlCharacter,  // the command holds a control byte: nothing was run
};
struct CommandOutcome {
  CommandResult result = CommandResult::Ran;
  int status = 0;
  std::string signal;   // the signal that ended it ("SIGINT"), "" when it exited
  std::string program;  // the program as the command named it ("D:\WP\WP", "/bin/ls"), for messages
  std::string why;      // for NotRootsAlone: why the first file passed over does not count
};

// Runs a program (a DOS path) with a command tail and waits; the child inherits the
// environment, the current directory and the screen. When `path` names the command processor
// (the value of COMSPEC), " /C command" runs that command (see RunCommandIn, with the command's
// own first word as the whole path) and " /E" an interactive shell.
CommandOutcome RunProgram(std::string_view path, std::string_view tail);
// The command processor's " /C" for a program and its arguments, in the current directory:
// the first word of `command` is the program, looked up below `programDirectory` (a DOS
// directory, "D:\WP"; "" takes the word as a DOS path of its own) as given and then with
// ".sh", where only an executable file or a ".sh" file counts; when that finds nothing and the
// word has no backslash or slash, on the search path. A word beginning with "/" is a host path
// taken as it is. The other words are its arguments (command_words.h).
CommandOutcome RunCommandIn(std::string_view programDirectory, std::string_view command);
// Under the lock, a file counts as a program only where nobody but root can change what it
// runs (hostfs/program_trust.h): one in the entry's directory that does not is passed over and
// the search path is looked at instead, one named by a path is refused, and a directory of the
// search path that is not root's alone is passed over. Off at start.
void LockCommandProcessor(bool locked);
bool CommandProcessorLocked();
// The name COMSPEC has where the host does not set it, as DOS always sets it.
inline constexpr std::string_view kCommandProcessorName = "C:\\COMMAND.COM";
// Whether `path` names the command processor (the value of COMSPEC, or the name above).
bool IsCommandProcessor(std::string_view path);

// A file a locked command processor did not take, and why.
struct PassedOverProgram {
  std::string hostPath;
  std::string why;
};
// The program a command names, as RunCommandIn finds it with that search path.
struct CommandProgram {
  std::string hostPath;  // the file to run; "" when nothing counts
  bool byShell = false;  // a ".sh" file without the execute bit: /bin/sh runs it
  bool blocked = false;  // nothing counts, but a file or directory of that name is in the way
  std::string program;   // the program as the command named it, for messages
  // Under the lock: the files it could have been that others than root can change, in the
  // order they were looked at. With no `hostPath`, the command is refused.
  std::vector<PassedOverProgram> passedOver;
};
CommandProgram FindCommandProgram(std::string_view programDirectory, std::string_view command,
                                  std::string_view searchPath);
// The executable file `name` on a search path (directories separated by ":", an empty one is
// the current directory, as shells take PATH); "" when none. Under the lock only a file that
// is root's alone in a directory that is counts; the others are added to `passedOver`.
std::string FindOnSearchPath(std::string_view name, std::string_view searchPath,
                             std::vector<PassedOverProgram>* passedOver = nullptr);
// The search path programs are looked for on: the host's PATH.
std::string CommandSearchPath();

// The value of an environment variable, the name compared in capitals; "" when absent.
// COMSPEC always has a value.
std::string EnvironmentValue(std::string_view name);

// The command line of the program: its arguments after the program's own name. The command
// tail is made of them, each after a blank, as DOS hands it over.
void SetCommandLine(const std::vector<std::string>& arguments);
std::string FirstParameter();
