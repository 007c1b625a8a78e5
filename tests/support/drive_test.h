// The base of tests that work on DOS files and directories: the fake machine installed, a
// fresh temporary directory mapped as drive C: and current, and the process's working
// directory given back at the end.
#pragma once

#include <unistd.h>

#include <climits>
#include <string>

#include "hostfs/drives.h"
#include "tests/support/machine_test.h"
#include "tests/support/temp_dir.h"

class DriveTest : public MachineTest {
 protected:
  DriveTest() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) savedDirectory_ = cwd;
    host::ResetDrives();
    host::MapDrive('C', dir.Path());
    host::StartAtHostDirectory(dir.Path());
  }
  ~DriveTest() override {
    if (!savedDirectory_.empty() && chdir(savedDirectory_.c_str()) != 0) {
      // The directory the tests started in has gone; nothing to give back.
    }
    host::ResetDrives();
  }

  // The process's working directory, as children would start in it.
  static std::string HostWorkingDirectory() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string();
  }

  TempDir dir;

 private:
  std::string savedDirectory_;
};
