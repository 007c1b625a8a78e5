// What --check says of the settings where earlier versions are to be kept: a folder in which
// saves could keep none is a finding, since a save that cannot keep a version goes on silently.
#include "menu/check_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/menu/menu_test.h"

namespace {

class CheckSettingsTest : public MenuTest {};

std::vector<std::string> Messages(const std::vector<FileFinding>& findings) {
  std::vector<std::string> messages;
  for (const FileFinding& finding : findings) messages.push_back(finding.message);
  return messages;
}

TEST_F(CheckSettingsTest, AVersionsFolderThatCannotBeWrittenIsReportedWhereVersionsAreKept) {
  host::Settings settings;
  settings.keepVersions = 3;
  EXPECT_TRUE(CheckSettings(settings, {}).empty()) << "the folder can be made";
  directory.Write(".veldorin-versions", "a file in its place");
  const std::vector<FileFinding> findings = CheckSettings(settings, {});
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_TRUE(findings[0].problem);
  EXPECT_EQ(findings[0].message,
            "the folder .veldorin-versions is not a directory: saves go on, but keep no earlier version of "
            "ARRAY.VLD or VELDORIN.VLD (keep_versions = 3)");
  settings.keepVersions = 0;
  EXPECT_EQ(Messages(CheckSettings(settings, {})), std::vector<std::string>{}) << "none to keep, nothing to say";
}

}  // namespace
