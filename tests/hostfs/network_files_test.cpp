// Whole-file reads through a network file system's client, which keeps a file's size and times
// a while (sshfs and the kernel about a second) and stops a read at the size it keeps: a file
// another host has just made longer, or replaced by one of the same size, is still read whole
// and as it now is. Two sshfs mounts of one directory stand for two hosts; skipped where they
// cannot be made.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "hostfs/files.h"
#include "tests/e2e/two_mounts.h"

namespace {

TEST(NetworkFilesTest, AFileAnotherHostHasJustReplacedIsReadWholeAndAsItNowIs) {
  e2e::TwoMounts mounts;
  if (!mounts.Ready()) GTEST_SKIP() << "two sshfs mounts of one directory cannot be made here: " << mounts.WhyNot();
  const std::string here = (mounts.Second() / "ARRAY.VLD").string();
  int cutShort = 0, stale = 0;
  for (int round = 0; round < 20; ++round) {
    const std::string before(100 + round, 'o');
    const std::string longer(300 + round, 'L');
    const std::string sameSize(100 + round, 's');
    mounts.Write("ARRAY.VLD", before);
    std::string bytes, stamp;
    ASSERT_EQ(host::ReadWholeFile(here, bytes, &stamp), 0);
    ASSERT_EQ(bytes, before);
    struct stat st {};
    ASSERT_EQ(stat(here.c_str(), &st), 0);  // this host's client keeps the size it saw
    // Another host's save: a longer file renamed into place.
    mounts.Write("new", longer);
    ASSERT_EQ(std::rename((mounts.Served() / "new").c_str(), (mounts.Served() / "ARRAY.VLD").c_str()), 0);
    ASSERT_EQ(host::ReadWholeFile(here, bytes), 0);
    cutShort += bytes == longer ? 0 : 1;
    // And one of the same size.
    mounts.Write("new", sameSize.substr(0, longer.size()) + std::string(longer.size() - sameSize.size(), 's'));
    ASSERT_EQ(std::rename((mounts.Served() / "new").c_str(), (mounts.Served() / "ARRAY.VLD").c_str()), 0);
    const std::string newStamp = host::FileStamp(here);
    stale += newStamp == host::StampOfBytes(longer) ? 1 : 0;
  }
  EXPECT_EQ(cutShort, 0) << "reads stopped at the size the client kept";
  EXPECT_EQ(stale, 0) << "a same-size replacement kept the old stamp";
}

}  // namespace
