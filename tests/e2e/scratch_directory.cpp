// The scratch directory of one end-to-end test.
#include "tests/e2e/scratch_directory.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace e2e {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vld-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) {
    // The programs keep real paths: resolve a temporary directory reached through a link.
    std::error_code error;
    path_ = std::filesystem::canonical(pattern, error);
    if (error) path_ = pattern;
  }
}

ScratchDirectory::~ScratchDirectory() {
  if (path_.empty()) return;
  std::error_code error;
  // A test may leave read-only directories behind; give them back write permission first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
    }
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

void ScratchDirectory::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchDirectory::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDirectory::Exists(const std::string& name) const {
  std::error_code error;
  return std::filesystem::exists(path_ / name, error);
}

}  // namespace e2e
