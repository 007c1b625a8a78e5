// The earlier versions a save keeps: whole files with their user, listed newest first, the
// oldest removed past the number kept, in a folder that takes the menu directory's group and
// mode; a version that cannot be written is reported, not fatal.
#include "hostfs/kept_versions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/forked.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr gid_t kNogroup = 65534;

// Joins each version's id and file into one string in the listing's order, so a single comparison
// checks both the contents and the order. The user is left out and has to be checked separately.
std::vector<std::string> IdsAndFiles(const std::vector<host::KeptVersion>& versions) {
  std::vector<std::string> listed;
  for (const host::KeptVersion& version : versions) listed.push_back(version.id + " " + version.file);
  return listed;
}

TEST(KeptVersionsTest, VersionsAreKeptWholeAndListedNewestFirstWithTheirUser) {
  TempDir dir;
  ASSERT_EQ(host::KeepVersion(dir.Path(), "ARRAY.VLD", "first\r\n", "20270102T100000000Z-desk-7", "anne", 5), 0);
  // This id is 500 milliseconds later than the first. The listing must place it between the two
  // versions of ARRAY.VLD, so the order runs across files rather than file by file.
  ASSERT_EQ(host::KeepVersion(dir.Path(), "VELDORIN.VLD", "E\r\n", "20270102T100000500Z-desk-7", "anne", 5), 0);
  // The length of 10 counts "two", the NUL, "lines" and the 0x1A byte. Without it the string would
  // end after "two", and the test could not show that such bytes survive.
  ASSERT_EQ(host::KeepVersion(dir.Path(), "ARRAY.VLD", std::string("two\0lines\x1a", 10),
                              "20270102T110000000Z-other-42", "root", 5),
            0);
  const std::vector<host::KeptVersion> versions = host::ListKeptVersions(dir.Path());
  EXPECT_EQ(IdsAndFiles(versions), (std::vector<std::string>{"20270102T110000000Z-other-42 ARRAY.VLD",
                                                             "20270102T100000500Z-desk-7 VELDORIN.VLD",
                                                             "20270102T100000000Z-desk-7 ARRAY.VLD"}));
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_EQ(versions[0].user, "root");
  EXPECT_EQ(versions[2].user, "anne");
  std::string bytes;
  ASSERT_EQ(host::ReadKeptVersion(dir.Path(), versions[0], bytes), 0);
  EXPECT_EQ(bytes, std::string("two\0lines\x1a", 10));
  // No version was kept under this id, so reading it returns 2 instead of 0.
  EXPECT_EQ(host::ReadKeptVersion(dir.Path(), host::KeptVersion{"20270102T120000000Z-x-1", "ARRAY.VLD", ""}, bytes), 2);
}

TEST(KeptVersionsTest, OnlyTheNewestOfEachFileAreKept) {
  TempDir dir;
  // Five versions with a limit of 3 leave hours 12, 13 and 14; those of 10 and 11 are removed. The
  // two-digit hour plus seven zeros fills the nine digits of an id's time.
  for (int hour = 10; hour <= 14; ++hour) {
    const std::string id = "20270102T" + std::to_string(hour) + "0000000Z-desk-7";
    ASSERT_EQ(host::KeepVersion(dir.Path(), "ARRAY.VLD", "v" + std::to_string(hour), id, "anne", 3), 0);
  }
  // The limit is counted for each file on its own. This version is the oldest of all, yet it stays
  // because it is the only one of VELDORIN.VLD.
  ASSERT_EQ(host::KeepVersion(dir.Path(), "VELDORIN.VLD", "E", "20270102T090000000Z-desk-7", "anne", 3), 0);
  EXPECT_EQ(
      IdsAndFiles(host::ListKeptVersions(dir.Path())),
      (std::vector<std::string>{"20270102T140000000Z-desk-7 ARRAY.VLD", "20270102T130000000Z-desk-7 ARRAY.VLD",
                                "20270102T120000000Z-desk-7 ARRAY.VLD", "20270102T090000000Z-desk-7 VELDORIN.VLD"}));
  // The file holding the user's name must go together with its version, or it would be left behind
  // in the folder.
  EXPECT_FALSE(dir.Exists(".veldorin-versions/20270102T100000000Z-desk-7.ARRAY.VLD.user"));
  // Nothing to keep: no folder is made.
  TempDir other;
  // A limit of 0 is a success that writes nothing, not an error.
  EXPECT_EQ(host::KeepVersion(other.Path(), "ARRAY.VLD", "x", host::NewVersionId(), "anne", 0), 0);
  EXPECT_FALSE(other.Exists(".veldorin-versions"));
}

TEST(KeptVersionsTest, TheFolderTakesTheDirectorysGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the directory another group needs root";
  TempDir dir;
  // A user id of -1 tells chown to leave the owner as it is and change only the group.
  ASSERT_EQ(chown(dir.Path().c_str(), static_cast<uid_t>(-1), kNogroup), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 02770), 0);
  ASSERT_EQ(host::KeepVersion(dir.Path(), "ARRAY.VLD", "x", host::NewVersionId(), "anne", 2), 0);
  struct stat folder {};
  ASSERT_EQ(stat(dir.PathOf(".veldorin-versions").c_str(), &folder), 0);
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  EXPECT_EQ(folder.st_gid, kNogroup);
  // The mask is 07777 rather than 0777 so that the set-group-ID bit in 02770 is compared as well.
  EXPECT_EQ(folder.st_mode & 07777, 02770u);
}

// A version holds what the file held: whoever may not read the file may not read its versions.
TEST(KeptVersionsTest, AVersionTakesTheModeOfItsFile) {
  TempDir dir;
  for (const mode_t mode : {0600u, 0640u, 0644u}) {
    dir.Write("ARRAY.VLD", "now");
    // The mode is set explicitly because the umask may have narrowed the one the file was created
    // with.
    ASSERT_EQ(chmod(dir.PathOf("ARRAY.VLD").c_str(), mode), 0);
    // The last digit keeps the three ids apart. In decimal the modes are 384, 416 and 420, so the
    // digits are 4, 6 and 0.
    const std::string id = "20270102T10000000" + std::to_string(mode % 10) + "Z-desk-7";
    ASSERT_EQ(host::KeepVersion(dir.Path(), "ARRAY.VLD", "before", id, "anne", 5), 0);
    // The empty suffix is the version itself and ".user" the file naming its user; both must have
    // the mode of the original.
    for (const char* suffix : {"", ".user"}) {
      struct stat version {};
      ASSERT_EQ(stat(dir.PathOf(".veldorin-versions/" + id + ".ARRAY.VLD" + suffix).c_str(), &version), 0);
      EXPECT_EQ(version.st_mode & 0777, mode) << std::oct << mode << suffix;
    }
  }
}

TEST(KeptVersionsTest, AVersionThatCannotBeWrittenIsAnErrorAndTheListingPassesOverStrangers) {
  TempDir dir;
  dir.Write(".veldorin-versions", "a file in the folder's place");
  // The folder cannot be made where a file already has its name, so keeping returns 5. Listing the
  // same directory simply gives nothing.
  EXPECT_EQ(host::KeepVersion(dir.Path(), "ARRAY.VLD", "x", host::NewVersionId(), "anne", 2), 5);
  EXPECT_TRUE(host::ListKeptVersions(dir.Path()).empty());

  TempDir other;
  // Each of these three names misses something: the first has no id, the second has an id but no
  // file name, and the third starts with a date that is not in the form of an id.
  other.Write(".veldorin-versions/notes.txt", "mine");
  other.Write(".veldorin-versions/20270102T100000000Z-desk-7", "no file name");
  other.Write(".veldorin-versions/2027-01-02.ARRAY.VLD", "not an id");
  // This version has no ".user" file beside it and must be listed all the same.
  other.Write(".veldorin-versions/20270102T100000000Z-desk-7.ARRAY.VLD", "kept");
  EXPECT_EQ(IdsAndFiles(host::ListKeptVersions(other.Path())),
            (std::vector<std::string>{"20270102T100000000Z-desk-7 ARRAY.VLD"}));
}

// Two saves in one millisecond keep two versions, in the order they were kept.
TEST(KeptVersionsTest, EachNewIdIsLaterThanTheOneBefore) {
  std::string previous = host::NewVersionId();
  for (int i = 0; i < 50; ++i) {
    const std::string id = host::NewVersionId();
    // The ids are compared as text. Host and process are the same throughout, so the time in front
    // has to grow with each call, even when several calls fall within one millisecond.
    EXPECT_GT(id, previous);
    previous = id;
  }
}

TEST(KeptVersionsTest, WhetherVersionsCanBeKeptIsSaidWithTheReason) {
  TempDir dir;
  // An empty answer means that versions can be kept; otherwise the text is the reason.
  EXPECT_EQ(host::WhyVersionsCannotBeKept(dir.Path()), "") << "no folder yet, and the directory can be written";
  dir.MakeDirectory(".veldorin-versions");
  EXPECT_EQ(host::WhyVersionsCannotBeKept(dir.Path()), "");
  TempDir other;
  other.Write(".veldorin-versions", "a file");
  EXPECT_EQ(host::WhyVersionsCannotBeKept(other.Path()), "the folder .veldorin-versions is not a directory");
  // Open to everyone for reading and entering, to nobody for writing; checked as a user who is
  // not root, whom the modes stop.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir.PathOf(".veldorin-versions").c_str(), 0555), 0);
  // This directory has no versions folder and cannot be written, so the reason must differ from
  // that of a folder which exists but is closed.
  TempDir closed;
  ASSERT_EQ(chmod(closed.Path().c_str(), 0555), 0);
  const std::string folder = dir.Path(), directory = closed.Path();
  const int result = RunForked(
      [&] {
        const bool folderRefused =
            host::WhyVersionsCannotBeKept(folder) == "the folder .veldorin-versions cannot be written";
        const bool directoryRefused =
            host::WhyVersionsCannotBeKept(directory) ==
            "the folder .veldorin-versions is not there and the directory cannot be written to make it";
        // Each check adds its own number, so the single result tells which one failed, and 3 means
        // both did.
        return (folderRefused ? 0 : 1) + (directoryRefused ? 0 : 2);
      },
      true);
  EXPECT_EQ(result, 0) << "1: the folder's mode was not seen, 2: the directory's";
}

TEST(KeptVersionsTest, ANewIdIsTheTimeTheHostAndTheProcess) {
  const std::string id = host::NewVersionId();
  // The whole id must match: eight digits of date, T, nine digits of time down to the millisecond,
  // Z, the host and this process's own number, as in 20270102T100000500Z-desk-7.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9]{8}T[0-9]{9}Z-[A-Za-z0-9_-]+-" + std::to_string(getpid())))) << id;
}

}  // namespace
