// Drive letters over host directories: mapping, the current directory of each drive, the
// process's working directory following the current drive, "." and "..", names found
// without regard to case, and errors 15 and 3.
#include <cstdlib>
#include <string>

#include "foundations/dos.h"
#include "hostfs/drives.h"
#include "tests/support/drive_test.h"

namespace {

// The directories are spelled in mixed case so that a test can tell the host's spelling from the
// one it typed. Tests that map only D: find this tree under C:.
class DrivesTest : public DriveTest {
 protected:
  DrivesTest() {
    dir.MakeDirectory("WP/Letters");
    dir.MakeDirectory("Docs");
    dir.Write("FILE.TXT", "x");
  }
  TempDir other;  // drive D:
};

TEST_F(DrivesTest, TheCurrentDirectoryAtStartIsTheHostsUnderTheDriveOfTheLongestRoot) {
  other.MakeDirectory("data/deep");
  host::ResetDrives();
  ASSERT_TRUE(host::MapDrive('C', dir.Path()));
  ASSERT_TRUE(host::MapDrive('D', dir.PathOf("WP")));
  // The start directory lies below both roots. WP is the longer one, so the drive becomes D: and
  // only Letters is left as its path; C: stays at its root.
  ASSERT_TRUE(host::StartAtHostDirectory(dir.PathOf("WP/Letters")));
  EXPECT_EQ(CurrentDirectory(0, 255), "D:\\Letters");
  // Drives are numbered from A as 1, so 3 is C and 4 is D, while 0 asks for the current drive.
  EXPECT_EQ(CurrentDirectory(3, 255), "C:\\");
  EXPECT_EQ(HostWorkingDirectory(), dir.PathOf("WP/Letters"));

  // This directory is above D:'s root, so only C: can hold it and the current drive changes back.
  ASSERT_TRUE(host::StartAtHostDirectory(dir.Path()));
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\");
}

TEST_F(DrivesTest, EachDriveKeepsItsOwnCurrentDirectoryAndTheProcessFollowsTheCurrentOne) {
  other.MakeDirectory("DATA");
  ASSERT_TRUE(host::MapDrive('D', other.Path()));
  ChangeDirectory("\\WP");
  // A path with a drive letter changes that drive's directory and also makes the drive current,
  // which is why drive 0 answers D: below.
  ChangeDirectory("D:\\DATA");
  EXPECT_EQ(CurrentDirectory(0, 255), "D:\\DATA");
  EXPECT_EQ(CurrentDirectory(3, 255), "C:\\WP");
  EXPECT_EQ(CurrentDirectory(4, 255), "D:\\DATA");
  EXPECT_EQ(HostWorkingDirectory(), other.PathOf("DATA"));

  // A drive letter alone selects the drive and returns to the directory it was left in, not to its
  // root.
  ChangeDirectory("C:");
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\WP");
  EXPECT_EQ(HostWorkingDirectory(), dir.PathOf("WP"));
  ChangeDirectory("d:");
  EXPECT_EQ(CurrentDirectory(0, 255), "D:\\DATA");
  EXPECT_EQ(host::CurrentHostDirectory(), other.PathOf("DATA"));
}

TEST_F(DrivesTest, DotAndDotDotAreResolvedByTextAndNeverClimbAboveTheRoot) {
  ChangeDirectory("WP\\Letters");
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\WP\\Letters");
  // Two of the four steps lead from WP\Letters to the root, and the other two have no effect.
  ChangeDirectory("..\\..\\..\\..");
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\");
  EXPECT_EQ(HostWorkingDirectory(), dir.Path());
  ChangeDirectory(".\\WP\\.\\Letters\\..");
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\WP");
  EXPECT_EQ(FullPath("..\\..\\FILE.TXT"), "C:\\FILE.TXT");
  // NOPE does not exist, yet the path resolves because ".." strikes it out of the text before
  // anything is looked up on the host.
  EXPECT_EQ(FullPath("NOPE\\..\\Letters"), "C:\\WP\\Letters");
}

TEST_F(DrivesTest, NamesAreFoundExactlyThenIgnoringCaseThenFirstInNameOrder) {
  ChangeDirectory("\\DOCS");
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\Docs");  // the host's own spelling
  ChangeDirectory("\\");
  // Three names that differ only in case need a host filesystem that tells case apart. "Ab" then
  // has an exact match, while "aB" has none and takes AB, since capitals sort before small
  // letters.
  dir.MakeDirectory("AB");
  dir.MakeDirectory("Ab");
  dir.MakeDirectory("ab");
  ChangeDirectory("\\Ab");
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\Ab");
  ChangeDirectory("\\aB");
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\AB");
  // Parts that are found take the host's spelling, and the last one, which does not exist, stays
  // as typed.
  EXPECT_EQ(FullPath("\\wp\\LETTERS\\new.txt"), "C:\\WP\\Letters\\new.txt");
}

TEST_F(DrivesTest, SlashesAreTakenAsBackslashes) {
  ChangeDirectory("C:/wp/letters");
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\WP\\Letters");
}

TEST_F(DrivesTest, AnUnmappedDriveIsError15AndChangesNothing) {
  ChangeDirectory("\\WP");
  EXPECT_EQ(TryChangeDirectory("Q:"), 15);
  EXPECT_EQ(TryChangeDirectory("Q:\\"), 15);
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\WP");
  // Drive 17 is Q, and asking for the directory of an unmapped drive gives its root instead of an
  // error.
  EXPECT_EQ(CurrentDirectory(17, 255), "Q:\\");
  // TryChangeDirectory returns the error, whereas ChangeDirectory ends the program with it as the
  // exit code.
  RunOutcome outcome = Run([] { ChangeDirectory("Q:"); });
  ASSERT_TRUE(outcome.ended.has_value());
  EXPECT_EQ(outcome.ended->exitCode, 15);
}

TEST_F(DrivesTest, ADirectoryThatDoesNotExistIsError3AndChangesNothing) {
  other.MakeDirectory("DATA");
  ASSERT_TRUE(host::MapDrive('D', other.Path()));
  ChangeDirectory("\\WP");
  // The paths fail in different ways: a missing last or first part, a file where a directory is
  // needed, a missing directory on another drive, and an empty path. "D:\NOPE" must not leave D:
  // current either, so every round expects C:\WP.
  for (const char* path : {"\\NOPE", "NOPE\\DEEPER", "\\FILE.TXT", "D:\\NOPE", ""}) {
    EXPECT_EQ(TryChangeDirectory(path), 3) << path;
    EXPECT_EQ(CurrentDirectory(0, 255), "C:\\WP") << path;
    EXPECT_EQ(HostWorkingDirectory(), dir.PathOf("WP")) << path;
  }
  RunOutcome outcome = Run([] { ChangeDirectory("\\NOPE"); });
  ASSERT_TRUE(outcome.ended.has_value());
  EXPECT_EQ(outcome.ended->exitCode, 3);
  EXPECT_NE(outcome.ended->finalText.find("\\NOPE"), std::string::npos);
}

TEST_F(DrivesTest, FullPathGivesDriveColonBackslashPathAndName) {
  other.MakeDirectory("DATA");
  ASSERT_TRUE(host::MapDrive('D', other.Path()));
  // D: is given its directory first and C: is made current afterwards, so "D:x.txt" can show that
  // a path without a leading backslash starts from the named drive's own directory.
  ChangeDirectory("D:\\DATA");
  ChangeDirectory("C:\\WP");
  EXPECT_EQ(FullPath("new.txt"), "C:\\WP\\new.txt");
  EXPECT_EQ(FullPath("\\file.txt"), "C:\\FILE.TXT");
  EXPECT_EQ(FullPath("D:x.txt"), "D:\\DATA\\x.txt");
  EXPECT_EQ(FullPath(""), "C:\\WP");
  EXPECT_EQ(FullPath("."), "C:\\WP");
  EXPECT_EQ(FullPath("Q:\\A\\..\\B\\x.txt"), "Q:\\B\\x.txt");  // an unmapped drive: by text alone
}

TEST_F(DrivesTest, CurrentDirectoryIsCutToMax) {
  ChangeDirectory("\\WP\\Letters");
  // The limit counts the drive, colon and backslash too, so 4 leaves one letter of the path.
  EXPECT_EQ(CurrentDirectory(0, 4), "C:\\W");
  EXPECT_EQ(CurrentDirectory(0, 255), "C:\\WP\\Letters");
}

TEST_F(DrivesTest, DrivesAreMappedFromTheEnvironment) {
  other.MakeDirectory("srv");
  setenv("VELDORIN_DRIVE_C", dir.Path().c_str(), 1);
  setenv("VELDORIN_DRIVE_E", other.Path().c_str(), 1);
  // The drives take their starting directory from the process, so it has to be inside E:'s root
  // before they are started. That makes E: the current drive.
  ASSERT_EQ(chdir(other.PathOf("srv").c_str()), 0);
  host::StartDrivesFromEnvironment();
  // The environment belongs to the whole process, so the settings are taken out again before later
  // tests can see them.
  unsetenv("VELDORIN_DRIVE_C");
  unsetenv("VELDORIN_DRIVE_E");
  EXPECT_EQ(CurrentDirectory(0, 255), "E:\\srv");
  EXPECT_EQ(host::DriveRoot(3), dir.Path());
  EXPECT_FALSE(host::DriveMapped(4));
}

TEST_F(DrivesTest, WithoutASettingCIsTheHostRoot) {
  unsetenv("VELDORIN_DRIVE_C");
  ASSERT_EQ(chdir(dir.PathOf("WP").c_str()), 0);
  host::StartDrivesFromEnvironment();
  EXPECT_EQ(host::DriveRoot(3), "/");
  // The host path begins with a slash, which becomes the backslash after the colon: /tmp/x/WP
  // would read C:\tmp\x\WP.
  std::string expected = "C:" + dir.PathOf("WP");
  for (char& c : expected)
    if (c == '/') c = '\\';
  EXPECT_EQ(CurrentDirectory(0, 255), expected);
}

}  // namespace
