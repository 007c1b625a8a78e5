// What a host path is, what this process may do with it and who may change it: the answers
// the command processor and the check of a menu's files build on.
#include "hostfs/host_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(HostPathsTest, TheKindOfWhatStandsThereFollowsLinks) {
  TempDir dir;
  dir.Write("file.sh", "echo\n");
  dir.MakeDirectory("sub");
  // A fifo exists but is neither file nor directory, so it stands for Other.
  ASSERT_EQ(mkfifo(dir.PathOf("fifo").c_str(), 0600), 0);
  fs::create_symlink(dir.PathOf("sub"), dir.PathOf("link-to-sub"));
  fs::create_symlink(dir.PathOf("file.sh"), dir.PathOf("link-to-file"));
  // The target is never made. Following the link finds nothing, so the kind is Missing even though
  // the link itself exists.
  fs::create_symlink(dir.PathOf("gone"), dir.PathOf("dangling"));
  const struct {
    const char* name;
    host::PathKind kind;
  } cases[] = {
      {"file.sh", host::PathKind::RegularFile},
      {"sub", host::PathKind::Directory},
      {"fifo", host::PathKind::Other},
      {"link-to-sub", host::PathKind::Directory},
      {"link-to-file", host::PathKind::RegularFile},
      {"dangling", host::PathKind::Missing},
      {"missing", host::PathKind::Missing},
  };
  // IsDirectory has to agree with KindOfPath on every row, so a link to a directory counts as one
  // and a dangling link does not.
  for (const auto& c : cases) {
    EXPECT_EQ(host::KindOfPath(dir.PathOf(c.name)), c.kind) << c.name;
    EXPECT_EQ(host::IsDirectory(dir.PathOf(c.name)), c.kind == host::PathKind::Directory) << c.name;
  }
}

TEST(HostPathsTest, WhatTheProcessMayDoFollowsTheModeBits) {
  TempDir dir;
  dir.Write("run", "x");
  dir.Write("plain", "x");
  // Replacing the permissions sets exactly these bits, whatever the umask left when the file was
  // written.
  fs::permissions(dir.PathOf("run"), fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(dir.PathOf("plain"), fs::perms::owner_read, fs::perm_options::replace);
  EXPECT_TRUE(host::MayExecute(dir.PathOf("run")));
  // This holds for root as well, since Linux lets root execute a regular file only if at least one
  // execute bit is set. It therefore needs no check of the user, unlike the write test below.
  EXPECT_FALSE(host::MayExecute(dir.PathOf("plain")));
  EXPECT_TRUE(host::MayRead(dir.PathOf("plain")));
  EXPECT_FALSE(host::MayRead(dir.PathOf("missing")));
  if (geteuid() != 0) {
    EXPECT_FALSE(host::MayWrite(dir.PathOf("plain")));  // root may write anything
  }
  EXPECT_TRUE(host::MayWrite(dir.PathOf("run")));
}

TEST(HostPathsTest, OwnershipTellsTheOwnerAndWhetherGroupOrOthersMayWrite) {
  TempDir dir;
  dir.Write("mine", "x");
  dir.Write("shared", "x");
  dir.Write("public", "x");
  fs::permissions(dir.PathOf("mine"), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  // The mode is 0420, with no write bit for the owner or others, so the group's bit alone must
  // raise the flag. The next file does the same with 0402 for others.
  fs::permissions(dir.PathOf("shared"), fs::perms::owner_read | fs::perms::group_write, fs::perm_options::replace);
  fs::permissions(dir.PathOf("public"), fs::perms::owner_read | fs::perms::others_write, fs::perm_options::replace);
  const host::PathOwnership mine = host::OwnershipOf(dir.PathOf("mine"));
  EXPECT_TRUE(mine.exists);
  EXPECT_EQ(mine.owner, static_cast<unsigned>(geteuid()));
  EXPECT_FALSE(mine.writableByGroupOrOthers);
  EXPECT_TRUE(host::OwnershipOf(dir.PathOf("shared")).writableByGroupOrOthers);
  EXPECT_TRUE(host::OwnershipOf(dir.PathOf("public")).writableByGroupOrOthers);
  EXPECT_FALSE(host::OwnershipOf(dir.PathOf("missing")).exists);
}

TEST(HostPathsTest, TheWorkingDirectoryChangesOnlyToADirectoryThatCanBeEntered) {
  TempDir dir;
  dir.MakeDirectory("sub");
  // The working directory is shared by the whole process. It is put back at the end, before dir
  // goes out of scope, so that later tests do not start inside a temporary directory.
  const fs::path before = fs::current_path();
  ASSERT_EQ(host::ChangeWorkingDirectory(dir.PathOf("sub")), 0);
  EXPECT_EQ(host::WorkingDirectory(), dir.PathOf("sub"));
  // A failure comes back as the errno value, with 0 for success, and the process stays where the
  // last successful change put it.
  EXPECT_EQ(host::ChangeWorkingDirectory(dir.PathOf("missing")), ENOENT);
  EXPECT_EQ(host::WorkingDirectory(), dir.PathOf("sub"));
  fs::current_path(before);
}

}  // namespace
