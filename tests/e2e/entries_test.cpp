// Adding, modifying and deleting entries through a real terminal: accented text typed in UTF-8
// is stored in ARRAY.VLD as code page 437 bytes and shown as the same glyphs, a character that
// code page 437 lacks is refused, and the entry added runs from its letter until deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kReturnPrompt = "Press any key to return to VELDORIN...";
// "Café résumé" and "Menu façade" in code page 437: é is 0x82, ç 0x87.
const std::string kCafeCp437 = "Caf\x82 r\x82sum\x82";
const std::string kFacadeCp437 =
    "Menu fa\x87"
    "ade";

class Entries : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(directory.PathOf("work"));
    directory.Write("work/showdir.sh", "pwd\nprintf 'The entry ran'\n");
    directory.Write("VELDORIN.VLD", DefaultConfigFile());
  }

  std::unique_ptr<TerminalSession> Start() {
    SessionOptions options = ProgramOptions(directory, kVeldorin);
    options.setEnvironment["VELDORIN_DRIVE_D"] = directory.Path();
    auto session = std::make_unique<TerminalSession>(options);
    EXPECT_TRUE(session->Started()) << session->StartError();
    return session;
  }

  // Until ARRAY.VLD holds exactly `expected`.
  bool WaitForArrayFile(TerminalSession& session, const std::string& expected) {
    return session.WaitFor([&] { return directory.Read("ARRAY.VLD") == expected; });
  }

  TempDir directory;
};

// Every row of the screen's text but one.
std::string RowsBesides(const ScreenLook& look, int skipped) {
  std::string result;
  size_t start = 0;
  for (int row = 1; start < look.text.size(); ++row) {
    const size_t end = look.text.find('\n', start);
    if (row != skipped) result += look.text.substr(start, end - start + 1);
    start = end + 1;
  }
  return result;
}

TEST_F(Entries, AnEntryAddedThroughTheTerminalIsStoredInCodePage437RunsAndIsDeleted) {
  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  ASSERT_FALSE(directory.Exists("ARRAY.VLD"));
  const ScreenLook before = LookBesidesClock(*session);

  // The form's answers start at column 26 of rows 18 to 22.
  session->PressFunction(2);
  ASSERT_TRUE(session->WaitForTextAt(18, 12, " ITEM       : ")) << session->ScreenText();
  session->Send("e");
  ASSERT_TRUE(session->WaitForTextAt(19, 12, " DEFINITION : ")) << session->ScreenText();
  EXPECT_EQ(session->Text(18, 26, 2), "E ");
  // The euro sign has no code in code page 437: refused, not echoed, not stored.
  session->Send("Café€ résumé");
  ASSERT_TRUE(session->WaitForTextAt(19, 26, "Café résumé")) << session->ScreenText();
  session->WaitForQuiet();
  EXPECT_EQ(session->Text(19, 26, 12), "Café résumé ");
  EXPECT_EQ(session->Cursor(), (Position{19, 37}));
  session->Send("\r");
  ASSERT_TRUE(session->WaitForTextAt(20, 12, " DRIVE      : ")) << session->ScreenText();
  session->Send("1");  // not a letter: ignored
  session->WaitForQuiet();
  EXPECT_EQ(session->Text(20, 26, 1), " ");
  session->Send("d");
  ASSERT_TRUE(session->WaitForTextAt(21, 12, " DIRECTORY  : ")) << session->ScreenText();
  EXPECT_EQ(session->Text(20, 26, 1), "D");
  session->Send("\\work\r");
  ASSERT_TRUE(session->WaitForTextAt(22, 12, " PROGRAM    : ")) << session->ScreenText();
  session->Send("showdir\r");

  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  EXPECT_TRUE(session->WaitForTextAt(11, 3, "   E - Café résumé ")) << session->ScreenText();
  const std::string added = ArrayFile({{'E', kCafeCp437, 'D', "\\work", "showdir"}});
  EXPECT_TRUE(WaitForArrayFile(*session, added)) << directory.Read("ARRAY.VLD");
  // Blocks A to D are blank (15 bytes each); E holds the definition with é as 0x82.
  EXPECT_EQ(directory.Read("ARRAY.VLD").substr(60, 16), "E\r\n" + kCafeCp437 + "\r\n");
  // Only the new slot changed on the main screen.
  EXPECT_EQ(RowsBesides(LookBesidesClock(*session), 11), RowsBesides(before, 11));

  session->Send("e");
  ASSERT_TRUE(session->WaitForText(kReturnPrompt)) << session->ScreenText();
  const std::string work = directory.PathOf("work");
  EXPECT_EQ(session->Text(1, 1, CellsOf(work) + 1), work + " ") << session->ScreenText();
  EXPECT_EQ(session->Text(2, 1, 14), "The entry ran ") << session->ScreenText();
  session->Send(" ");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();

  session->PressFunction(3);
  ASSERT_TRUE(session->WaitForTextAt(22, 12, "Delete which item? ")) << session->ScreenText();
  session->Send("e");
  ASSERT_TRUE(session->WaitForTextAt(11, 3, "   E - " + std::string(30, ' '))) << session->ScreenText();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  EXPECT_TRUE(WaitForArrayFile(*session, ArrayFile({}))) << directory.Read("ARRAY.VLD");
  const ScreenLook after = LookBesidesClock(*session);
  EXPECT_EQ(after.text, before.text);
  EXPECT_EQ(after.colours, before.colours);

  // The deleted letter launches nothing.
  session->Send("e");
  session->WaitForQuiet();
  EXPECT_FALSE(session->Find(kReturnPrompt).has_value()) << session->ScreenText();
  session->PressFunction(10);
  std::optional<ExitStatus> status = session->WaitForExit();
  ASSERT_TRUE(status.has_value()) << session->ScreenText();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

TEST_F(Entries, AModifiedDefinitionReachesTheFileWhenTheFieldMenuIsLeft) {
  const std::string original = ArrayFile({{'E', kCafeCp437, 'D', "\\work", "showdir"}});
  directory.Write("ARRAY.VLD", original);
  auto session = Start();
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  ASSERT_EQ(session->Text(11, 10, 12), "Café résumé ") << session->ScreenText();

  session->PressFunction(4);
  ASSERT_TRUE(session->WaitForTextAt(22, 12, "Modify which item? ")) << session->ScreenText();
  session->Send("e");
  ASSERT_TRUE(session->WaitForTextAt(16, 11, "  Your choice <1..4> : ")) << session->ScreenText();
  EXPECT_EQ(session->Text(10, 11, 31), "  1 - DEFINITION : Café résumé ");
  EXPECT_EQ(session->Text(12, 11, 25), "  3 - DIRECTORY  : \\work ");
  session->Send("1");
  ASSERT_TRUE(session->WaitForTextAt(14, 11, " New definition : ")) << session->ScreenText();
  EXPECT_EQ(session->Text(10, 11, 34), " Current definition : Café résumé ");
  session->Send("Menu façade\r");
  ASSERT_TRUE(session->WaitForTextAt(10, 11, "  1 - DEFINITION : Menu façade ")) << session->ScreenText();
  session->WaitForQuiet();
  // Changed in the table, not yet in the file.
  EXPECT_EQ(directory.Read("ARRAY.VLD"), original);

  session->Send("\x1b");
  ASSERT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
  EXPECT_TRUE(session->WaitForTextAt(11, 10, "Menu façade" + std::string(19, ' '))) << session->ScreenText();
  const std::string modified = ArrayFile({{'E', kFacadeCp437, 'D', "\\work", "showdir"}});
  EXPECT_TRUE(WaitForArrayFile(*session, modified)) << directory.Read("ARRAY.VLD");
}

}  // namespace
}  // namespace e2e
