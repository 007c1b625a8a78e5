// A directory of root's alone for the tests (see roots_alone_dir.h).
#include "tests/support/roots_alone_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#ifndef VLD_TEST_BUILD_DIR
#error "VLD_TEST_BUILD_DIR names a directory of the build tree"
#endif

std::unique_ptr<TempDir> MakeRootsAloneDir(std::string& whyNot) {
  if (geteuid() != 0) {
    whyNot = "only root can make files that are root's alone";
    return nullptr;
  }
  // Resolves symbolic links first, so the walk upwards checks the real parent directories.
  const std::filesystem::path base = std::filesystem::weakly_canonical(VLD_TEST_BUILD_DIR);
  for (std::filesystem::path step = base;; step = step.parent_path()) {
    struct stat st {};
    // Each step must belong to root and be closed to writing by group and others: mode 0755
    // passes, 0775 does not. A failed stat also refuses.
    if (stat(step.c_str(), &st) != 0 || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      whyNot = "the build tree lies below " + step.string() + ", which is not root's alone";
      return nullptr;
    }
    // The root is checked before the loop ends; its parent is itself, so the walk needs this stop.
    if (step == step.root_path()) break;
  }
  auto directory = std::make_unique<TempDir>(base.string());
  chmod(directory->Path().c_str(), 0755);
  return directory;
}

void WriteProgram(const TempDir& directory, const std::string& name, const std::string& text) {
  directory.Write(name, text);
  chmod(directory.PathOf(name).c_str(), 0755);
}
