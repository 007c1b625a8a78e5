// LPT1 on Linux: the BIOS status bytes made from a parallel or USB printer's status, the
// choice of target from the setting, and real output to a file, a command and a failing
// device.
#include "foundations/host/printer_port.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct StatusCase {
  const char* name;
  int raw;
  uint8_t status;
};

TEST(PrinterStatus, ParallelPortRegisterAsTheBiosReportsIt) {
  const StatusCase cases[] = {
      {"ready: not busy, ack idle, selected, no error", 0xD8, 0x90},
      {"the low three bits are not status", 0xDF, 0x90},
      {"busy", 0x58, 0x10},
      {"out of paper", 0xF8, 0xB0},
      {"error line active", 0xD0, 0x98},
      {"acknowledge pulse", 0x98, 0xD0},
      {"switched off: every line low", 0x00, 0x48},
  };
  for (const StatusCase& c : cases) EXPECT_EQ(ParallelPortStatus(c.raw), c.status) << c.name;
}

TEST(PrinterStatus, UsbPortStatusAsTheBiosReportsIt) {
  const StatusCase cases[] = {
      {"selected, no error", 0x18, 0x90},
      {"paper empty", 0x38, 0xB0},
      {"error", 0x10, 0x98},
      {"not selected, error", 0x00, 0x88},
      {"bits outside paper, select and error ignored", 0xDF, 0x90},
  };
  for (const StatusCase& c : cases) EXPECT_EQ(UsbPrinterStatus(c.raw), c.status) << c.name;
}

class PrinterPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("vld_printer_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string Path(const char* name) const { return (directory_ / name).string(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void WriteAll(PrinterPort& port, const std::string& bytes) {
    for (const char byte : bytes) ASSERT_EQ(port.Write(static_cast<uint8_t>(byte)), 0);
  }

  std::filesystem::path directory_;
};

TEST_F(PrinterPortTest, ChoosesTheTargetFromTheSetting) {
  struct Case {
    const char* setting;
    PrinterKind kind;
    std::string where;
  };
  const std::string file = Path("out.prn");
  const Case cases[] = {
      {"|lp -o raw", PrinterKind::Pipe, "lp -o raw"},
      {"/dev/null", PrinterKind::Device, "/dev/null"},
      {file.c_str(), PrinterKind::File, file},
      {"", PrinterKind::None, ""},
  };
  for (const Case& c : cases) {
    const PrinterTarget target = ChoosePrinterTarget(c.setting, "/usr/bin:/bin");
    EXPECT_EQ(target.kind, c.kind) << c.setting;
    EXPECT_EQ(target.where, c.where) << c.setting;
  }
}

TEST_F(PrinterPortTest, WithoutTheSettingAnLpCommandOnThePathIsThePrinter) {
  if (std::filesystem::exists("/dev/lp0")) GTEST_SKIP() << "this machine has /dev/lp0";
  EXPECT_EQ(ChoosePrinterTarget(nullptr, directory_.string()).kind, PrinterKind::None);
  { std::ofstream(Path("lp")) << "#!/bin/sh\n"; }
  chmod(Path("lp").c_str(), 0755);
  const PrinterTarget target = ChoosePrinterTarget(nullptr, directory_.string());
  EXPECT_EQ(target.kind, PrinterKind::Pipe);
  EXPECT_EQ(target.where, "lp -o raw");
}

TEST_F(PrinterPortTest, FindsCommandsOnThePath) {
  EXPECT_TRUE(CommandExists("cat > x", "/nowhere:/usr/bin:/bin"));
  EXPECT_TRUE(CommandExists("  /bin/sh -c true", ""));
  EXPECT_TRUE(CommandExists("LANG=C lp", ""));
  EXPECT_FALSE(CommandExists("vld-no-such-command -o raw", "/usr/bin:/bin"));
  EXPECT_FALSE(CommandExists("cat", directory_.string()));
  EXPECT_FALSE(CommandExists("", "/usr/bin:/bin"));
}

TEST_F(PrinterPortTest, AppendsEveryByteToAPlainFile) {
  const std::string file = Path("out.prn");
  { std::ofstream(file, std::ios::binary) << "old"; }
  {
    PrinterPort port({PrinterKind::File, file});
    EXPECT_EQ(port.Status(), kPrinterReady);
    WriteAll(port, std::string("\x1b\x13\x0f", 3));
    EXPECT_EQ(Contents(file), "old\x1b\x13\x0f");  // each byte is there at once
    WriteAll(port, std::string("\0\xff", 2));
  }
  EXPECT_EQ(Contents(file), std::string("old\x1b\x13\x0f\0\xff", 8));
}

TEST_F(PrinterPortTest, AFileThatCannotBeOpenedIsNoPrinter) {
  PrinterPort port({PrinterKind::File, Path("missing/out.prn")});
  EXPECT_EQ(port.Status(), kPrinterUnavailable);
  EXPECT_EQ(port.Write('A'), 160);
}

TEST_F(PrinterPortTest, PipesEveryByteToTheCommand) {
  const std::string file = Path("piped.prn");
  PrinterPort port({PrinterKind::Pipe, "cat > '" + file + "'"});
  EXPECT_EQ(port.Status(), kPrinterReady);
  EXPECT_FALSE(std::filesystem::exists(file));  // the command starts with the first byte
  WriteAll(port, "27,19\r\n");
  port.Close();
  EXPECT_EQ(Contents(file), "27,19\r\n");
}

TEST_F(PrinterPortTest, ACommandNotFoundIsNoPrinter) {
  PrinterPort port({PrinterKind::Pipe, "vld-no-such-command -o raw"});
  EXPECT_EQ(port.Status(), kPrinterUnavailable);
}

TEST_F(PrinterPortTest, ACommandThatQuitsGivesAWriteFault) {
  PrinterPort port({PrinterKind::Pipe, "exec true"});
  PrinterResult result = 0;
  // The first bytes may fit in the pipe before the command has gone.
  for (int i = 0; i < 1'000'000 && result == 0; ++i) result = port.Write('x');
  EXPECT_EQ(result, 160);
  EXPECT_EQ(port.Status(), kPrinterUnavailable);
  EXPECT_EQ(port.Write('x'), 160);
}

TEST_F(PrinterPortTest, ADeviceThatFailsTheWriteGivesAWriteFault) {
  PrinterPort port({PrinterKind::Device, "/dev/full"});
  EXPECT_EQ(port.Status(), kPrinterReady);  // it opens for writing, and is no printer port
  EXPECT_EQ(port.Write('A'), 160);
}

TEST_F(PrinterPortTest, NoPrinterAtAll) {
  PrinterPort port({PrinterKind::None, ""});
  EXPECT_EQ(port.Status(), kPrinterUnavailable);
  EXPECT_EQ(port.Write('A'), 160);
}

}  // namespace
