// LPT1 on Linux: the BIOS status bytes made from a parallel or USB printer's status, the
// choice of target from the setting, real output to a file, a command and a failing device,
// and printers that hold nothing up: a FIFO nobody reads, a printer that takes no more bytes,
// a print command that never ends, and a request to end while they wait.
#include "host/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundations/dos.h"
#include "host/signals.h"
#include "tests/support/forked.h"
#include "tests/support/temp_dir.h"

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
  std::string Path(const char* name) const { return directory_.PathOf(name); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void WriteAll(PrinterPort& port, const std::string& bytes) {
    for (const char byte : bytes) ASSERT_EQ(port.Write(static_cast<uint8_t>(byte)), 0);
  }

  TempDir directory_;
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
  EXPECT_EQ(ChoosePrinterTarget(nullptr, directory_.Path()).kind, PrinterKind::None);
  { std::ofstream(Path("lp")) << "#!/bin/sh\n"; }
  chmod(Path("lp").c_str(), 0755);
  const PrinterTarget target = ChoosePrinterTarget(nullptr, directory_.Path());
  EXPECT_EQ(target.kind, PrinterKind::Pipe);
  EXPECT_EQ(target.where, "lp -o raw");
}

TEST_F(PrinterPortTest, FindsCommandsOnThePath) {
  EXPECT_TRUE(CommandExists("cat > x", "/nowhere:/usr/bin:/bin"));
  EXPECT_TRUE(CommandExists("  /bin/sh -c true", ""));
  EXPECT_TRUE(CommandExists("LANG=C lp", ""));
  EXPECT_FALSE(CommandExists("vld-no-such-command -o raw", "/usr/bin:/bin"));
  EXPECT_FALSE(CommandExists("cat", directory_.Path()));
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

// A FIFO standing for the printer, and what the test holds of it: a reader that never reads
// and, when asked, a pipe buffer filled to the brim, so that the port's next byte must wait.
class StuckPrinterTest : public PrinterPortTest {
 protected:
  void SetUp() override {
    PrinterPortTest::SetUp();
    fifo_ = Path("lpt1.fifo");
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override {
    for (const int fd : {reader_, filler_}) {
      if (fd >= 0) close(fd);
    }
    PrinterPortTest::TearDown();
  }
  void OpenReader() { reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
  void FillThePipe() {
    filler_ = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string block(4096, 'f');
    while (write(filler_, block.data(), block.size()) > 0) {
    }
    while (write(filler_, "f", 1) > 0) {
    }
  }
  size_t Drain() {
    size_t total = 0;
    char buffer[4096];
    for (ssize_t count; (count = read(reader_, buffer, sizeof buffer)) > 0;) total += static_cast<size_t>(count);
    return total;
  }

  std::string fifo_;
  int reader_ = -1;
  int filler_ = -1;
};

// Runs `body` in a child process that a hang cannot keep: it is ended after 10 s.
int WithinTenSeconds(const std::function<int()>& body) {
  return RunForked(
      [&] {
        alarm(10);
        return body();
      },
      false);
}

TEST_F(StuckPrinterTest, AFifoWithNoReaderIsNoPrinterAndNeverWaits) {
  const int result = WithinTenSeconds([&] {
    PrinterPort port({PrinterKind::File, fifo_});
    return port.Status() == kPrinterUnavailable ? 0 : 1;
  });
  EXPECT_EQ(result, 0) << "1: another status; -1: it hung";
  OpenReader();  // once someone reads it, it is a printer
  PrinterPort port({PrinterKind::File, fifo_});
  EXPECT_EQ(port.Status(), kPrinterReady);
  EXPECT_EQ(port.Write('A'), 0);
  EXPECT_EQ(Drain(), 1u);
}

TEST_F(StuckPrinterTest, AByteThePrinterDoesNotTakeWithinTheWaitIsNotReady) {
  OpenReader();
  FillThePipe();
  const int result = WithinTenSeconds([&] {
    PrinterPort port({PrinterKind::File, fifo_}, 200);
    if (port.Status() != kPrinterBusy) return 1;
    return port.Write('x') == kDriveNotReady ? 0 : 2;
  });
  EXPECT_EQ(result, 0) << "1: not busy; 2: another result; -1: it hung";
  // Once the printer takes bytes again, it is ready and the next byte goes through.
  PrinterPort port({PrinterKind::File, fifo_}, 200);
  EXPECT_GT(Drain(), 0u);
  EXPECT_EQ(port.Status(), kPrinterReady);
  EXPECT_EQ(port.Write('y'), 0);
}

TEST_F(StuckPrinterTest, ARequestToEndCutsTheWaitForAByteShort) {
  OpenReader();
  FillThePipe();
  // The deadline of a request to end would end the child with 128 + 15 if the write held it.
  const int result = WithinTenSeconds([&] {
    if (!InstallSignalHandlers()) return 1;
    PrinterPort port({PrinterKind::File, fifo_});  // the full wait
    raise(SIGTERM);
    return port.Write('x') == kDriveNotReady ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
}

// The process number that the port's notice on standard error names, or 0.
pid_t ProcessNamedIn(const std::string& notice) {
  const size_t at = notice.find("(process ");
  return at == std::string::npos ? 0 : static_cast<pid_t>(std::stol(notice.substr(at + 9)));
}

TEST_F(PrinterPortTest, APrintCommandThatNeverReadsIsNotReadyAndIsLeftRunningAtTheEnd) {
  const std::string notice = Path("stderr.txt");
  const int result = WithinTenSeconds([&] {
    const int errors = open(notice.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errors, STDERR_FILENO);
    PrinterPort port({PrinterKind::Pipe, "trap '' TERM; exec sleep 30"}, 200);
    PrinterResult written = 0;
    size_t taken = 0;
    while (written == 0 && taken < 1'000'000) {
      written = port.Write('x');
      if (written == 0) ++taken;
    }
    if (written != kDriveNotReady || taken == 0) return 1;
    port.Close();  // waits its 200 ms, then leaves the command
    return 0;
  });
  EXPECT_EQ(result, 0);
  const std::string said = Contents(notice);
  EXPECT_NE(said.find("has not ended"), std::string::npos) << said;
  const pid_t command = ProcessNamedIn(said);
  ASSERT_GT(command, 0) << said;
  EXPECT_EQ(kill(command, 0), 0) << "the command goes on";
  kill(command, SIGKILL);
}

TEST_F(PrinterPortTest, ARequestToEndDoesNotWaitForThePrintCommand) {
  const std::string notice = Path("stderr.txt");
  const int result = WithinTenSeconds([&] {
    const int errors = open(notice.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errors, STDERR_FILENO);
    if (!InstallSignalHandlers()) return 1;
    PrinterPort port({PrinterKind::Pipe, "trap '' TERM; exec sleep 30"});  // the full wait
    if (port.Write('x') != 0) return 2;
    raise(SIGTERM);
    port.Close();  // the deadline would end the child with 128 + 15 if this waited
    return 0;
  });
  EXPECT_EQ(result, 0);
  const pid_t command = ProcessNamedIn(Contents(notice));
  ASSERT_GT(command, 0) << Contents(notice);
  kill(command, SIGKILL);
}

TEST_F(PrinterPortTest, APrintCommandThatEndsIsWaitedForAndNothingIsSaid) {
  const std::string notice = Path("stderr.txt");
  const std::string file = Path("piped.prn");
  const int result = WithinTenSeconds([&] {
    const int errors = open(notice.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errors, STDERR_FILENO);
    PrinterPort port({PrinterKind::Pipe, "cat > '" + file + "'; sleep 0.2"});
    if (port.Write('z') != 0) return 1;
    port.Close();
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Contents(file), "z") << "the command had ended when Close returned";
  EXPECT_EQ(Contents(notice), "");
}

TEST_F(PrinterPortTest, NoPrinterAtAll) {
  PrinterPort port({PrinterKind::None, ""});
  EXPECT_EQ(port.Status(), kPrinterUnavailable);
  EXPECT_EQ(port.Write('A'), 160);
}

}  // namespace
