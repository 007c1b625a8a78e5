// A thousand dialogues through the whole menu program on the fake machine, with real files:
// the open descriptors and the heap in use are where they were after the first few.
#include <dirent.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/menu/menu_test.h"

namespace {

int OpenDescriptors() {
  int count = 0;
  if (DIR* directory = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(directory)) count += entry->d_name[0] != '.' ? 1 : 0;
    closedir(directory);
  }
  return count - 1;  // the listing's own
}

size_t HeapInUse() { return mallinfo2().uordblks; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapMeasured = false;  // the sanitizer's allocator keeps its own books
#else
constexpr bool kHeapMeasured = true;
#endif

using ResourcesTest = MenuTest;

// One round: help, an entry added and saved, deleted and saved, the utilities menu and the
// modify dialogue left at once.
void ScriptRounds(FakeMachine& machine, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    machine.Press("F1").Type("x");
    machine.Press("F2").Type("b").Type("Temporary\r").Type("c").Type("\\TMP\r").Type("T\r");
    machine.Press("F3").Type("b");
    machine.Press("F5").Press("Esc");
    machine.Press("F4").Press("Esc");
  }
  machine.Press("F10");
}

TEST_F(ResourcesTest, AThousandDialoguesLeaveDescriptorsAndHeapWhereTheyWere) {
  WriteConfig();
  directory.Write("ARRAY.VLD", ArrayFile({{'A', "Word processor", "C", "", "WP"}}));
  directory.Write("HELP.VLD", "Help\r\n");
  ScriptRounds(machine, 10);
  RunOutcome warmUp = RunMenu();
  ASSERT_TRUE(warmUp.ended) << (warmUp.scriptEnded ? warmUp.scriptEnded->waitingFor : "");
  ScriptRounds(machine, 200);  // five dialogues a round
  // The baseline is taken with the script in place: its keys are the test's, not the program's.
  const int descriptors = OpenDescriptors();
  const size_t heap = HeapInUse();

  const RunOutcome outcome = RunMenu();
  ASSERT_TRUE(outcome.ended) << (outcome.scriptEnded ? outcome.scriptEnded->waitingFor : "");
  EXPECT_EQ(outcome.ended->exitCode, 0);
  EXPECT_EQ(machine.KeysLeft(), 0u);
  EXPECT_EQ(directory.Read("ARRAY.VLD"), ArrayFile({{'A', "Word processor", "C", "", "WP"}}))
      << "the last round deleted what it added";

  EXPECT_EQ(OpenDescriptors(), descriptors);
  const long grown = static_cast<long>(HeapInUse()) - static_cast<long>(heap);
  std::printf("1000 dialogues: descriptors %d -> %d, heap in use %zu -> %zu bytes\n", descriptors, OpenDescriptors(),
              heap, HeapInUse());
  if (kHeapMeasured) {
    EXPECT_LT(grown, 16 * 1024) << "the heap grew by " << grown << " bytes";
  }
}

}  // namespace
