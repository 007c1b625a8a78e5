// The backup count: which entries of a drive's tree are counted and entered, on real trees
// built in a temporary directory, with DOS attributes kept in user.DOSATTRIB.
#include "menu/backup_count.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "tests/menu/menu_test.h"
#include "tests/support/screen_dump.h"
#include "tests/support/temp_dir.h"

namespace {

// Builds trees: files and directories with their DOS attribute word where one is given.
class Tree {
 public:
  explicit Tree(const TempDir& root) : root_(root) {}

  void File(const std::string& name, int attribute = -1) const {
    root_.Write(name, "x");
    SetAttribute(name, attribute);
  }
  void Directory(const std::string& name, int attribute = -1) const {
    root_.MakeDirectory(name);
    SetAttribute(name, attribute);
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
  void SetAttribute(const std::string& name, int attribute) const {
    if (attribute < 0) return;
    char text[16];
    snprintf(text, sizeof text, "0x%x", attribute);
    ASSERT_EQ(setxattr(root_.PathOf(name).c_str(), "user.DOSATTRIB", text, strlen(text), 0), 0) << name;
  }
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
    if (!FilesystemKeepsUserAttributes(directory)) GTEST_SKIP() << "the filesystem of the temporary directory refuses user extended attributes";
  }

  // Counts the drive whose root is `root`, from `start` (a DOS path), in the utilities window.
  long Count(const TempDir& root, const std::string& start = "C:\\") {
    host::ResetDrives();
    host::MapDrive('C', root.Path());
    host::StartAtHostDirectory(root.Path());
    ChangeDirectory(start);
    FakeMachine keys;
    InstallMachine(&keys);
    ResetConsole();
    SetWindow(12, 8, 68, 19);
    keys.Type("k");
    const RunOutcome outcome = Run([] { CountBackupFiles(); });
    InstallMachine(&machine);
    EXPECT_TRUE(outcome.returned);
    EXPECT_EQ(menu.lastKey, 'k');
    EXPECT_EQ(CurrentDirectory(0, 255), start) << "the current directory is the same afterwards";
    return backupWalk.backupCount;
  }
};

std::string Levels(int count) {
  std::string path;
  for (int level = 2; level <= count; ++level) path += (path.empty() ? "" : "/") + std::string("L") + std::to_string(level);
  return path;
}

TEST_F(BackupCountTest, TreesAndTheirCounts) {
  const std::vector<TreeCase> cases = {
      {"an empty root", [](const Tree&) {}, 0},
      {"files without the archive bit", [](const Tree& t) { t.File("a.txt", 0x0); t.File("b.txt", 0x1); }, 0},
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
      {"a hidden file", [](const Tree& t) { t.File(".hidden", 0x20); t.File("shown"); }, 1},
      {"a hidden directory is not entered", [](const Tree& t) { t.Directory(".git"); t.File(".git/inside"); }, 0},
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
      {"a dangling link", [](const Tree& t) { t.Link("broken", "nowhere"); t.File("real"); }, 1},
      {"a link to a file counts as the file", [](const Tree& t) { t.File("real", 0x0); t.Link("alias", "real"); }, 0},
      {"a pipe is a system entry", [](const Tree& t) { t.Pipe("fifo"); t.File("real"); }, 1},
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
  const std::vector<std::string> rows = {"", "Checking entire drive for files to backup.", "Please wait a few seconds...", "",
                                         "There are 3 files to backup.", "Press any key..."};  // with VELDORIN.VLD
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

}  // namespace
