// The backup count: which entries of a drive's tree are counted and entered, on real trees
// built in a temporary directory, with DOS attributes kept in user.DOSATTRIB (each of its
// forms), by a FAT filesystem, or by neither; its progress and Esc while it walks.
#include "menu/backup_count.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "basics/pc_keys.h"
#include "foundations/console.h"
#include "foundations/dos.h"
#include "tests/menu/menu_test.h"
#include "tests/support/dos_attrib.h"
#include "tests/support/screen_dump.h"
#include "tests/support/temp_dir.h"

namespace {

// Builds trees: files and directories with their DOS attribute word where one is given.
class Tree {
 public:
  explicit Tree(const TempDir& root) : root_(root) {}

  void File(const std::string& name, int attribute = -1) const {
    root_.Write(name, "x");
    if (attribute >= 0) Store(name, DosAttribText(static_cast<uint32_t>(attribute)));
  }
  void Directory(const std::string& name, int attribute = -1) const {
    root_.MakeDirectory(name);
    if (attribute >= 0) Store(name, DosAttribText(static_cast<uint32_t>(attribute)));
  }
  // user.DOSATTRIB as it is stored, in whichever form.
  void Store(const std::string& name, const std::string& value) const {
    ASSERT_EQ(setxattr(root_.PathOf(name).c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0) << name;
  }
  void ReadOnly(const std::string& name) const {
    struct stat st {};
    ASSERT_EQ(stat(root_.PathOf(name).c_str(), &st), 0);
    ASSERT_EQ(chmod(root_.PathOf(name).c_str(), st.st_mode & ~0222u), 0);
  }
  void Link(const std::string& name, const std::string& target) const {
    ASSERT_EQ(symlink(target.c_str(), root_.PathOf(name).c_str()), 0);
  }
  void Pipe(const std::string& name) const { ASSERT_EQ(mkfifo(root_.PathOf(name).c_str(), 0644), 0); }

 private:
  const TempDir& root_;
};

bool FilesystemKeepsUserAttributes(const TempDir& dir) {
  dir.Write("probe", "");
  const bool kept = setxattr(dir.PathOf("probe").c_str(), "user.DOSATTRIB", "0x20", 4, 0) == 0;
  unlink(dir.PathOf("probe").c_str());
  return kept;
}

struct TreeCase {
  const char* name;
  std::function<void(const Tree&)> build;
  long count;
};

class BackupCountTest : public MenuTest {
 protected:
  void SetUp() override {
    if (!FilesystemKeepsUserAttributes(directory))
      GTEST_SKIP() << "the filesystem of the temporary directory refuses user extended attributes";
  }

  // Counts the drive whose root is `root`, from `start` (a DOS path), in the utilities window.
  long Count(const TempDir& root, const std::string& start = "C:\\") { return CountAt(root.Path(), start); }
  long CountAt(const std::string& rootPath, const std::string& start = "C:\\") {
    host::ResetDrives();
    host::MapDrive('C', rootPath);
    host::StartAtHostDirectory(rootPath);
    ChangeDirectory(start);
    FakeMachine keys;
    InstallMachine(&keys);
    ResetConsole();
    SetWindow(12, 8, 68, 19);
    keys.Type("k");
    long counted = -1;
    uint8_t lastKey = 0;
    const RunOutcome outcome = Run([&counted, &lastKey] { counted = CountBackupFiles(lastKey); });
    InstallMachine(&machine);
    EXPECT_TRUE(outcome.returned);
    EXPECT_EQ(keys.KeysLeft(), 0u) << "the key that answers the result is read";
    EXPECT_EQ(lastKey, 'k') << "and given back";
    EXPECT_EQ(CurrentDirectory(0, 255), start) << "the current directory is the same afterwards";
    return counted;
  }
};

std::string Levels(int count) {
  std::string path;
  for (int level = 2; level <= count; ++level)
    path += (path.empty() ? "" : "/") + std::string("L") + std::to_string(level);
  return path;
}

TEST_F(BackupCountTest, TreesAndTheirCounts) {
  const std::vector<TreeCase> cases = {
      {"an empty root", [](const Tree&) {}, 0},
      {"files without the archive bit",
       [](const Tree& t) {
         t.File("a.txt", 0x0);
         t.File("b.txt", 0x1);
       },
       0},
      {"three files and two in \\A\\B",
       [](const Tree& t) {
         t.File("one");
         t.File("two");
         t.File("three", 0x20);
         t.Directory("A");
         t.Directory("A/B");
         t.File("A/B/four");
         t.File("A/B/five");
         t.File("A/none", 0x0);
       },
       5},
      {"a dot name with nothing stored is hidden",
       [](const Tree& t) {
         t.File(".hidden");
         t.File("shown");
       },
       1},
      {"a dot name stored as not hidden is counted", [](const Tree& t) { t.File(".profile", 0x20); }, 1},
      {"a hidden directory is not entered",
       [](const Tree& t) {
         t.Directory(".git");
         t.File(".git/inside");
       },
       0},
      {"a read-only file with the archive bit",
       [](const Tree& t) {
         t.File("locked", 0x21);
         t.ReadOnly("locked");
       },
       1},
      {"a directory with the archive bit (48)",
       [](const Tree& t) {
         t.Directory("ARCH", 0x30);
         t.File("ARCH/inside1");
         t.File("ARCH/inside2");
       },
       1},
      {"a read-only directory (17)",
       [](const Tree& t) {
         t.Directory("RO");
         t.File("RO/inside");
         t.ReadOnly("RO");
         t.File("outside");
       },
       1},
      {"ten levels, a file on each",
       [](const Tree& t) {
         t.File("f1");
         for (int level = 2; level <= 10; ++level) {
           t.Directory(Levels(level));
           t.File(Levels(level) + "/f");
         }
       },
       10},
      {"a symbolic-link loop",
       [](const Tree& t) {
         t.Directory("A");
         t.File("A/file");
         t.Link("A/loop", "..");
         t.Link("A/self", ".");
       },
       1},
      {"a dangling link",
       [](const Tree& t) {
         t.Link("broken", "nowhere");
         t.File("real");
       },
       1},
      {"a link to a file counts as the file",
       [](const Tree& t) {
         t.File("real", 0x0);
         t.Link("alias", "real");
       },
       0},
      {"a pipe is a system entry",
       [](const Tree& t) {
         t.Pipe("fifo");
         t.File("real");
       },
       1},
      {"\".\" and \"..\" are neither entered nor counted",
       [](const Tree& t) {
         t.Directory("A");
         t.Directory("A/B");
         t.File("A/B/x");
       },
       1},
  };
  for (const TreeCase& c : cases) {
    TempDir root;
    c.build(Tree(root));
    EXPECT_EQ(Count(root), c.count) << c.name;
  }
}

TEST_F(BackupCountTest, TreesDeeperThanTenLevelsAreCountedWhole) {
  TempDir root;
  Tree tree(root);
  tree.File("top");
  for (int level = 2; level <= 16; ++level) {
    tree.Directory(Levels(level));
    tree.File(Levels(level) + "/a");
    tree.File(Levels(level) + "/b", 0x0);
  }
  // Siblings far down, so that a directory below the tenth level is walked after another one
  // of its subdirectories.
  for (const char* side : {"S1", "S2", "S3"}) {
    tree.Directory(Levels(12) + "/" + side);
    tree.File(Levels(12) + "/" + side + "/c");
    tree.Directory(Levels(12) + "/" + side + "/T");
    tree.File(Levels(12) + "/" + side + "/T/d");
  }
  tree.File(Levels(12) + "/after");
  EXPECT_EQ(Count(root), 1 + 15 + 3 * 2 + 1);
}

TEST_F(BackupCountTest, TheCurrentDirectoryIsPutBackFromDeepInTheTree) {
  TempDir root;
  Tree tree(root);
  tree.Directory("menu");
  tree.Directory("menu/sub");
  tree.File("menu/sub/file");
  tree.File("rootfile");
  EXPECT_EQ(Count(root, "C:\\menu\\sub"), 2);
}

TEST_F(BackupCountTest, MoreThan32767FilesAreCountedAndShownTruly) {
  TempDir root;
  root.MakeDirectory("many");
  for (int i = 0; i < 32770; ++i) {
    const int fd = open(root.PathOf("many/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  EXPECT_EQ(Count(root), 32770);
  EXPECT_EQ(ScreenCells(12, 12, 43), "There are 32770 files to backup.");
}

TEST_F(BackupCountTest, TheUtilityShowsItsMessagesAndAnyKeyBringsTheMenuBack) {
  WriteConfig();
  Tree tree(directory);
  tree.File("one");
  tree.Directory("A");
  tree.Directory("A/B");
  tree.File("A/B/two");
  machine.Press("F5").Type("4").After(1000);
  RunMenu();
  const std::vector<std::string> rows = {"",
                                         "Checking entire drive for files to backup.",
                                         "Please wait a few seconds...",
                                         "",
                                         "There are 3 files to backup.",
                                         "Press any key..."};  // with VELDORIN.VLD
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string cells = ScreenCells(8 + static_cast<int>(i), 12, 68);
    cells.erase(cells.find_last_not_of(' ') + 1);
    EXPECT_EQ(cells, rows[i]) << "inner row " << i + 1;
  }
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\");
}

TEST_F(BackupCountTest, TheKeyAfterTheCountDecidesWhetherTheWindowStays) {
  WriteConfig();
  directory.Write("file", "x");
  machine.Press("F5").Type("4").Type("x").After(1000);
  RunMenu();
  EXPECT_EQ(ScreenCells(19, 12, 34), " Your choice <1 - 8> : ") << "another key: the choices again";

  FakeMachine esc;
  UseMachine(esc);
  esc.Press("F5").Type("4").Press("Esc").After(1000);
  RunMenu();
  EXPECT_EQ(ScreenRow(7).find("Utilities"), std::string::npos) << "Esc closed the window";
  EXPECT_NE(ScreenRow(21).find("Your choice <A - Z>"), std::string::npos);
  InstallMachine(&machine);
}

TEST_F(BackupCountTest, TheFrenchMessages) {
  WriteConfig('F');
  directory.Write("file", "x");
  machine.Press("F5").Type("4").After(1000);
  RunMenu();
  EXPECT_EQ(ScreenCells(9, 12, 55), "Je cherche les dossiers à archiver. Veuillez");
  EXPECT_EQ(ScreenCells(10, 12, 40), "attendre quelques secondes...");
  EXPECT_EQ(ScreenCells(12, 12, 40), "Il y a 2 fichiers à archiver.") << "the file and VELDORIN.VLD";
  EXPECT_EQ(ScreenCells(13, 12, 29), "Pressez une clé...");
}

// --- every attribute bit, from each place the filesystem keeps it -----------------------

// One attribute byte as it is stored, and what the count makes of it on a file and on a
// directory that holds one file with the archive bit (entered: 1, that file; counted: 1).
struct StoredCase {
  uint32_t stored;
  long asFile;
  long asDirectory;
};

const std::vector<StoredCase> kStoredCases = {
    {0x00, 0, 1},  // nothing set: a file without the archive bit; a plain directory, entered
    {0x01, 0, 0},  // read-only: the file is not counted; a read-only directory (17) not entered
    {0x02, 0, 0},  // hidden: neither found by the search
    {0x04, 0, 0},  // system: neither found by the search
    {0x10, 0, 1},  // the directory bit is the host's file type's: a file stays a file
    {0x20, 1, 1},  // archive: the file is counted; a directory of 48 is counted, not entered
    {0x21, 1, 1},  // read-only and archive: counted
    {0x22, 0, 0},  // hidden and archive: not found, so not counted
    {0x24, 0, 0},  // system and archive: not found, so not counted
    {0x30, 1, 1},  // directory and archive stored on a file: a file with the archive bit
};

struct StoredForm {
  const char* label;
  std::string (*encode)(uint32_t);
};

const std::vector<StoredForm> kStoredForms = {
    {"text", DosAttribText},
    {"Samba version 3", SambaVersion3},
    {"Samba version 4", [](uint32_t attribute) { return SambaBinary(4, 1, attribute); }},
    {"Samba version 5", [](uint32_t attribute) { return SambaBinary(5, 0x1F, attribute); }},
};

TEST_F(BackupCountTest, EveryStoredBitCountsInEachFormOfUserDosAttrib) {
  for (const StoredForm& form : kStoredForms) {
    for (const StoredCase& c : kStoredCases) {
      const std::string label = std::string(form.label) + " " + DosAttribText(c.stored);
      TempDir fileRoot;
      fileRoot.Write(".ENTRY", "x");  // a dot name: what is stored decides, not the name
      Tree(fileRoot).Store(".ENTRY", form.encode(c.stored));
      EXPECT_EQ(Count(fileRoot), c.asFile) << label << " on a file";

      TempDir directoryRoot;
      Tree tree(directoryRoot);
      tree.Directory("ENTRY");
      tree.Store("ENTRY", form.encode(c.stored));
      tree.File("ENTRY/inside");
      ASSERT_EQ(chmod(directoryRoot.PathOf("ENTRY").c_str(), 0555), 0) << "a read-only mode stored as writable";
      EXPECT_EQ(Count(directoryRoot), c.asDirectory) << label << " on a directory";
      chmod(directoryRoot.PathOf("ENTRY").c_str(), 0755);
    }
  }
}

// A directory where some files have a stored attribute and some have none, in whatever order
// the filesystem lists them: each file is judged by its own.
TEST_F(BackupCountTest, FilesWithAndWithoutAStoredAttributeSideBySide) {
  for (const StoredForm& form : kStoredForms) {
    TempDir root;
    Tree tree(root);
    int expected = 0;
    for (int i = 0; i < 120; ++i) {
      const std::string name = "F" + std::to_string(i);
      tree.File(name);
      if (i % 3 == 0) {
        tree.Store(name, form.encode(0x22));  // hidden: not found, not counted
      } else if (i % 3 == 1) {
        tree.Store(name, form.encode(0x20));
        ++expected;
      } else {
        ++expected;  // nothing stored: a regular file has the archive bit
      }
    }
    EXPECT_EQ(Count(root), expected) << form.label;
  }
}

// Where nothing is stored: read-only from the mode, hidden from a leading dot, system for
// what is neither a file nor a directory, archive on every regular file.
TEST_F(BackupCountTest, WhereNothingIsStoredTheDefaultsCount) {
  const std::vector<TreeCase> cases = {
      {"a regular file has the archive bit", [](const Tree& t) { t.File("plain"); }, 1},
      {"a read-only file (33) is counted",
       [](const Tree& t) {
         t.File("locked");
         t.ReadOnly("locked");
       },
       1},
      {"a dot name is hidden", [](const Tree& t) { t.File(".dot"); }, 0},
      {"a pipe is a system entry", [](const Tree& t) { t.Pipe("fifo"); }, 0},
      {"a directory (16) is entered",
       [](const Tree& t) {
         t.Directory("D");
         t.File("D/in");
       },
       1},
      {"a read-only directory (17) is not entered",
       [](const Tree& t) {
         t.Directory("D");
         t.File("D/in");
         t.ReadOnly("D");
       },
       0},
      {"a hidden directory is not entered",
       [](const Tree& t) {
         t.Directory(".D");
         t.File(".D/in");
       },
       0},
      {"a directory reached through a link is a system one",
       [](const Tree& t) {
         t.Directory("D");
         t.File("D/in");
         t.Link("L", "D");
       },
       1},
  };
  for (const TreeCase& c : cases) {
    TempDir root;
    c.build(Tree(root));
    EXPECT_EQ(Count(root), c.count) << c.name;
  }
}

// A FAT filesystem, mounted from an image made here: its attribute byte is what counts. Needs
// root, mkfs.vfat and a kernel with vfat; skipped cleanly without.
class FatImage {
 public:
  explicit FatImage(const TempDir& dir) : image_(dir.PathOf("fat.img")), mountPoint_(dir.PathOf("mnt")) {
    dir.MakeDirectory("mnt");
    if (geteuid() != 0) {
      why_ = "mounting an image needs root";
      return;
    }
    const std::string make = "truncate -s 4M '" + image_ + "' && mkfs.vfat '" + image_ + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      why_ = "no mkfs.vfat (dosfstools)";
      return;
    }
    const std::string mount = "mount -o loop '" + image_ + "' '" + mountPoint_ + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) {
      why_ = "this kernel cannot mount vfat";
      return;
    }
    mounted_ = true;
  }
  ~FatImage() {
    // Nothing to do about a failed umount in a destructor; the image is a temporary file.
    if (!mounted_) return;
    [[maybe_unused]] const int status = std::system(("umount '" + mountPoint_ + "'").c_str());
  }
  bool Mounted() const { return mounted_; }
  const std::string& WhyNot() const { return why_; }
  const std::string& Root() const { return mountPoint_; }

  // Makes the entry and sets its attribute byte through the FAT driver.
  bool Make(const std::string& name, bool directory, uint32_t attribute) const {
    const std::string path = mountPoint_ + "/" + name;
    if (directory ? mkdir(path.c_str(), 0755) != 0 : !WriteFile(path)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uint32_t byte = (attribute & ~0x10u) | (directory ? 0x10u : 0u);
    const bool set = ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &byte) == 0;
    close(fd);
    return set;
  }
  bool Empty() const {
    return std::system(("rm -rf '" + mountPoint_ + "'/* '" + mountPoint_ + "'/.[!.]*").c_str()) == 0;
  }

 private:
  static bool WriteFile(const std::string& path) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    close(fd);
    return true;
  }
  std::string image_, mountPoint_, why_;
  bool mounted_ = false;
};

TEST_F(BackupCountTest, EveryBitOfTheFatAttributeByteCounts) {
  TempDir dir;
  FatImage fat(dir);
  if (!fat.Mounted()) GTEST_SKIP() << fat.WhyNot();
  for (const StoredCase& c : kStoredCases) {
    ASSERT_TRUE(fat.Empty());
    ASSERT_TRUE(fat.Make(".ENTRY", false, c.stored));
    EXPECT_EQ(CountAt(fat.Root()), c.asFile) << DosAttribText(c.stored) << " on a file";
    ASSERT_TRUE(fat.Empty());
    ASSERT_TRUE(fat.Make("ENTRY", true, c.stored));
    ASSERT_TRUE(fat.Make("ENTRY/INSIDE", false, 0x20));
    EXPECT_EQ(CountAt(fat.Root()), c.asDirectory) << DosAttribText(c.stored) << " on a directory";
  }
}

// --- names a DOS path cannot carry ---------------------------------------------------------

TEST_F(BackupCountTest, NamesHoldingABackslashAreWalkedAndCounted) {
  TempDir root;
  Tree tree(root);
  tree.Directory("back\\slash");
  tree.File("back\\slash/inside");
  tree.Directory("back\\slash/deeper\\still");
  tree.File("back\\slash/deeper\\still/a\\b");
  tree.File("top\\level");
  EXPECT_EQ(Count(root), 3);
}

// --- progress and Esc while the walk runs ---------------------------------------------------

// The fake machine with work that takes time: every look at the keyboard comes `msPerLook`
// of virtual time after the one before, and every frame presented is kept.
class BusyMachine : public FakeMachine {
 public:
  explicit BusyMachine(int msPerLook) : msPerLook_(msPerLook) {}
  bool KeyWaiting() override {
    Sleep(msPerLook_);
    return FakeMachine::KeyWaiting();
  }
  void Present(const uint8_t* cells, int cursorColumn, int cursorRow, bool fullRedraw) override {
    FakeMachine::Present(cells, cursorColumn, cursorRow, fullRedraw);
    frames.emplace_back(reinterpret_cast<const char*>(cells), kVisibleBytes);
  }
  // Columns `from` to `to` of a row of a frame, as glyph codes, blanks at the end cut.
  static std::string Cells(const std::string& frame, int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column)
      text += frame[static_cast<size_t>(((row - 1) * 80 + column - 1) * 2)];
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  std::vector<std::string> frames;

 private:
  int msPerLook_;
};

// Forty directories of ten files: the walk looks at the keyboard once for each directory.
void BuildFortyDirectories(const TempDir& root) {
  for (int d = 0; d < 40; ++d) {
    root.MakeDirectory("D" + std::to_string(d));
    for (int f = 0; f < 10; ++f) root.Write("D" + std::to_string(d) + "/f" + std::to_string(f), "");
  }
}

class BackupProgressTest : public BackupCountTest {
 protected:
  // Counts `root` in the utilities window on `busy`, with `keys` typed.
  RunOutcome CountOn(BusyMachine& busy, const TempDir& root) {
    host::ResetDrives();
    host::MapDrive('C', root.Path());
    host::StartAtHostDirectory(root.Path());
    InstallMachine(&busy);
    ResetConsole();
    SetWindow(12, 8, 68, 19);
    counted = -1;
    lastKey = 0;
    const RunOutcome outcome = Run([this] { counted = CountBackupFiles(lastKey); });
    InstallMachine(&machine);
    return outcome;
  }
  static constexpr int kProgressRow = 12;  // the fifth row of the utilities window
  long counted = -1;                       // what the last count gave
  uint8_t lastKey = 0;                     // and the key it gave
};

TEST_F(BackupProgressTest, ALongCountShowsTheFilesSeenAFewTimesASecond) {
  TempDir root;
  BuildFortyDirectories(root);
  BusyMachine busy(100);  // 40 directories: four seconds
  busy.After(60000).Type("k");
  const RunOutcome outcome = CountOn(busy, root);
  ASSERT_TRUE(outcome.returned);
  EXPECT_EQ(busy.KeysLeft(), 0u) << "the key that answers the result is read";
  EXPECT_EQ(counted, 400);

  std::vector<long> shown;
  for (const std::string& frame : busy.frames) {
    const std::string row = BusyMachine::Cells(frame, kProgressRow, 12, 68);
    const std::string label = "Files seen so far: ";
    if (row.rfind(label, 0) == 0) shown.push_back(std::stol(row.substr(label.size())));
  }
  // From the first second on, at most every quarter of a second: a dozen frames or so.
  ASSERT_GE(shown.size(), 8u);
  EXPECT_LE(shown.size(), 13u);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]) << "frame " << i;
  EXPECT_GT(shown.front(), 0);
  EXPECT_LT(shown.back(), 440);
  // The result takes the progress line's place; the rest of the window is as always.
  const std::vector<std::string> rows = {"",
                                         "Checking entire drive for files to backup.",
                                         "Please wait a few seconds...",
                                         "",
                                         "There are 400 files to backup.",
                                         "Press any key..."};
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string cells = ScreenCells(8 + static_cast<int>(i), 12, 68);
    cells.erase(cells.find_last_not_of(' ') + 1);
    EXPECT_EQ(cells, rows[i]) << "inner row " << i + 1;
  }
}

TEST_F(BackupProgressTest, AQuickCountShowsNoProgress) {
  TempDir root;
  BuildFortyDirectories(root);
  BusyMachine busy(20);  // 40 directories: 0.8 s
  busy.Type("k");
  ASSERT_TRUE(CountOn(busy, root).returned);
  EXPECT_EQ(counted, 400);
  for (const std::string& frame : busy.frames)
    EXPECT_EQ(BusyMachine::Cells(frame, kProgressRow, 12, 68).find("seen"), std::string::npos);
}

TEST_F(BackupProgressTest, EscDuringTheCountStopsItAsEscAfterItWould) {
  TempDir root;
  BuildFortyDirectories(root);
  root.MakeDirectory("D3/sub");
  const std::string before = CurrentDirectory(0, 255);
  BusyMachine busy(100);
  busy.After(1500).Press("Esc");
  ASSERT_TRUE(CountOn(busy, root).returned);
  EXPECT_EQ(busy.KeysLeft(), 0u);
  EXPECT_LT(counted, 400) << "the walk stopped part of the way";
  EXPECT_EQ(lastKey, pc::kEsc) << "as Esc at the result";
  EXPECT_LT(busy.ElapsedMs(), 2000);
  EXPECT_EQ(CurrentDirectory(0, 255), before);
  EXPECT_EQ(ScreenCells(12, 12, 43).find("There are"), std::string::npos) << "no result is shown";
}

TEST_F(BackupProgressTest, AKeyTypedDuringTheCountAnswersItsResult) {
  TempDir root;
  BuildFortyDirectories(root);
  BusyMachine busy(10);
  busy.After(100).Type("x");
  ASSERT_TRUE(CountOn(busy, root).returned);
  EXPECT_EQ(busy.KeysLeft(), 0u) << "no other key was waited for";
  EXPECT_EQ(counted, 400) << "the walk went on to its end";
  EXPECT_EQ(lastKey, 'x') << "the key typed answers the result";
  EXPECT_EQ(ScreenCells(12, 12, 41), "There are 400 files to backup.");
}

TEST_F(BackupCountTest, EscDuringTheCountClosesTheUtilitiesWindow) {
  WriteConfig();
  BuildFortyDirectories(directory);
  BusyMachine busy(100);
  UseMachine(busy);
  busy.Press("F5").Type("4").After(1500).Press("Esc").After(1000);
  RunMenu();
  EXPECT_EQ(ScreenRow(7).find("Utilities"), std::string::npos) << "Esc closed the window";
  EXPECT_NE(ScreenRow(21).find("Your choice <A - Z>"), std::string::npos);
  InstallMachine(&machine);
}

// Another key typed during the count answers its result as a key after it would: the choices
// are offered again.
TEST_F(BackupCountTest, AKeyTypedDuringTheCountKeepsTheUtilitiesWindow) {
  WriteConfig();
  BuildFortyDirectories(directory);
  BusyMachine busy(100);
  UseMachine(busy);
  busy.Press("F5").Type("4").After(1500).Type("x").After(5000);  // the walk goes on to its end
  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.scriptEnded.has_value());
  EXPECT_EQ(busy.KeysLeft(), 0u);
  EXPECT_EQ(ScreenCells(19, 12, 34), " Your choice <1 - 8> : ") << "the choices again";
  EXPECT_EQ(ScreenCells(12, 12, 43).find("There are"), std::string::npos) << "the result is answered";
  InstallMachine(&machine);
}

}  // namespace
