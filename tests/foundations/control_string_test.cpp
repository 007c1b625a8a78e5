// Printer control strings: the field rule, the printer-ready test, what reaches the printer
// and what is shown, in the menu's send and in the setup program's printer test.
#include "foundations/control_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/console.h"
#include "foundations/dos.h"
#include "tests/support/machine_test.h"
#include "tests/support/screen_dump.h"

namespace {

// The menu lists "out of paper" before "already busy"; the setup program's list below has them the
// other way round. The menu shows no prompt under its list.
const ControlStringTexts kMenuTexts = {
    "Configuration string is invalid. Press any key...",
    "Either your printer :",
    {"  - is not on.", "  - is out of paper.", "  - is already busy.", "  - does not exist."},
    "",
    kEnglishTestLine};

const ControlStringTexts kSetupTexts = {
    "Configuration string is invalid. Press any key...",
    "Either your printer :",
    {" - is not on.", " - is already busy.", " - is out of paper.", " - does not exist."},
    "Press any key...",
    kEnglishTestLine};

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The test line and the bytes the menu sends after it.
std::vector<uint8_t> MenuTestLine() { return Join(Bytes(kEnglishTestLine), {10, 13, 13, 10}); }

// Goes on one character after the start of each hit, not after its end, so overlapping hits count
// too.
int Occurrences(const std::string& text, std::string_view what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(TestLine, TheEnglishFormHasTwentySixCharactersAndNamesTheProduct) {
  EXPECT_EQ(kEnglishTestLine.size(), 26u);
  EXPECT_NE(kEnglishTestLine.find("VELDORIN"), std::string_view::npos);
  EXPECT_EQ(kFrenchTestLine, "Avec VELDORIN, c'est facile...");
  EXPECT_EQ(kFrenchTestLine.size(), 30u);
}

struct FieldCase {
  std::string_view field;
  std::optional<uint8_t> byte;
};

// A field is leading spaces, an optional sign, then decimal digits or $ with hexadecimal ones, and
// nothing after them. The low eight bits count: 300 is 256 + 44 and gives 44, -2 gives 256 - 2 =
// 254. Decimal is refused beyond 2147483647 either side of zero, hexadecimal beyond eight
// significant digits, so $FFFFFFFF gives 255 and $100000000 nothing.
TEST(ControlFieldByte, FollowsTheFieldRule) {
  // clang-format off
  const std::vector<FieldCase> cases = {
      {"27", 27},        {"0", 0},           {"256", 0},       {"300", 44},         {"-1", 255},
      {"+5", 5},         {"$1B", 27},        {"$0C", 12},      {"$ff", 255},        {"-$1", 255},
      {"+$10", 16},      {" 27", 27},        {"   -2", 254},   {"2147483647", 255}, {"-2147483647", 1},
      {"$FFFFFFFF", 255}, {"$0000000000001", 1}, {"000000000000000027", 27},
      {"2147483648", std::nullopt}, {"-2147483648", std::nullopt}, {"$100000000", std::nullopt},
      {"", std::nullopt},  {"   ", std::nullopt}, {"27 ", std::nullopt}, {"2 7", std::nullopt},
      {"+", std::nullopt}, {"-", std::nullopt},   {"$", std::nullopt},   {"-$", std::nullopt},
      {"x", std::nullopt}, {"0x10", std::nullopt}, {"$1G", std::nullopt}, {"--1", std::nullopt},
      {"+-1", std::nullopt}, {"\t5", std::nullopt}, {"$ 1", std::nullopt}, {"1$", std::nullopt},
      {"27x", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  // clang-format on
  for (const FieldCase& c : cases) {
    // Compared as optionals, so an invalid field does not pass for the byte 0.
    EXPECT_EQ(ControlFieldByte(c.field), c.byte) << '"' << c.field << '"';
  }
}

class ControlStringTest : public MachineTest {
 protected:
  // The window is 57 columns by 12 rows, which is where the rows of 57 blanks and the screen
  // columns from 12 on in the tests come from.
  ControlStringTest() {
    // The utilities window of the menu, as the menu sends from it.
    SetWindow(12, 8, 68, 19);
    ActiveAttribute() = 27;
  }
};

TEST_F(ControlStringTest, PrinterReadyOnlyForStatus0x90) {
  // An int counter, because a uint8_t would go from 255 back to 0 and the loop would not end.
  for (int status = 0; status < 256; ++status) {
    machine.SetPrinterStatus(static_cast<uint8_t>(status));
    EXPECT_EQ(PrinterReady(), status == 0x90) << "status " << status;
  }
}

struct SendCase {
  std::string_view text;
  bool testLine;
  std::vector<uint8_t> sent;
  int messages;  // invalid-field messages, each answered by a key
};

TEST_F(ControlStringTest, SendsTheBytesOfValidFieldsAndReportsInvalidOnes) {
  // A field is sent when its comma comes, so the 15 of "27,19,15" stays unsent. A refused field
  // stays collected: in "27,x,15," the text after x is "x15", which is refused too, giving two
  // messages and the byte 27 alone. After the empty field in "27,,15," nothing is left over and 15
  // goes out.
  const std::vector<SendCase> cases = {
      {"27,19,15,", false, {27, 19, 15}, 0},
      {"", false, {}, 0},
      {"", true, MenuTestLine(), 0},
      {"27,19,15", false, {27, 19}, 0},
      {"27,,15,", false, {27, 15}, 1},
      {"27,x,15,", false, {27}, 2},
      {" 27,", false, {27}, 0},
      {"27 ,", false, {}, 1},
      {"300,", false, {44}, 0},
      {"-1,", false, {255}, 0},
      {"$0C,", false, {12}, 0},
      {"2147483648,", false, {}, 1},
      {"0,", false, {0}, 0},
      {"12,", false, {12}, 0},
      {"27,19,15,", true, Join({27, 19, 15}, MenuTestLine()), 0},
      {",", true, MenuTestLine(), 1},
      {"x,,", false, {}, 2},  // "x" stays collected: the empty field after it is "x" again
      {",,5,", false, {5}, 2},
      {"5,trailing", false, {5}, 0},  // text after the last comma is neither sent nor reported
  };
  for (const SendCase& c : cases) {
    FakeMachine fresh;
    InstallMachine(&fresh);
    ResetConsole();
    SetWindow(12, 8, 68, 19);
    // One key for each message, a then b. Too few would end the script before the send returns,
    // too many would show in KeysLeft.
    for (int i = 0; i < c.messages; ++i) fresh.Type(std::string(1, static_cast<char>('a' + i)));
    uint8_t lastKey = 0;
    const RunOutcome outcome = Run([&] { SendControlString(c.text, c.testLine, kMenuTexts, lastKey); });
    EXPECT_TRUE(outcome.returned) << '"' << c.text << '"';
    EXPECT_EQ(fresh.PrinterBytes(), c.sent) << '"' << c.text << '"';
    EXPECT_EQ(Occurrences(ScreenText(), "Configuration string is invalid. Press any key..."), c.messages)
        << '"' << c.text << '"';
    EXPECT_EQ(fresh.KeysLeft(), 0u) << "one key read for each message: \"" << c.text << '"';
    // Two messages end with b. The key stays in lower case here, unlike in the not-ready message,
    // which makes it upper case.
    EXPECT_EQ(lastKey, c.messages == 0 ? 0 : 'a' + c.messages - 1) << '"' << c.text << '"';
    EXPECT_EQ(fresh.Bells(), 0);
  }
  InstallMachine(&machine);
}

TEST_F(ControlStringTest, TheInvalidFieldMessageStandsTwoRowsDownInTheClearedWindow) {
  WriteText("left over from before");
  machine.Type("k");
  uint8_t lastKey = 0;
  Run([&] { SendControlString("27,,15,", false, kMenuTexts, lastKey); });
  EXPECT_EQ(ScreenCells(8, 12, 68), std::string(57, ' ')) << "the window was cleared";
  EXPECT_EQ(ScreenCells(9, 12, 68), std::string(57, ' '));
  EXPECT_EQ(ScreenCells(10, 12, 60), "Configuration string is invalid. Press any key...");
  EXPECT_TRUE(CellsHaveAttribute(10, 12, 60, 27));
  EXPECT_EQ(lastKey, 'k');
  EXPECT_EQ(machine.PrinterBytes(), (std::vector<uint8_t>{27, 15}));
}

TEST_F(ControlStringTest, ANotReadyPrinterGetsNothingAndOnlyEscEndsTheMessage) {
  machine.SetPrinterStatus(0x09);
  // F1 comes as 0 and then its scan code; neither ends the wait, nor do the letters and Enter.
  machine.Type("a").Press("F1").Type("q").Press("Enter").Press("Esc").Type("z");
  uint8_t lastKey = 0;
  const RunOutcome outcome = Run([&] { SendControlString("27,19,15,", true, kMenuTexts, lastKey); });
  EXPECT_TRUE(outcome.returned);
  EXPECT_TRUE(machine.PrinterBytes().empty());
  EXPECT_EQ(machine.Bells(), 1);
  EXPECT_EQ(lastKey, 27);
  EXPECT_EQ(machine.KeysLeft(), 1u) << "the key after Esc is left for whoever reads next";
  EXPECT_EQ(ScreenCells(8, 12, 68), std::string(57, ' '));
  EXPECT_EQ(ScreenCells(9, 12, 32), "Either your printer :");
  EXPECT_EQ(ScreenCells(10, 12, 68), std::string(57, ' '));
  EXPECT_EQ(ScreenCells(11, 12, 25), "  - is not on.");
  EXPECT_EQ(ScreenCells(12, 12, 31), "  - is out of paper.");
  EXPECT_EQ(ScreenCells(13, 12, 31), "  - is already busy.");
  EXPECT_EQ(ScreenCells(14, 12, 30), "  - does not exist.");
  EXPECT_EQ(ScreenCells(15, 12, 68), std::string(57, ' ')) << "no prompt follows";
}

TEST_F(ControlStringTest, LowerCaseKeysAreUpperCasedIntoTheLastKey) {
  machine.SetPrinterStatus(0x10);
  machine.Type("b");  // no Esc: the wait goes on after it
  uint8_t lastKey = 0;
  const RunOutcome outcome = Run([&] { SendControlString("0,", false, kMenuTexts, lastKey); });
  // With no Esc typed the send does not return: Run stops when the keys run out, and lastKey,
  // passed by reference, still holds the last one read.
  EXPECT_TRUE(outcome.scriptEnded);
  EXPECT_EQ(lastKey, 'B');
}

// A printer switched on while the not-ready message waits for Esc.
class PrinterSwitchedOnAtEsc : public FakeMachine {
 public:
  PcKey ReadKey() override {
    const PcKey key = FakeMachine::ReadKey();
    // Switched after the key is read and before the sender gets it, so the next look at the status
    // already finds the printer ready.
    if (key.code == 27) SetPrinterStatus(0x90);
    return key;
  }
};

TEST_F(ControlStringTest, APrinterMadeReadyMeanwhileGetsTheTestLineButNotTheString) {
  PrinterSwitchedOnAtEsc switched;
  InstallMachine(&switched);
  switched.SetPrinterStatus(0xD0);
  switched.Type("x").Press("Esc");
  uint8_t lastKey = 0;
  Run([&] { SendControlString("27,19,15,", true, kMenuTexts, lastKey); });
  // The printer is looked at twice: the string was given up at the first look, and the test line
  // follows the second, made after Esc.
  EXPECT_EQ(switched.PrinterBytes(), MenuTestLine());
  EXPECT_EQ(switched.Bells(), 1);

  FakeMachine stillOff;  // without the test line asked for, nothing at all
  InstallMachine(&stillOff);
  stillOff.SetPrinterStatus(0xD0);
  stillOff.Press("Esc");
  // The test line is asked for here too, but the status is still 0xD0 after Esc, so it is not
  // sent.
  Run([&] { SendControlString("27,", true, kMenuTexts, lastKey); });
  EXPECT_TRUE(stillOff.PrinterBytes().empty());
  InstallMachine(&machine);
}

TEST_F(ControlStringTest, APrinterThatFailsAWriteEndsTheProgramWithItsError) {
  // Unlike a port that reports not ready, a failing write is not turned into the message: it ends
  // the program, with the same 160 as exit code.
  machine.SetPrinterFailure(160);
  uint8_t lastKey = 0;
  const RunOutcome outcome = Run([&] { SendControlString("27,", false, kMenuTexts, lastKey); });
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.ended->exitCode, 160);
  EXPECT_EQ(outcome.ended->finalText.rfind("Runtime error 160 at the printer LPT1", 0), 0u) << outcome.ended->finalText;
}

// A printer that takes `room` bytes and then no more: the port gives up on the next byte as
// not ready and reports itself busy from then on.
class PrinterThatStops : public FakeMachine {
 public:
  explicit PrinterThatStops(size_t room) : room_(room) {}
  PrinterResult PrinterWrite(uint8_t byte) override {
    // Counts what the base class has recorded, so a byte refused here is not among PrinterBytes.
    if (PrinterBytes().size() < room_) return FakeMachine::PrinterWrite(byte);
    // The status has to change as well, or the second look after the message would find the
    // printer ready and the test line would be tried.
    SetPrinterStatus(0x10);
    return kDriveNotReady;
  }

 private:
  size_t room_;
};

TEST_F(ControlStringTest, APrinterThatStopsTakingBytesGetsTheNotReadyMessageNotAnError) {
  // Room for one byte: 27 is taken and 19 is the one refused, in the middle of the string.
  PrinterThatStops stops(1);
  InstallMachine(&stops);
  SetWindow(12, 8, 68, 19);
  stops.Type("x").Press("Esc").Type("z");
  uint8_t lastKey = 0;
  const RunOutcome outcome = Run([&] { SendControlString("27,19,15,", true, kMenuTexts, lastKey); });
  EXPECT_TRUE(outcome.returned) << "the program goes on";
  EXPECT_EQ(stops.PrinterBytes(), (std::vector<uint8_t>{27})) << "nothing after the byte not taken, no test line";
  EXPECT_EQ(stops.Bells(), 1);
  EXPECT_EQ(lastKey, 27) << "only Esc ends the message";
  EXPECT_EQ(stops.KeysLeft(), 1u);
  EXPECT_EQ(ScreenCells(9, 12, 32), "Either your printer :");
  EXPECT_EQ(ScreenCells(11, 12, 25), "  - is not on.");
  EXPECT_EQ(ScreenCells(14, 12, 30), "  - does not exist.");

  // In the setup program's test the printer stops in the middle of the test line.
  PrinterThatStops setup(5);
  InstallMachine(&setup);
  ResetConsole();
  setup.Type("q").Type("r");
  const RunOutcome setupOutcome = Run([] { SendSetupControlString("27,19,15,", kSetupTexts); });
  EXPECT_TRUE(setupOutcome.returned);
  // Room for five: the string uses three, so two characters of the test line get through.
  EXPECT_EQ(setup.PrinterBytes(), Join({27, 19, 15}, Bytes(kEnglishTestLine.substr(0, 2))));
  EXPECT_EQ(ScreenRow(1).rfind("Either your printer :", 0), 0u) << ScreenText();
  EXPECT_EQ(ScreenRow(8).rfind("Press any key...", 0), 0u) << ScreenText();
  EXPECT_EQ(setup.KeysLeft(), 1u) << "one key, whichever";
  InstallMachine(&machine);
}

TEST_F(ControlStringTest, TheSetupTestUsesTheWholeScreenAndAlwaysPrintsTheTestLine) {
  WriteText("old");
  const RunOutcome outcome = Run([] { SendSetupControlString("27,19,15,", kSetupTexts); });
  EXPECT_TRUE(outcome.returned);
  // The menu's 10, 13, 13, 10 comes last here as well, after a 13, 10 that the setup program puts
  // right behind the test line.
  EXPECT_EQ(machine.PrinterBytes(), Join({27, 19, 15}, Join(Bytes(kEnglishTestLine), {13, 10, 10, 13, 13, 10})));
  // 25 empty rows joined by 24 line ends.
  EXPECT_EQ(ScreenText(), std::string(24, '\n')) << "the whole screen cleared";
  // The fixture had set columns 12 to 68 and rows 8 to 19, so the send itself must have opened the
  // window to the full screen.
  EXPECT_EQ(Console().window.left, 1);
  EXPECT_EQ(Console().window.bottom, 25);
}

TEST_F(ControlStringTest, TheSetupTestReportsAnInvalidFieldAndStillPrintsTheTestLine) {
  machine.Type("y").Type("z");
  // The empty field lies between the last two commas; the three fields before it are valid and go
  // out.
  Run([] { SendSetupControlString("27,19,15,,", kSetupTexts); });
  EXPECT_EQ(machine.PrinterBytes(), Join({27, 19, 15}, Join(Bytes(kEnglishTestLine), {13, 10, 10, 13, 13, 10})));
  EXPECT_EQ(ScreenRow(3), "Configuration string is invalid. Press any key...");
  EXPECT_EQ(machine.KeysLeft(), 1u) << "one key for the one empty field";
}

TEST_F(ControlStringTest, TheSetupNotReadyMessageEndsWithAPromptAndAnyKey) {
  machine.SetPrinterStatus(0x00);
  // Neither key is Esc: q alone ends the message, where the menu's would go on waiting, and r is
  // left.
  machine.Type("q").Type("r");
  const RunOutcome outcome = Run([] { SendSetupControlString("0,", kSetupTexts); });
  EXPECT_TRUE(outcome.returned);
  EXPECT_TRUE(machine.PrinterBytes().empty());
  EXPECT_EQ(machine.Bells(), 1);
  EXPECT_EQ(machine.KeysLeft(), 1u) << "one key, whichever";
  const std::vector<std::string> rows = {
      "Either your printer :", "", " - is not on.",   " - is already busy.", " - is out of paper.",
      " - does not exist.",    "", "Press any key..."};
  // The rows follow the order of kSetupTexts, with a blank row above and below the four reasons.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(ScreenRow(static_cast<int>(i) + 1), rows[i]) << "row " << i + 1;
}

}  // namespace
