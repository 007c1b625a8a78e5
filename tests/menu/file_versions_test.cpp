// The list of earlier versions and the restore of one, in the menu's directory: one line a
// version, newest first, each with what changed to the next newer version of its file or to the
// file as it is; a restore puts the bytes back whole, keeps the file it replaced, and names the
// changes it undid.
#include "menu/file_versions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundations/dos.h"
#include "hostfs/kept_versions.h"
#include "tests/menu/menu_test.h"

namespace {

// The letter is the menu slot an entry sits in. Alpha has B and Tea has C here, and both keep
// those letters until the sort moves them up to A and B.
const Entry kZeta{'A', "Zeta", "C", "\\Z", "Z"};
const Entry kAlpha{'B', "Alpha", "C", "\\A", "A"};
const Entry kTea{'C', "Tea", "C", "\\T", "TEA"};

// Three saves of ARRAY.VLD and one of VELDORIN.VLD, by two users, as kept versions.
class FileVersionsTest : public MenuTest {
 protected:
  // Each kept version holds a file as it was before a change, so the last change of each file
  // shows only against the file written here at the end. The ids rise in time, and the
  // VELDORIN.VLD version falls between the first two of ARRAY.VLD, which makes the list pair
  // versions by file and not by neighbour.
  FileVersionsTest() {
    Keep("ARRAY.VLD", kFirst, "20270102T100000000Z-desk-7", "anne");
    Keep("VELDORIN.VLD", "E\r\n113\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n", "20270102T100500000Z-office-9", "root");
    Keep("ARRAY.VLD", kSecond, "20270102T110000000Z-desk-7", "anne");
    Keep("ARRAY.VLD", kThird, "20270102T120000000Z-desk-8", "bob");
    directory.Write("ARRAY.VLD", kNow);
    directory.Write("VELDORIN.VLD", "E\r\n113\r\n27\r\nOFFICE\r\n\r\n0,\r\n");
  }
  // Runs also when an ASSERT ended the test early, so the setting is 0 afterwards either way.
  ~FileVersionsTest() override { KeepReplacedVersions(0); }

  // A void function because ASSERT_EQ returns from where it stands and does not compile in a
  // constructor. A failure here leaves only this call, but googletest then skips the test's body.
  void Keep(const std::string& file, const std::string& bytes, const std::string& id, const std::string& user) {
    ASSERT_EQ(host::KeepVersion(directory.Path(), file, bytes, id, user, 10), 0);
  }

  // Before an add of Tea, before a delete of Zeta, before a sort; and now.
  const std::string kFirst = ArrayFile({kZeta, kAlpha}) + "# by hand\n";
  // Against kFirst only slot C differs, so the 10:00 version reads as Tea added.
  const std::string kSecond = ArrayFile({kZeta, kAlpha, kTea}) + "# by hand\n";
  // Zeta's slot A is blank and the others have not moved, so the sort that follows changes letters
  // only.
  const std::string kThird = ArrayFile({kAlpha, kTea}) + "# by hand\n";
  const std::string kNow =
      ArrayFile({{'A', "Alpha", "C", "\\A", "A"}, {'B', "Tea", "C", "\\T", "TEA"}}) + "# by hand\n";
};

TEST_F(FileVersionsTest, EachVersionIsOneLineNewestFirstWithWhatChangedAndWho) {
  // The 10:00 version of ARRAY.VLD is compared with the one of 11:00, past the VELDORIN.VLD
  // version of 10:05; the 12:00 version has no newer one and is compared with the file on disk.
  EXPECT_EQ(VersionsText(),
            "20270102T120000000Z-desk-8 ARRAY.VLD by bob: the entries sorted\n"
            "20270102T110000000Z-desk-7 ARRAY.VLD by anne: A 'Zeta' deleted\n"
            "20270102T100500000Z-office-9 VELDORIN.VLD by root: title 1 'MAIN MENU' -> 'OFFICE'\n"
            "20270102T100000000Z-desk-7 ARRAY.VLD by anne: C 'Tea' added\n");
}

TEST_F(FileVersionsTest, ARestorePutsTheBytesBackKeepsWhatItReplacedAndSaysWhatItUndid) {
  // Going back to 11:00 undoes the delete made just after that version and the later sort. Tea was
  // added before it, so that change stays and is not listed.
  const RestoreOutcome outcome = RestoreVersion("veldorin", "20270102T110000000Z-desk-7", 10);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.error;
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(directory.Read("ARRAY.VLD"), kSecond) << "whole, the note past the entries too";
  // The id is made during the restore, so it is read back to build the expected text.
  const std::string kept = LastKeptVersion();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(outcome.out,
            "ARRAY.VLD is put back as version 20270102T110000000Z-desk-7 holds it; the file it "
            "replaced is kept as version " +
                kept +
                ". The changes undone, newest first:\n"
                "20270102T120000000Z-desk-8 ARRAY.VLD by bob: the entries sorted\n"
                "20270102T110000000Z-desk-7 ARRAY.VLD by anne: A 'Zeta' deleted\n");
  // The four of the fixture and the file just replaced, which comes first as the newest.
  const std::vector<host::KeptVersion> versions = host::ListKeptVersions(directory.Path());
  ASSERT_EQ(versions.size(), 5u);
  EXPECT_EQ(versions[0].id, kept);
  std::string bytes;
  ASSERT_EQ(host::ReadKeptVersion(directory.Path(), versions[0], bytes), 0);
  EXPECT_EQ(bytes, kNow);
  // The restore is a change like any other: it can be undone in turn.
  EXPECT_TRUE(VersionsText().starts_with(kept + " ARRAY.VLD by ")) << VersionsText();
  // The version kept by the first restore holds kNow, so restoring it brings back the delete and
  // the sort together.
  const RestoreOutcome back = RestoreVersion("veldorin", kept, 10);
  EXPECT_EQ(back.exitCode, 0) << back.error;
  EXPECT_EQ(directory.Read("ARRAY.VLD"), kNow);
}

TEST_F(FileVersionsTest, WithVersionsOffARestoreStillKeepsWhatItReplacedAndRemovesNone) {
  // Even with 0 as the last argument the count goes from 4 to 5: the replaced file is added and no
  // older version is dropped.
  const RestoreOutcome outcome = RestoreVersion("veldorin", "20270102T100000000Z-desk-7", 0);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.error;
  EXPECT_EQ(directory.Read("ARRAY.VLD"), kFirst);
  EXPECT_EQ(host::ListKeptVersions(directory.Path()).size(), 5u);
}

TEST_F(FileVersionsTest, ARestoreOfTheConfigurationAndOfNothingToUndo) {
  const RestoreOutcome config = RestoreVersion("veldorin", "20270102T100500000Z-office-9", 3);
  EXPECT_EQ(config.exitCode, 0) << config.error;
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), "E\r\n113\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n");
  EXPECT_NE(config.out.find("VELDORIN.VLD by root: title 1 'MAIN MENU' -> 'OFFICE'\n"), std::string::npos)
      << config.out;
  // Counted after the first restore, so the comparison below shows the effect of the second alone.
  const size_t kept = host::ListKeptVersions(directory.Path()).size();
  // The file already holds this version's bytes, which counts as success and not as an error.
  const RestoreOutcome again = RestoreVersion("veldorin", "20270102T100500000Z-office-9", 3);
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, "VELDORIN.VLD already is version 20270102T100500000Z-office-9: nothing to undo\n");
  EXPECT_EQ(host::ListKeptVersions(directory.Path()).size(), kept) << "nothing written, nothing kept";
}

TEST_F(FileVersionsTest, AnIdThatIsNoVersionChangesNothing) {
  // A well-formed id with no version, a real id without its last part, so that a beginning is not
  // taken for a match, a file name, and an empty id.
  for (const char* id : {"20270102T130000000Z-desk-7", "20270102T110000000Z-desk", "ARRAY.VLD", ""}) {
    const RestoreOutcome outcome = RestoreVersion("veldorin", id, 10);
    EXPECT_EQ(outcome.exitCode, 1) << id;
    EXPECT_EQ(outcome.error, "veldorin: no version '" + std::string(id) + "' in " + directory.Path() + "\n");
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_EQ(directory.Read("ARRAY.VLD"), kNow);
  EXPECT_EQ(host::ListKeptVersions(directory.Path()).size(), 4u);
}

TEST_F(FileVersionsTest, ARestoreOfAFileThatIsGoneMakesItAgain) {
  std::remove(directory.PathOf("ARRAY.VLD").c_str());
  // With no file to compare with, the newest version's line reports the missing file in place of a
  // change.
  EXPECT_TRUE(VersionsText().starts_with("20270102T120000000Z-desk-8 ARRAY.VLD by bob: the file is no longer there\n"));
  const RestoreOutcome outcome = RestoreVersion("veldorin", "20270102T120000000Z-desk-8", 10);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.error;
  EXPECT_EQ(directory.Read("ARRAY.VLD"), kThird);
  // Still 4 and not 5, since there was no file to keep before the write.
  EXPECT_EQ(host::ListKeptVersions(directory.Path()).size(), 4u) << "nothing was replaced";
}

}  // namespace
