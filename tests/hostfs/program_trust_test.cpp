// What a locked menu may run: a program that only root can change, through every directory on
// its path and the path its link leads to, and through its interpreter; and the directories of
// a locked search path. Files of root's are made in a directory of the build tree that is root's
// alone; the system's temporary directory stands for a place anyone may write.
#include "hostfs/program_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hostfs/host_paths.h"
#include "tests/support/roots_alone_dir.h"
#include "tests/support/temp_dir.h"

namespace {

// The first bytes of an executable: what a program of the tests holds.
constexpr char kElf[] = "\177ELF";

using host::WhyDirectoryNotRootsAlone;
using host::WhyProgramNotRootsAlone;

class ProgramTrust : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    trusted = MakeRootsAloneDir(whyNot);
    if (trusted == nullptr) GTEST_SKIP() << whyNot;
    // /tmp itself: writable by all, sticky.
    ASSERT_TRUE(host::WhyDirectoryNotRootsAlone(std::filesystem::temp_directory_path().string()).find("writable") !=
                std::string::npos);
  }

  std::string T(const std::string& name) const { return trusted->PathOf(name); }

  std::unique_ptr<TempDir> trusted;
  TempDir open;  // under the system's temporary directory
};

TEST_F(ProgramTrust, AFileAndEveryDirectoryAboveItMustBeRootsAlone) {
  WriteProgram(*trusted, "tool", std::string(kElf) + " not really");
  WriteProgram(*trusted, "group-writable", kElf);
  chmod(T("group-writable").c_str(), 0775);
  WriteProgram(*trusted, "others-writable", kElf);
  chmod(T("others-writable").c_str(), 0757);
  WriteProgram(*trusted, "desks", kElf);
  ASSERT_EQ(chown(T("desks").c_str(), 4242, 4242), 0);
  WriteProgram(*trusted, "open/tool", kElf);
  chmod(T("open").c_str(), 0777);
  WriteProgram(*trusted, "sticky/tool", kElf);
  chmod(T("sticky").c_str(), 01777);
  trusted->MakeDirectory("shared");
  ASSERT_EQ(chown(T("shared").c_str(), 4242, 0), 0);
  chmod(T("shared").c_str(), 0755);
  WriteProgram(*trusted, "shared/tool", kElf);
  WriteProgram(open, "tool", kElf);
  trusted->MakeDirectory("dir");

  struct Case {
    std::string path;
    std::string why;  // "" when it counts; else words the reason holds
  };
  const std::vector<Case> cases = {
      {T("tool"), ""},
      {T("group-writable"), T("group-writable") + " is writable by group or others"},
      {T("others-writable"), "is writable by group or others"},
      {T("desks"), T("desks") + " is owned by "},
      {T("open/tool"), T("open") + " is writable by group or others"},
      {T("sticky/tool"), T("sticky") + " is writable by group or others"},
      {T("shared/tool"), T("shared") + " is owned by "},
      {open.PathOf("tool"), "/tmp is writable by group or others"},
      {T("dir"), "is not a regular file"},
      {T("missing"), "cannot be resolved"},
  };
  for (const Case& c : cases) {
    const std::string why = WhyProgramNotRootsAlone(c.path);
    if (c.why.empty()) {
      EXPECT_EQ(why, "") << c.path;
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
    }
  }
}

// A link counts only when both the directories it stands in and those of the file it leads to
// are root's alone: a link in /tmp to a tool of root's, and a link of root's to a file in /tmp,
// are both passed over.
TEST_F(ProgramTrust, BothTheLinksPathAndTheTargetsPathAreLookedAt) {
  WriteProgram(*trusted, "tool", kElf);
  WriteProgram(open, "planted", kElf);
  std::filesystem::create_symlink(T("tool"), T("link-to-tool"));
  std::filesystem::create_symlink(open.PathOf("planted"), T("link-to-planted"));
  std::filesystem::create_symlink(T("tool"), open.PathOf("link-in-tmp"));
  trusted->MakeDirectory("real");
  WriteProgram(*trusted, "real/tool", kElf);
  std::filesystem::create_symlink(T("real"), T("dir-link"));
  std::filesystem::create_symlink(open.Path(), T("tmp-link"));
  WriteProgram(open, "in-tmp", kElf);

  EXPECT_EQ(WhyProgramNotRootsAlone(T("link-to-tool")), "");
  EXPECT_EQ(WhyProgramNotRootsAlone(T("dir-link/tool")), "") << "a linked directory of root's";
  EXPECT_NE(WhyProgramNotRootsAlone(T("link-to-planted")).find("/tmp is writable"), std::string::npos);
  EXPECT_NE(WhyProgramNotRootsAlone(open.PathOf("link-in-tmp")).find("/tmp is writable"), std::string::npos);
  EXPECT_NE(WhyProgramNotRootsAlone(T("tmp-link/in-tmp")).find("/tmp is writable"), std::string::npos);
}

// What runs a script counts as much as the script: its "#!" interpreter, and /bin/sh for a
// script without one; a chain of interpreters ends after four.
TEST_F(ProgramTrust, TheInterpreterMustBeRootsAloneToo) {
  WriteProgram(open, "interpreter", kElf);
  WriteProgram(*trusted, "planted-interpreter", "#!" + open.PathOf("interpreter") + " -x\nexit 0\n");
  WriteProgram(*trusted, "sh-script", "#! /bin/sh\nexit 0\n");
  WriteProgram(*trusted, "no-line", "exit 0\n");
  WriteProgram(*trusted, "empty", "");
  WriteProgram(*trusted, "self", "#!" + T("self") + "\n");
  WriteProgram(*trusted, "a", "#!" + T("b") + "\n");
  WriteProgram(*trusted, "b", "#!" + T("a") + "\n");
  WriteProgram(*trusted, "relative", "#!planted\n");

  const std::string planted = WhyProgramNotRootsAlone(T("planted-interpreter"));
  EXPECT_NE(planted.find("its interpreter " + open.PathOf("interpreter") + ": "), std::string::npos) << planted;
  EXPECT_NE(planted.find("/tmp is writable"), std::string::npos) << planted;
  if (!WhyProgramNotRootsAlone("/bin/sh").empty()) GTEST_SKIP() << "this host's /bin/sh is not root's alone";
  EXPECT_EQ(WhyProgramNotRootsAlone(T("sh-script")), "");
  EXPECT_EQ(WhyProgramNotRootsAlone(T("no-line")), "") << "/bin/sh runs it";
  EXPECT_EQ(WhyProgramNotRootsAlone(T("empty")), "");
  EXPECT_EQ(WhyProgramNotRootsAlone(T("self")), "");
  EXPECT_NE(WhyProgramNotRootsAlone(T("a")).find("more than four deep"), std::string::npos);
  // The kernel takes a relative interpreter from the working directory: so is it looked at.
  const std::string cwd = host::WorkingDirectory();
  ASSERT_EQ(host::ChangeWorkingDirectory(open.Path()), 0);
  WriteProgram(open, "planted", kElf);
  EXPECT_NE(WhyProgramNotRootsAlone(T("relative")).find("its interpreter planted: "), std::string::npos);
  ASSERT_EQ(host::ChangeWorkingDirectory(cwd), 0);
}

// The directories of a locked search path: kept in their order where root's alone, passed
// over with why where not; a relative one never counts.
TEST_F(ProgramTrust, ASearchPathKeepsOnlyTheDirectoriesOfRootsAlone) {
  trusted->MakeDirectory("bin");
  trusted->MakeDirectory("open-bin");
  chmod(T("open-bin").c_str(), 0777);
  std::filesystem::create_symlink(T("bin"), T("bin-link"));
  EXPECT_EQ(WhyDirectoryNotRootsAlone(T("bin")), "");
  EXPECT_EQ(WhyDirectoryNotRootsAlone(T("bin-link")), "");
  EXPECT_NE(WhyDirectoryNotRootsAlone("bin").find("is not an absolute directory"), std::string::npos);
  EXPECT_NE(WhyDirectoryNotRootsAlone(T("missing")).find("cannot be resolved"), std::string::npos);

  std::vector<host::LeftOutDirectory> leftOut;
  const std::string path = T("bin") + ":" + open.Path() + ":bin::" + T("open-bin") + ":" + T("bin-link");
  EXPECT_EQ(host::RootsAloneSearchPath(path, &leftOut), T("bin") + ":" + T("bin-link"));
  ASSERT_EQ(leftOut.size(), 4u);
  EXPECT_EQ(leftOut[0].directory, open.Path());
  EXPECT_NE(leftOut[0].why.find("/tmp is writable"), std::string::npos);
  EXPECT_EQ(leftOut[1].directory, "bin");
  EXPECT_EQ(leftOut[2].directory, "") << "an empty entry is the working directory to a shell";
  EXPECT_EQ(leftOut[3].directory, T("open-bin"));
  EXPECT_EQ(host::RootsAloneSearchPath(open.Path()), "");
}

TEST(NetworkOrFuseFilesystem, ALocalFilesystemIsNone) {
  EXPECT_EQ(host::NetworkOrFuseFilesystem("/"), "");
  EXPECT_EQ(host::NetworkOrFuseFilesystem("/no/such/path"), "") << "what cannot be told is no network";
}

}  // namespace
