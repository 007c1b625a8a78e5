// A temporary directory that nobody but root can change, for the tests of what a locked menu
// may run: made in the build tree, which a build by root leaves root's alone from / down.
#pragma once

#include <memory>
#include <string>

#include "tests/support/temp_dir.h"

// nullptr, and why in `whyNot`, where that cannot be: the tests do not run as root, or the
// build tree lies below a directory that others than root may write (a clone in /tmp).
std::unique_ptr<TempDir> MakeRootsAloneDir(std::string& whyNot);

// Writes an executable file (mode 0755) into `directory`.
void WriteProgram(const TempDir& directory, const std::string& name, const std::string& text);
