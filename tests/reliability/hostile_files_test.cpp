// Menu files that someone else prepared: a FIFO, a device, a socket or a directory in a file's
// place, a huge sparse file, a file this user may not read, and symbolic links planted in a
// shared directory. Every reader (the menu's files, the help window, the setup program and
// `--check`) and every save runs in a child process with a bound against hanging.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/config.h"
#include "foundations/dos.h"
#include "hostfs/files.h"
#include "menu/check_files.h"
#include "menu/help.h"
#include "menu/item_table.h"
#include "tests/menu/menu_test.h"
#include "tests/support/forked.h"

namespace {

constexpr int kBoundSeconds = 10;
constexpr uid_t kNobody = 65534;

// What a child reports back as its exit code.
enum Outcome : int { kAsExpected = 0, kWrongResult = 1 };

const std::string kEntries = ArrayFile({{'B', "Spreadsheet", "C", "\\CALC", "CALC"}});
const std::string kConfig = "F\r\n31\r\n78\r\nPLANTED\r\n\r\n0,\r\n";

// One kind of thing in a file's place.
struct Hostile {
  const char* label;
  // Puts it in place of `name` in the directory; false when this machine cannot make it.
  std::function<bool(const TempDir& dir, const std::string& name, const std::string& content)> make;
  bool readsAsMissing;        // every reader sees no file
  const char* checkNames;     // what --check says of it ("" when it reads the file)
  bool savedOver;             // a save replaces it (else error 5 and nothing written)
  bool unprivileged = false;  // the readers run as another user than the file's owner
};

bool MakeLink(const std::string& path, const std::string& target, uid_t owner) {
  if (symlink(target.c_str(), path.c_str()) != 0) return false;
  return owner == geteuid() || lchown(path.c_str(), owner, owner) == 0;
}

// The directory becomes sticky and writable by everyone, as /tmp is.
bool MakeShared(const TempDir& dir) { return chmod(dir.Path().c_str(), 01777) == 0; }

const std::vector<Hostile>& HostileKinds() {
  static const std::vector<Hostile> kinds = {
      {"a FIFO",
       [](const TempDir& t, const std::string& name, const std::string&) {
         return mkfifo(t.PathOf(name).c_str(), 0666) == 0;
       },
       true, "FIFO", false},
      {"a link to /dev/tty",
       [](const TempDir& t, const std::string& name, const std::string&) {
         return MakeLink(t.PathOf(name), "/dev/tty", geteuid());
       },
       true, "character device", false},
      {"a link to /dev/zero",
       [](const TempDir& t, const std::string& name, const std::string&) {
         return MakeLink(t.PathOf(name), "/dev/zero", geteuid());
       },
       true, "character device", false},
      {"a sparse file of 64 GB",
       [](const TempDir& t, const std::string& name, const std::string&) {
         const int fd = open(t.PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         if (fd < 0) return false;
         const bool made = ftruncate(fd, 64LL << 30) == 0;
         close(fd);
         return made;
       },
       false, "", true},
      {"a directory",
       [](const TempDir& t, const std::string& name, const std::string&) {
         t.MakeDirectory(name);
         return true;
       },
       true, "directory", false},
      {"a socket",
       [](const TempDir& t, const std::string& name, const std::string&) {
         const std::string path = t.PathOf(name);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (path.size() >= sizeof address.sun_path) return false;
         path.copy(address.sun_path, path.size());
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         if (fd < 0) return false;
         const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return made;
       },
       true, "socket", false},
      {"a file this user may not read",
       [](const TempDir& t, const std::string& name, const std::string& content) {
         t.Write(name, content);
         // Root reads everything: the readers then run as nobody, and the directory is theirs
         // to write in, so that only the file itself stands in the way.
         return chmod(t.PathOf(name).c_str(), 0) == 0 && chmod(t.Path().c_str(), 0777) == 0;
       },
       true, "cannot be read", false, true},
      {"a link planted by another user in a sticky directory",
       [](const TempDir& t, const std::string& name, const std::string& content) {
         if (geteuid() != 0) return false;  // a link of another owner takes root to make
         t.Write("target", content);
         return MakeShared(t) && MakeLink(t.PathOf(name), t.PathOf("target"), kNobody);
       },
       true, "may not follow", false},
      {"a link of this user in a sticky directory",
       [](const TempDir& t, const std::string& name, const std::string& content) {
         t.Write("target", content);
         return MakeShared(t) && MakeLink(t.PathOf(name), t.PathOf("target"), geteuid());
       },
       false, "", true},
  };
  return kinds;
}

class HostileFilesTest : public MenuTest {
 protected:
  // Runs `body` in a child within the bound; the child runs as nobody for the rows that say so.
  static int Bounded(const Hostile& kind, const std::function<int()>& body) {
    return RunForkedWithin(body, kind.unprivileged, kBoundSeconds);
  }

  // Makes `kind` in place of `name`; false (with a note) where this machine cannot.
  bool Make(const Hostile& kind, const std::string& name, const std::string& content) {
    // Without root the file's owner runs the readers: mode 0 keeps it out all the same.
    if (kind.make(directory, name, content)) return true;
    std::printf("note: %s cannot be made here; that row is left out\n", kind.label);
    return false;
  }
};

TEST_F(HostileFilesTest, TheMenuReadsNothingButARegularFileAndNeverHangs) {
  for (const Hostile& kind : HostileKinds()) {
    SCOPED_TRACE(kind.label);
    for (const char* name : {"ARRAY.VLD", "VELDORIN.VLD"}) {
      SCOPED_TRACE(name);
      if (!Make(kind, name, std::string(name) == "ARRAY.VLD" ? kEntries : kConfig)) continue;
      const int result = Bounded(kind, [&] {
        ResetMenuState();
        if (std::string(name) == "ARRAY.VLD") {
          LoadItems();
          const bool blank = IsBlankSlot(SlotOf('B'));
          if (kind.readsAsMissing) return blank ? kAsExpected : kWrongResult;
          // A sparse file reads as its first MiB of zero bytes, one line that every slot's
          // block is cut short in: all blank; a permitted link reads as its target.
          const bool zeros = IsBlankSlot(SlotOf('A')) && IsBlankSlot(SlotOf('Z'));
          return (zeros || SlotOf('B').definition == "Spreadsheet") ? kAsExpected : kWrongResult;
        }
        MenuConfig config;
        const bool missing = LoadConfig(config, MenuConfigRules{});
        if (kind.readsAsMissing) return missing && config.title1 == "MAIN MENU" ? kAsExpected : kWrongResult;
        return !missing ? kAsExpected : kWrongResult;
      });
      EXPECT_EQ(result, kAsExpected) << (result == kForkedTimedOut ? "the reader hung" : "");
      unlink(directory.PathOf(name).c_str());
      rmdir(directory.PathOf(name).c_str());
      unlink(directory.PathOf("target").c_str());
      chmod(directory.Path().c_str(), 0700);
    }
  }
}

TEST_F(HostileFilesTest, TheHelpWindowAndTheSetupProgramReadNothingButARegularFile) {
  for (const Hostile& kind : HostileKinds()) {
    SCOPED_TRACE(kind.label);
    if (Make(kind, "HELP.VLD", "Help text\r\n")) {
      const int result = Bounded(kind, [&] {
        ResetConsole();
        SetWindow(11, 9, 69, 19);
        ShowTextFile("HELP.VLD");
        const bool saysMissing = ScreenText().find("File does not exist") != std::string::npos;
        return saysMissing == kind.readsAsMissing ? kAsExpected : kWrongResult;
      });
      EXPECT_EQ(result, kAsExpected) << "help window" << (result == kForkedTimedOut ? ": it hung" : "");
    }
    if (Make(kind, "VELDORIN.VLD", kConfig)) {
      const int result = Bounded(kind, [&] {
        MenuConfig config;
        config.title1 = "as before";
        LoadSetupConfig(config, false);
        const bool defaults = config.title1 == "MAIN MENU" && config.mainColor == 113;
        return defaults == kind.readsAsMissing ? kAsExpected : kWrongResult;
      });
      EXPECT_EQ(result, kAsExpected) << "setup program" << (result == kForkedTimedOut ? ": it hung" : "");
    }
    for (const char* name : {"HELP.VLD", "VELDORIN.VLD", "target"}) {
      unlink(directory.PathOf(name).c_str());
      rmdir(directory.PathOf(name).c_str());
    }
    chmod(directory.Path().c_str(), 0700);
  }
}

TEST_F(HostileFilesTest, CheckNamesWhatStandsInAFilesPlaceAndNeverHangs) {
  for (const Hostile& kind : HostileKinds()) {
    SCOPED_TRACE(kind.label);
    if (!Make(kind, "ARRAY.VLD", kEntries)) continue;
    // The report goes through a file: it may be larger than a pipe holds.
    const std::string reportPath = directory.Path() + ".report";
    const int result = Bounded(kind, [&] {
      std::string report;
      CheckMenuFiles(report);
      FILE* out = std::fopen(reportPath.c_str(), "wb");
      if (out == nullptr) return kWrongResult;
      std::fwrite(report.data(), 1, report.size(), out);
      std::fclose(out);
      return kAsExpected;
    });
    std::string report;
    if (FILE* in = std::fopen(reportPath.c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) report.append(buffer, n);
      std::fclose(in);
    }
    unlink(reportPath.c_str());
    EXPECT_EQ(result, kAsExpected) << (result == kForkedTimedOut ? "--check hung" : "");
    std::string arrayLines;
    for (size_t at = report.find("ARRAY.VLD"); at != std::string::npos; at = report.find("ARRAY.VLD", at + 1))
      arrayLines += report.substr(at, report.find('\n', at) - at) + "\n";
    if (*kind.checkNames != '\0') {
      EXPECT_NE(arrayLines.find(kind.checkNames), std::string::npos) << report;
    } else {
      EXPECT_EQ(arrayLines.find("not found in the current directory"), std::string::npos) << report;
    }
    unlink(directory.PathOf("ARRAY.VLD").c_str());
    rmdir(directory.PathOf("ARRAY.VLD").c_str());
    unlink(directory.PathOf("target").c_str());
    chmod(directory.Path().c_str(), 0700);
  }
}

TEST_F(HostileFilesTest, ASaveReplacesOnlyARegularFileOrAPermittedLinksTarget) {
  for (const Hostile& kind : HostileKinds()) {
    SCOPED_TRACE(kind.label);
    if (!Make(kind, "ARRAY.VLD", kEntries)) continue;
    struct stat before {};
    ASSERT_EQ(lstat(directory.PathOf("ARRAY.VLD").c_str(), &before), 0);
    const std::string targetBefore = directory.Read("target");
    const int result = Bounded(kind, [&] {
      // Slot Q given every field anew, as the modify dialogue does, on what the menu could read.
      ResetMenuState();
      LoadItems();
      const MenuItem seen = SlotOf('Q');
      const RunOutcome outcome = RunToItsEnd([&] {
        SaveItems(
            ModifyChange('Q', seen, MenuItem{'Q', "Queries", 'C', "\\Q", "Q"}, ReplacedFields{true, true, true, true}));
      });
      if (kind.savedOver) return outcome.returned ? kAsExpected : kWrongResult;
      if (!outcome.ended || outcome.ended->exitCode != 5) return kWrongResult;
      // The report says what refused the save.
      const std::string why = kind.unprivileged ? "cannot be read again" : "not saved";
      return outcome.ended->finalText.find(why) != std::string::npos ? kAsExpected : kWrongResult;
    });
    EXPECT_EQ(result, kAsExpected) << (result == kForkedTimedOut ? "the save hung" : "");
    struct stat after {};
    ASSERT_EQ(lstat(directory.PathOf("ARRAY.VLD").c_str(), &after), 0);
    const bool isLink = S_ISLNK(before.st_mode);
    if (!kind.savedOver || isLink) {
      EXPECT_EQ(after.st_ino, before.st_ino) << "the name itself is never replaced";
      EXPECT_EQ(after.st_mode, before.st_mode);
    }
    if (kind.savedOver && isLink) {
      EXPECT_NE(directory.Read("target").find("Queries"), std::string::npos) << "the link's target is saved";
    } else if (kind.savedOver) {
      EXPECT_NE(directory.Read("ARRAY.VLD").find("Queries"), std::string::npos);
    } else {
      EXPECT_EQ(directory.Read("target"), targetBefore) << "nothing is written through a refused link";
    }
    for (const char* name : {"ARRAY.VLD", "target"}) {
      unlink(directory.PathOf(name).c_str());
      rmdir(directory.PathOf(name).c_str());
    }
    chmod(directory.Path().c_str(), 0700);
  }
}

TEST_F(HostileFilesTest, NothingIsReadBeyondTheFirstMebibyte) {
  std::string big(3 << 20, 'x');
  directory.Write("BIG.VLD", big);
  std::string bytes;
  ASSERT_EQ(host::ReadWholeFile(directory.PathOf("BIG.VLD"), bytes), 0);
  EXPECT_EQ(bytes.size(), host::kReadLimit);
  EXPECT_EQ(bytes.capacity() < 2 * host::kReadLimit, true) << "no room is made for the rest";
}

}  // namespace
