// Every save of ARRAY.VLD and VELDORIN.VLD, the menu's dialogues and the setup program's alike,
// keeps the bytes it replaced as an earlier version, when the settings ask for versions: exactly
// as they were on disk, with the user, the newest so many of each file; none for a new file or a
// save that writes the same bytes again; and a version that cannot be written stops no save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "foundations/config.h"
#include "foundations/dos.h"
#include "hostfs/activity_log.h"
#include "hostfs/kept_versions.h"
#include "hostfs/user_account.h"
#include "tests/menu/menu_test.h"

namespace {

class KeptOnSaveTest : public MenuTest {
 protected:
  KeptOnSaveTest() { WriteConfig(); }
  ~KeptOnSaveTest() override { KeepReplacedVersions(0); }

  // Runs the menu with `keys`, then F10.
  void RunWith(const std::function<void(FakeMachine&)>& keys) {
    FakeMachine fresh;
    UseMachine(fresh);
    keys(fresh);
    fresh.Press("F10");
    const RunOutcome outcome = RunMenu();
    ASSERT_TRUE(outcome.ended.has_value()) << ScreenText();
    UseMachine(machine);
  }

  std::vector<host::KeptVersion> Versions() const { return host::ListKeptVersions(directory.Path()); }

  std::string BytesOf(const host::KeptVersion& version) const {
    std::string bytes;
    EXPECT_EQ(host::ReadKeptVersion(directory.Path(), version, bytes), 0);
    return bytes;
  }
};

void Add(FakeMachine& m) { m.Press("F2").Type("c").Type("Tea\r").Type("c\\T\r").Type("TEA\r"); }
void DeleteA(FakeMachine& m) { m.Press("F3").Type("a"); }
void Sort(FakeMachine& m) { m.Press("F5").Type("6"); }

// A file as an editor left it: LF line ends, a note past the entries, bytes after a Ctrl-Z.
std::string HandWritten() {
  std::string bytes = ArrayFile({{'A', "Zeta", "C", "\\Z", "Z"}, {'B', "Alpha", "C", "\\A", "A"}});
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at)) bytes.erase(at, 1);
  return bytes + "# by hand\n\x1a\xFF\xFE";
}

TEST_F(KeptOnSaveTest, EachSaveKeepsTheBytesItReplacedWithItsUserAndOnlyTheNewestAreKept) {
  KeepReplacedVersions(3);
  TempDir logs;
  OpenActivityLog({logs.PathOf("activity.log")});
  const std::string original = HandWritten();
  directory.Write("ARRAY.VLD", original);
  std::vector<std::string> states = {original};
  for (const auto& keys : {Add, DeleteA, Sort}) {
    RunWith(keys);
    states.push_back(directory.Read("ARRAY.VLD"));
  }
  const std::string log = logs.Read("activity.log");
  OpenActivityLog({});
  std::vector<host::KeptVersion> versions = Versions();
  ASSERT_EQ(versions.size(), 3u);
  // Newest first: each is the file as the save after it found it.
  EXPECT_EQ(BytesOf(versions[0]), states[2]);
  EXPECT_EQ(BytesOf(versions[1]), states[1]);
  EXPECT_EQ(BytesOf(versions[2]), original) << "byte for byte, the Ctrl-Z and what follows it too";
  EXPECT_EQ(LastKeptVersion(), versions[0].id);
  EXPECT_NE(log.find("save user="), std::string::npos) << log;
  EXPECT_NE(log.find(" change=sort version=" + versions[0].id + "\n"), std::string::npos)
      << "the save's line names the version it kept\n"
      << log;
  for (const host::KeptVersion& version : versions) {
    EXPECT_EQ(version.file, "ARRAY.VLD");
    EXPECT_EQ(version.user, host::UserName(getuid()));
  }
  // A fourth save: the oldest goes.
  RunWith(Add);
  const std::vector<host::KeptVersion> after = Versions();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(BytesOf(after[0]), states[3]);
  EXPECT_EQ(after[2].id, versions[1].id) << "the original is no longer kept";
}

TEST_F(KeptOnSaveTest, NoVersionOfANewFileOrOfASaveThatWritesTheSameBytesOrWhenOff) {
  KeepReplacedVersions(5);
  RunWith(Add);
  EXPECT_TRUE(directory.Read("ARRAY.VLD").find("Tea") != std::string::npos);
  EXPECT_TRUE(Versions().empty()) << "nothing was replaced";
  EXPECT_EQ(LastKeptVersion(), "");
  // F3 on a blank slot writes the file again as it is.
  RunWith([](FakeMachine& m) { m.Press("F3").Type("q"); });
  EXPECT_TRUE(Versions().empty());

  KeepReplacedVersions(0);
  RunWith([](FakeMachine& m) { m.Press("F3").Type("c"); });
  EXPECT_EQ(directory.Read("ARRAY.VLD").find("Tea"), std::string::npos) << "deleted";
  EXPECT_TRUE(Versions().empty()) << "off";
  EXPECT_FALSE(directory.Exists(".veldorin-versions"));
}

TEST_F(KeptOnSaveTest, AVersionThatCannotBeWrittenStopsNoSaveAndTheLogSaysSo) {
  KeepReplacedVersions(5);
  TempDir logs;
  OpenActivityLog({logs.PathOf("activity.log")});
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Zeta", "C", "\\Z", "Z"}}));
  directory.Write(".veldorin-versions", "a file where the folder would be");
  RunWith(Add);
  const std::string log = logs.Read("activity.log");
  OpenActivityLog({});
  EXPECT_NE(log.find("unkept user="), std::string::npos) << log;
  EXPECT_NE(log.find(" file=ARRAY.VLD error=5\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(" version="), std::string::npos) << "the save's line names no version\n" << log;
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({{'A', "Zeta", "C", "\\Z", "Z"}, {'C', "Tea", "C", "\\T", "TEA"}}));
  EXPECT_EQ(LastKeptVersion(), "");
  EXPECT_EQ(directory.Read(".veldorin-versions"), "a file where the folder would be");
}

TEST_F(KeptOnSaveTest, TheSetupProgramsSaveKeepsTheConfigurationItReplaced) {
  KeepReplacedVersions(2);
  const std::string before = "E\n113\n27\nOld title\n\n0,\n";
  directory.Write("VELDORIN.VLD", before);
  MenuConfig config;
  LoadSetupConfig(config, false);
  const MenuConfig loaded = config;
  config.title1 = "New title";
  SaveConfig(config, ChangedConfigFields(config, loaded, false, false));
  const std::vector<host::KeptVersion> versions = Versions();
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].file, "VELDORIN.VLD");
  EXPECT_EQ(BytesOf(versions[0]), before);
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), "E\n113\n27\nNew title\n\n0,\n");
}

}  // namespace
