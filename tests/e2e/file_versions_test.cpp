// Earlier versions as a user meets them: a menu whose settings keep versions deletes an entry
// and sorts; `veldorin --versions` then lists what each save replaced, newest first, and
// `veldorin --restore ID` puts one back, without a terminal, and says what it undid. The file
// keeps its LF line ends and its note through it all. Without versions kept, the list is empty
// and says why; a folder the versions cannot be written in is reported by --check.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/captured_run.h"
#include "tests/e2e/program_session.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/text_lines.h"

namespace e2e {
namespace {

std::string WithLineFeeds(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

// An id, its file and its user: "20260302T100500000Z-host-4242 ARRAY.VLD by root: ".
const std::string kVersionLine = "[0-9]{8}T[0-9]{9}Z-[A-Za-z0-9_-]+-[0-9]+ ARRAY\\.VLD by [^ :]+: ";

class FileVersions : public ::testing::Test {
 protected:
  FileVersions() {
    directory.Write("VELDORIN.VLD", DefaultConfigFile());
    directory.Write("ARRAY.VLD", kBefore);
  }

  void KeepVersions(const std::string& value) const {
    std::filesystem::create_directories(directory.PathOf(".config/veldorin"));
    directory.Write(".config/veldorin/veldorin.conf", "keep_versions = " + value + "\n");
  }

  Captured Run(std::vector<std::string> words) const {
    words.insert(words.begin(), kVeldorin);
    return RunCaptured(words, directory.Path(), {{"XDG_CONFIG_HOME", directory.PathOf(".config")}});
  }

  // The menu, with the keys of a delete of A and a sort, then F10.
  void DeleteAndSort() {
    TerminalSession session(ProgramOptions(directory, kVeldorin));
    ASSERT_TRUE(session.Started()) << session.StartError();
    ASSERT_TRUE(session.WaitForTextAt(7, 6, "A - Zeta")) << session.ScreenText();
    session.PressFunction(3);
    session.Send("a");
    ASSERT_TRUE(session.WaitForTextAt(7, 6, "A -     ")) << session.ScreenText();
    session.PressFunction(5);
    ASSERT_TRUE(session.WaitForText("Sort")) << session.ScreenText();
    session.Send("6");
    ASSERT_TRUE(session.WaitForTextAt(7, 6, "A - Alpha")) << session.ScreenText();
    session.PressFunction(10);
    const std::optional<ExitStatus> status = session.WaitForExit();
    ASSERT_TRUE(status.has_value() && status->exited && status->code == 0) << session.ScreenText();
  }

  TempDir directory;
  const std::string kBefore =
      WithLineFeeds(
          ArrayFile({{'A', "Zeta", 'C', "\\Z", "Z"}, {'C', "Mid", 'C', "\\M", "M"}, {'D', "Alpha", 'C', "\\A", "A"}})) +
      "# kept by hand\n";
};

TEST_F(FileVersions, ADeleteAndASortAreListedAndARestoreUndoesThem) {
  KeepVersions("5");
  DeleteAndSort();
  const std::string sorted = directory.Read("ARRAY.VLD");
  EXPECT_EQ(sorted.find('\r'), std::string::npos) << "LF line ends kept";
  EXPECT_TRUE(sorted.ends_with("\n# kept by hand\n")) << sorted;

  const Captured listed = Run({"--versions"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(listed.err, "");
  const std::vector<std::string> lines = LfLines(listed.out);
  ASSERT_EQ(lines.size(), 2u) << listed.out;
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(kVersionLine + "the entries sorted"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(kVersionLine + "A 'Zeta' deleted"))) << lines[1];

  const std::string before = lines[1].substr(0, lines[1].find(' '));
  const Captured restored = Run({"--restore", before, directory.Path()});
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(restored.err, "");
  EXPECT_EQ(directory.Read("ARRAY.VLD"), kBefore) << "whole, as it was before the delete";
  const std::smatch kept = [&] {
    std::smatch match;
    std::regex_search(restored.out, match, std::regex("kept as version ([^ .]+)"));
    return match;
  }();
  ASSERT_EQ(kept.size(), 2u) << restored.out;
  EXPECT_EQ(restored.out, "ARRAY.VLD is put back as version " + before +
                              " holds it; the file it replaced is kept "
                              "as version " +
                              kept[1].str() + ". The changes undone, newest first:\n" + listed.out);

  // The restore is a change like the others: the file it replaced is a version in turn.
  const Captured after = Run({"--versions", directory.Path()});
  const std::vector<std::string> now = LfLines(after.out);
  ASSERT_EQ(now.size(), 3u) << after.out;
  const auto restoreLine = std::find_if(now.begin(), now.end(),
                                        [&](const std::string& line) { return line.starts_with(kept[1].str() + " "); });
  ASSERT_NE(restoreLine, now.end()) << after.out;
  EXPECT_TRUE(std::regex_match(*restoreLine, std::regex(kVersionLine + "A 'Zeta' added; .*"))) << *restoreLine;
}

TEST_F(FileVersions, WithoutVersionsKeptTheListIsEmptyAndSaysWhy) {
  DeleteAndSort();
  const Captured listed = Run({"--versions"});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.out, "");
  EXPECT_EQ(listed.err, "veldorin: no earlier versions are kept (keep_versions is off)\n");
  EXPECT_FALSE(directory.Exists(".veldorin-versions"));
  const Captured french = RunCaptured({kVeldorinFr, "--restore", "20260302T100500000Z-desk-7"}, directory.Path());
  EXPECT_EQ(french.exitCode, 1);
  EXPECT_EQ(french.err, "veldorin-fr : aucune version « 20260302T100500000Z-desk-7 » dans " +
                            std::filesystem::canonical(directory.Path()).string() + "\n");
}

TEST_F(FileVersions, AFolderTheVersionsCannotBeWrittenInIsReportedAndStopsNoSave) {
  KeepVersions("5");
  directory.Write(".veldorin-versions", "a file in the folder's place");
  const Captured check = Run({"--check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find(": the folder .veldorin-versions is not a directory: saves go on, but keep no earlier "
                           "version of ARRAY.VLD or VELDORIN.VLD (keep_versions = 5)\n"),
            std::string::npos)
      << check.out;
  DeleteAndSort();
  EXPECT_TRUE(directory.Read("ARRAY.VLD").starts_with("A\nAlpha\n")) << "saved all the same";
  EXPECT_EQ(Run({"--versions"}).out, "");
}

// The setup program's save keeps the configuration it replaced, and the menu can put it back.
TEST_F(FileVersions, TheSetupProgramsSaveIsKeptAndPutBack) {
  KeepVersions("2");
  const std::string before = "E\n113\n27\nOFFICE\n\n0,\n";
  directory.Write("VELDORIN.VLD", before);
  SessionOptions options = ProgramOptions(directory, kSetupvld, {"f"});
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(session.WaitForText("Configuration VELDORIN - ESC pour terminer") && session.WaitForQuiet())
      << session.ScreenText();
  session.Send("\x1b");
  const std::optional<ExitStatus> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value() && status->exited && status->code == 0) << session.ScreenText();
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), "F\n113\n27\nOFFICE\n\n0,\n") << "the language of the run, LF kept";

  const Captured listed = Run({"--versions"});
  const std::vector<std::string> lines = LfLines(listed.out);
  ASSERT_EQ(lines.size(), 1u) << listed.out << listed.err;
  EXPECT_TRUE(
      std::regex_match(lines[0], std::regex("[0-9]{8}T[0-9]{9}Z-[A-Za-z0-9_-]+-[0-9]+ VELDORIN\\.VLD by [^ :]+: "
                                            "language 'E' -> 'F'")))
      << lines[0];
  const Captured restored = Run({"--restore", lines[0].substr(0, lines[0].find(' '))});
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), before);
}

}  // namespace
}  // namespace e2e
