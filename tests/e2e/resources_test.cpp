// A thousand launches of an entry by the real menu program in a terminal: the process's open
// descriptors and its resident memory after the last are where they were after the first few.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

const std::string kPrompt = "   Your choice <A - Z> : ";
const std::string kReturnPrompt = "Press any key to return to VELDORIN...";

int OpenDescriptors(pid_t pid) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    ++count;
  }
  return count;
}

long ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kilobytes = 0;
      status >> kilobytes;
      return kilobytes;
    }
  }
  return -1;
}

// The address sanitizer keeps freed memory in quarantine, so a program built with it grows
// whatever it does: its resident memory says nothing about leaks (the sanitizer's own leak
// check covers those).
bool UsesAddressSanitizer(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libasan") != std::string::npos) return true;
  }
  return false;
}

TEST(Resources, AThousandLaunchesLeaveDescriptorsAndMemoryWhereTheyWere) {
  TempDir directory;
  directory.Write("VELDORIN.VLD", DefaultConfigFile());
  std::string items;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    items += letter == 'A' ? std::string("A\r\nQuick program\r\nD\r\n\r\nQUICK\r\n")
                           : std::string(1, letter) + "\r\n \r\n \r\n \r\n \r\n";
  }
  directory.Write("ARRAY.VLD", items);
  directory.Write("QUICK.sh", "exit 0\n");
  SessionOptions options = ProgramOptions(directory, kVeldorin);
  options.setEnvironment["VELDORIN_DRIVE_D"] = directory.Path();
  TerminalSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(session.WaitForTextAt(21, 3, kPrompt) && session.WaitForQuiet()) << session.ScreenText();

  const auto launch = [&](int number) {
    session.Send("a");
    if (!session.WaitForText(kReturnPrompt)) return ::testing::AssertionFailure() << "launch " << number;
    session.Send("x");
    if (!session.WaitFor([&] { return !session.Find(kReturnPrompt) && session.Find("Quick program"); })) {
      return ::testing::AssertionFailure() << "return " << number << "\n" << session.ScreenText();
    }
    return ::testing::AssertionSuccess();
  };
  constexpr int kWarmUp = 10;
  constexpr int kLaunches = 1000;
  for (int number = 1; number <= kWarmUp; ++number) ASSERT_TRUE(launch(number));
  ASSERT_TRUE(session.WaitForQuiet());
  const int descriptors = OpenDescriptors(session.Pid());
  const long resident = ResidentKilobytes(session.Pid());
  for (int number = kWarmUp + 1; number <= kLaunches; ++number) ASSERT_TRUE(launch(number));
  ASSERT_TRUE(session.WaitForQuiet());

  EXPECT_EQ(OpenDescriptors(session.Pid()), descriptors);
  const long grown = ResidentKilobytes(session.Pid()) - resident;
  std::printf("%d launches: descriptors %d -> %d, resident %ld -> %ld KiB\n", kLaunches, descriptors,
              OpenDescriptors(session.Pid()), resident, ResidentKilobytes(session.Pid()));
  if (!UsesAddressSanitizer(session.Pid())) {
    EXPECT_LT(grown, 512) << "resident memory grew by " << grown << " KiB";
  }
  session.PressFunction(10);
  const std::optional<ExitStatus> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);
}

}  // namespace
}  // namespace e2e
