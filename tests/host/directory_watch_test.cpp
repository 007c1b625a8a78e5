// The directory watch behind the main screen's live reload: a file created, written, renamed
// into place or removed is a change; the temporary file and the lock file of a save in
// progress are not, and a watch of nothing never reports anything. A watch says whether it
// sees every change: only on a local file system.
#include "host/directory_watch.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "hostfs/local_filesystem.h"
#include "tests/support/temp_dir.h"

namespace {

// Waits a short while for the watch to become readable, then takes its events.
bool ChangeSeen(DirectoryWatch& watch) {
  pollfd ready{watch.Descriptor(), POLLIN, 0};
  if (poll(&ready, 1, 2000) > 0) watch.TakeEvents();
  return watch.TakeChange();
}

class DirectoryWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    watch.Watch(dir.Path());
    ASSERT_GE(watch.Descriptor(), 0) << "inotify is not to be had here";
  }

  TempDir dir;
  DirectoryWatch watch;
};

TEST_F(DirectoryWatchTest, ReportsEachWayAFileIsChangedOnce) {
  dir.Write("ARRAY.VLD", "new\r\n");
  EXPECT_TRUE(ChangeSeen(watch)) << "created and written";
  EXPECT_FALSE(watch.TakeChange()) << "once per change";

  dir.Write("other", "replacement\r\n");
  ChangeSeen(watch);  // the file written aside, as another program does before its rename
  ASSERT_EQ(std::rename(dir.PathOf("other").c_str(), dir.PathOf("ARRAY.VLD").c_str()), 0);
  EXPECT_TRUE(ChangeSeen(watch)) << "renamed into place";

  ASSERT_EQ(unlink(dir.PathOf("ARRAY.VLD").c_str()), 0);
  EXPECT_TRUE(ChangeSeen(watch)) << "removed";
}

TEST_F(DirectoryWatchTest, TheTemporaryFileOfASaveIsNoChangeUntilItIsRenamed) {
  dir.Write(".vldtmp.123.AbCdEf", "being written\r\n");
  EXPECT_FALSE(ChangeSeen(watch));
  ASSERT_EQ(std::rename(dir.PathOf(".vldtmp.123.AbCdEf").c_str(), dir.PathOf("ARRAY.VLD").c_str()), 0);
  EXPECT_TRUE(ChangeSeen(watch));
}

TEST_F(DirectoryWatchTest, TheLockFileOfASaveIsNoChange) {
  dir.Write(".vldlock.0123abcd", "veldorin save lock\n");
  ASSERT_EQ(link(dir.PathOf(".vldlock.0123abcd").c_str(), dir.PathOf(".vldlock").c_str()), 0);
  ASSERT_EQ(unlink(dir.PathOf(".vldlock.0123abcd").c_str()), 0);
  ASSERT_EQ(unlink(dir.PathOf(".vldlock").c_str()), 0);
  EXPECT_FALSE(ChangeSeen(watch));
}

// A file system of this machine's own reports every change; /proc stands for one that is not on
// the list of local ones (a network or FUSE file system is not either): its changes are to be
// looked for.
TEST(DirectoryWatchKindTest, OnlyALocalFileSystemIsWatchedWhole) {
  TempDir dir;
  DirectoryWatch watch;
  EXPECT_EQ(watch.Watch(dir.Path()), host::IsLocalFilesystem(dir.Path()));
  EXPECT_FALSE(host::IsLocalFilesystem("/proc"));
  EXPECT_FALSE(watch.Watch("/proc")) << "a watch there may be set, but it does not see every change";
  EXPECT_FALSE(host::IsLocalFilesystem(dir.PathOf("missing")));
  EXPECT_FALSE(watch.Watch(""));
}

TEST_F(DirectoryWatchTest, WatchingNothingReportsNothing) {
  watch.Watch("");
  EXPECT_EQ(watch.Descriptor(), -1);
  dir.Write("ARRAY.VLD", "new\r\n");
  watch.TakeEvents();
  EXPECT_FALSE(watch.TakeChange());
}

}  // namespace
