// The DOS file search over real directories: "." and ".." first below a drive's root, the
// attributes of each kind of entry, the mask, the pattern, links, and the end of a search.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "foundations/dos.h"
#include "hostfs/attributes.h"
#include "tests/support/drive_test.h"

namespace {

class SearchTest : public DriveTest {
 protected:
  SearchTest() {
    dir.MakeDirectory("TREE/sub");
    ChangeDirectory("\\TREE");
  }

  // Every entry a search gives, name to attribute, in order.
  static std::vector<std::pair<std::string, int>> Listing(std::string_view pattern, uint8_t mask) {
    std::vector<std::pair<std::string, int>> found;
    SearchRecord record;
    for (int result = SearchFirst(pattern, mask, record); result == 0; result = SearchNext(record))
      found.emplace_back(record.name, record.attribute);
    return found;
  }

  static std::map<std::string, int> AsMap(const std::vector<std::pair<std::string, int>>& listing) {
    return {listing.begin(), listing.end()};
  }

  // Stores a DOS attribute value as Samba does; false where the filesystem takes none.
  bool SetDosAttrib(const std::string& name, const std::string& value) {
    return setxattr(dir.PathOf(name).c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0;
  }
};

TEST_F(SearchTest, ASubdirectoryGivesDotAndDotDotFirst) {
  dir.Write("TREE/a.txt", "a");
  auto listing = Listing("*.*", 16);
  ASSERT_GE(listing.size(), 4u);
  EXPECT_EQ(listing[0], (std::pair<std::string, int>{".", 16}));
  EXPECT_EQ(listing[1], (std::pair<std::string, int>{"..", 16}));
  EXPECT_EQ(AsMap(listing), (std::map<std::string, int>{{".", 16}, {"..", 16}, {"a.txt", 32}, {"sub", 16}}));
}

TEST_F(SearchTest, TheRootOfADriveHasNoDotEntries) {
  dir.Write("ROOT.TXT", "r");
  EXPECT_EQ(AsMap(Listing("C:\\*.*", 16)), (std::map<std::string, int>{{"ROOT.TXT", 32}, {"TREE", 16}}));
}

TEST_F(SearchTest, EachKindOfEntryHasItsAttribute) {
  dir.Write("TREE/plain.txt", "p");
  dir.Write("TREE/readonly.txt", "r");
  chmod(dir.PathOf("TREE/readonly.txt").c_str(), 0444);
  dir.Write("TREE/.hidden", "h");
  ASSERT_EQ(mkfifo(dir.PathOf("TREE/pipe").c_str(), 0644), 0);
  dir.MakeDirectory("TREE/locked");
  chmod(dir.PathOf("TREE/locked").c_str(), 0555);
  ASSERT_EQ(symlink("plain.txt", dir.PathOf("TREE/linked.txt").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", dir.PathOf("TREE/dangling").c_str()), 0);
  ASSERT_EQ(symlink("sub", dir.PathOf("TREE/linkdir").c_str()), 0);

  // Mask 16: normal files and directories, never hidden or system entries.
  EXPECT_EQ(AsMap(Listing("*.*", 16)), (std::map<std::string, int>{{".", 16},
                                                                   {"..", 16},
                                                                   {"plain.txt", 32},
                                                                   {"readonly.txt", 33},
                                                                   {"locked", 17},
                                                                   {"linked.txt", 32},
                                                                   {"sub", 16}}));
  // With the hidden and system bits the rest shows: the pipe is system, a linked directory a
  // system directory, a dangling link nothing at all.
  EXPECT_EQ(AsMap(Listing("*.*", 16 | 4 | 2)), (std::map<std::string, int>{{".", 16},
                                                                           {"..", 16},
                                                                           {"plain.txt", 32},
                                                                           {"readonly.txt", 33},
                                                                           {".hidden", 34},
                                                                           {"pipe", 4},
                                                                           {"locked", 17},
                                                                           {"linked.txt", 32},
                                                                           {"linkdir", 20},
                                                                           {"sub", 16}}));
  // Mask 0: files only.
  EXPECT_EQ(AsMap(Listing("*.*", 0)),
            (std::map<std::string, int>{{"plain.txt", 32}, {"readonly.txt", 33}, {"linked.txt", 32}}));
}

TEST_F(SearchTest, TheArchiveBitComesFromUserDosAttribWhereItIsStored) {
  dir.Write("TREE/backed-up.txt", "b");
  dir.Write("TREE/marked.txt", "m");
  dir.Write("TREE/samba.txt", "s");
  dir.Write("TREE/unreadable.txt", "u");
  dir.MakeDirectory("TREE/archived");
  if (!SetDosAttrib("TREE/backed-up.txt", "0x0")) GTEST_SKIP() << "no user xattrs here (errno " << errno << ")";
  ASSERT_TRUE(SetDosAttrib("TREE/marked.txt", "0x20"));
  std::string samba("\0\0\4\0\4\0\0\0\1\0\0\0\0\0\0\0", 16);  // version 4, attribute 0
  samba += std::string(24, '\0');
  ASSERT_TRUE(SetDosAttrib("TREE/samba.txt", samba));
  ASSERT_TRUE(SetDosAttrib("TREE/unreadable.txt", "nonsense"));
  ASSERT_TRUE(SetDosAttrib("TREE/archived", "0x30"));
  std::map<std::string, int> listing = AsMap(Listing("*.*", 16));
  EXPECT_EQ(listing["backed-up.txt"], 0);
  EXPECT_EQ(listing["marked.txt"], 32);
  EXPECT_EQ(listing["samba.txt"], 0);
  EXPECT_EQ(listing["unreadable.txt"], 32);  // a value that holds nothing counts as none stored
  EXPECT_EQ(listing["archived"], 48);
  EXPECT_EQ(listing["sub"], 16);
}

TEST_F(SearchTest, ThePatternMatchesNamesWithoutRegardToCase) {
  dir.Write("TREE/Report.TXT", "1");
  dir.Write("TREE/notes.txt", "2");
  dir.Write("TREE/README", "3");
  EXPECT_EQ(AsMap(Listing("*.txt", 16)), (std::map<std::string, int>{{"Report.TXT", 32}, {"notes.txt", 32}}));
  EXPECT_EQ(AsMap(Listing("r*", 0)), (std::map<std::string, int>{{"Report.TXT", 32}, {"README", 32}}));
  EXPECT_EQ(AsMap(Listing("C:\\TREE\\readme.*", 0)), (std::map<std::string, int>{{"README", 32}}));
  EXPECT_EQ(AsMap(Listing("\\tree\\SUB\\*.*", 16)), (std::map<std::string, int>{{".", 16}, {"..", 16}}));
}

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(DosPatternTest, WildcardsMatchAsDosMatchesThem) {
  const std::vector<PatternCase> cases = {
      {"*.*", "anything", true},     {"*.*", ".", true},
      {"*", "a.b.c", true},          {"*.TXT", "file.txt", true},
      {"*.TXT", "file.txt2", false}, {"?.C", "a.c", true},
      {"?.C", "ab.c", false},        {"A*Z", "abcz", true},
      {"A*Z", "abcza", false},       {"NAME.*", "NAME", true},
      {"NAME.*", "name.x", true},    {"NAME.*", "NAMES", false},
      {"EXACT", "exact", true},      {"EXACT", "exact.", false},
  };
  for (const PatternCase& c : cases)
    EXPECT_EQ(DosPatternMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST_F(SearchTest, ASearchThatFindsNothingEndsWith18AndStaysEnded) {
  SearchRecord record;
  EXPECT_EQ(SearchFirst("*.none", 16, record), 18);
  EXPECT_EQ(SearchNext(record), 18);
  EXPECT_EQ(SearchFirst("\\NOWHERE\\*.*", 16, record), 18);
  EXPECT_EQ(SearchFirst("Q:\\*.*", 16, record), 18);
  ASSERT_EQ(SearchFirst("sub\\*.*", 16, record), 0);
  EXPECT_EQ(SearchNext(record), 0);
  EXPECT_EQ(SearchNext(record), 18);
  EXPECT_EQ(SearchNext(record), 18);
}

TEST_F(SearchTest, EachRecordKeepsItsOwnPlace) {
  dir.Write("TREE/sub/inner.txt", "i");
  SearchRecord outer, inner;
  ASSERT_EQ(SearchFirst("*.*", 16, outer), 0);
  ASSERT_EQ(SearchFirst("sub\\*.*", 16, inner), 0);
  ASSERT_EQ(SearchNext(inner), 0);
  ASSERT_EQ(SearchNext(inner), 0);
  EXPECT_EQ(inner.name, "inner.txt");
  ASSERT_EQ(SearchNext(outer), 0);
  EXPECT_EQ(outer.name, "..");
}

// What SearchEnteredDirectory gives for each entry of a search, walking the whole tree below:
// "path name attribute" lines in the order given.
void WalkEntered(SearchRecord& level, const std::string& path, std::vector<std::string>& seen) {
  for (int result = 0; result == 0; result = SearchNext(level)) {
    seen.push_back(path + level.name + " " + std::to_string(level.attribute));
    if (level.attribute != 16 || level.name == "." || level.name == "..") continue;
    SearchRecord inner;
    if (SearchEnteredDirectory(level, "*.*", 16, inner) == 0) WalkEntered(inner, path + level.name + "/", seen);
  }
}

// The same by paths: each directory searched by its DOS path.
void WalkByPath(const std::string& dosPath, const std::string& path, std::vector<std::string>& seen) {
  SearchRecord level;
  for (int result = SearchFirst(dosPath + "*.*", 16, level); result == 0; result = SearchNext(level)) {
    seen.push_back(path + level.name + " " + std::to_string(level.attribute));
    if (level.attribute != 16 || level.name == "." || level.name == "..") continue;
    WalkByPath(dosPath + level.name + "\\", path + level.name + "/", seen);
  }
}

TEST_F(SearchTest, ASubdirectoryIsSearchedFromTheSearchThatFoundIt) {
  // Wide and deep enough for listings to be made ahead of the walk.
  for (int d = 0; d < 30; ++d) {
    const std::string name = "TREE/sub/D" + std::to_string(d);
    dir.MakeDirectory(name);
    for (int f = 0; f < 40; ++f) dir.Write(name + "/f" + std::to_string(f), "");
    dir.MakeDirectory(name + "/inner");
    dir.Write(name + "/inner/x", "");
  }
  chmod(dir.PathOf("TREE/sub/D7").c_str(), 0555);
  std::vector<std::string> entered, byPath;
  SearchRecord top;
  ASSERT_EQ(SearchFirst("C:\\TREE\\*.*", 16, top), 0);
  WalkEntered(top, "", entered);
  WalkByPath("C:\\TREE\\", "", byPath);
  // TREE: ., .., sub; sub: ., .. and 30 D; each D but the read-only D7 (17, not entered): its
  // ., .., 40 files, inner and inner's ., .., x.
  EXPECT_EQ(entered.size(), 3u + 2 + 30 + 29 * (2 + 40 + 1 + 3));
  EXPECT_EQ(entered, byPath);
  chmod(dir.PathOf("TREE/sub/D7").c_str(), 0755);
}

// The descriptors this process has open.
int OpenDescriptors() {
  int count = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(fds))
      if (entry->d_name[0] != '.') ++count;
    closedir(fds);
  }
  return count - 1;  // the listing's own
}

// The deepest count of open descriptors seen at any entry of a walk below `level`.
void WalkCountingDescriptors(SearchRecord& level, int& most) {
  for (int result = 0; result == 0; result = SearchNext(level)) {
    most = std::max(most, OpenDescriptors());
    if (level.attribute != 16 || level.name == "." || level.name == "..") continue;
    SearchRecord inner;
    if (SearchEnteredDirectory(level, "*.*", 16, inner) == 0) WalkCountingDescriptors(inner, most);
  }
}

TEST_F(SearchTest, AWideWalkHoldsABoundedNumberOfDirectoriesOpen) {
  // Every subdirectory a listing finds is asked for ahead of the walk; only so many may be
  // open at a time, or a wide tree would run the walk out of descriptors.
  for (int d = 0; d < 300; ++d) dir.MakeDirectory("TREE/wide/D" + std::to_string(d) + "/inner");
  const int before = OpenDescriptors();
  int most = before;
  {
    SearchRecord top;
    ASSERT_EQ(SearchFirst("C:\\TREE\\*.*", 16, top), 0);
    WalkCountingDescriptors(top, most);
  }
  // 64 listings ahead, the walk's own levels and the listings being made: well under 300.
  EXPECT_LE(most - before, 64 + 8 + 8) << "directories held open during the walk";
}

// Searches the current directory until the entry of that name is the current one.
bool SearchUntil(const std::string& name, SearchRecord& record) {
  for (int result = SearchFirst("*.*", 16, record); result == 0; result = SearchNext(record))
    if (record.name == name) return true;
  return false;
}

TEST_F(SearchTest, ANameThatADosPathCannotCarryIsStillSearched) {
  dir.MakeDirectory("TREE/back\\slash");
  dir.Write("TREE/back\\slash/inside.txt", "i");
  SearchRecord outer, inner;
  ASSERT_TRUE(SearchUntil("back\\slash", outer));
  ASSERT_EQ(SearchEnteredDirectory(outer, "*.*", 16, inner), 0);
  std::vector<std::string> names;
  for (int result = 0; result == 0; result = SearchNext(inner)) names.push_back(inner.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "inside.txt"}));
}

TEST_F(SearchTest, ADirectoryThatALinkReplacedAfterTheSearchIsNotEntered) {
  dir.MakeDirectory("TREE/sub/real");
  dir.Write("TREE/sub/real/file", "f");
  SearchRecord outer, inner;
  ASSERT_TRUE(SearchUntil("sub", outer));
  ASSERT_EQ(rename(dir.PathOf("TREE/sub").c_str(), dir.PathOf("TREE/moved").c_str()), 0);
  ASSERT_EQ(symlink("moved/real", dir.PathOf("TREE/sub").c_str()), 0);
  EXPECT_EQ(SearchEnteredDirectory(outer, "*.*", 16, inner), 18);

  SearchRecord dots;
  ASSERT_EQ(SearchFirst("moved\\*.*", 16, dots), 0);
  ASSERT_EQ(dots.name, ".");
  EXPECT_EQ(SearchEnteredDirectory(dots, "*.*", 16, inner), 18) << "\".\" is not a subdirectory";
}

TEST(ListDirectoryTest, ADirectoryOnAnotherFilesystemIsASystemDirectory) {
  struct stat root {
  }, proc{};
  if (stat("/", &root) != 0 || stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev)
    GTEST_SKIP() << "/proc is not a mount point here";
  std::vector<host::ListedEntry> entries;
  auto everything = [](std::string_view) { return true; };
  ASSERT_TRUE(host::ListDirectory("/", false, everything, 16 | 4 | 2, entries));
  int procAttribute = -1;
  for (const host::ListedEntry& entry : entries)
    if (entry.name == "proc") procAttribute = entry.attribute;
  EXPECT_EQ(procAttribute & (16 | 4), 16 | 4);
  ASSERT_TRUE(host::ListDirectory("/", false, everything, 16, entries));
  for (const host::ListedEntry& entry : entries) EXPECT_NE(entry.name, "proc");
}

}  // namespace
