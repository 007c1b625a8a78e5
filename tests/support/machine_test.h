// The base of behaviour tests: a fresh fake machine installed, a blank console, and a way to
// run program code until it ends or the key script runs out.
#pragma once

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "foundations/console.h"
#include "tests/support/fake_machine.h"

// How a run of program code came to its end.
struct RunOutcome {
  bool returned = false;                   // the code returned by itself
  std::optional<ProgramEnded> ended;       // EndProgram was called (exit code, final text)
  std::optional<ScriptEnded> scriptEnded;  // it waited for a key after the script
};

// Runs `code` on the installed fake machine, catching the two ways it stops a run: the
// program ended, or it waited for a key after the script.
inline RunOutcome RunToItsEnd(const std::function<void()>& code) {
  RunOutcome outcome;
  try {
    code();
    outcome.returned = true;
  } catch (const ProgramEnded& ended) {
    outcome.ended = ended;
  } catch (const ScriptEnded& stopped) {
    outcome.scriptEnded = stopped;
  }
  return outcome;
}

class MachineTest : public ::testing::Test {
 protected:
  MachineTest() {
    InstallMachine(&machine);
    ResetConsole();
  }
  ~MachineTest() override { InstallMachine(nullptr); }

  // Runs `code`, catching the two ways the fake machine stops a run.
  static RunOutcome Run(const std::function<void()>& code) { return RunToItsEnd(code); }

  FakeMachine machine;
};
