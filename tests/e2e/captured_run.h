// A program run without a terminal, as sshd runs a command or a script runs --check: pipes for
// its standard output and error, /dev/null as its input, and what it wrote and its exit code.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/private_system.h"

namespace e2e {

struct Captured {
  int exitCode = -1;  // -1 when it did not exit by itself
  std::string out;
  std::string err;
};

// Runs argv[0] (a path) in `directory`, with the test's environment less every
// VELDORIN_DRIVE_x, XDG_CONFIG_HOME pointing at no settings file, and `environment` added;
// in a system of its own when `privateSystem` is given (exit code 125 when that failed).
Captured RunCaptured(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                     const std::map<std::string, std::string>& environment = {},
                     const PrivateSystem* privateSystem = nullptr);

}  // namespace e2e
