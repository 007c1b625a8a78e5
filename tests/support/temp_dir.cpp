// A temporary directory for tests that work on real files (see temp_dir.h).
#include "tests/support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() : TempDir(fs::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& base) {
  std::string pattern = (fs::path(base) / "vld-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so the string must be writable and holds the real
  // name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
  // Resolves symbolic links, so PathOf yields paths that match what a program reports after
  // resolving its own.
  path_ = fs::canonical(pattern).string();
}

TempDir::~TempDir() {
  // Filesystem failures land here instead of throwing, since an exception leaving a destructor
  // ends the process.
  std::error_code error;
  // A test may have made a directory read-only; removal needs it writable again.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // is_directory and permissions both follow links, so without the second test a link's target
    // outside the tree would be changed. Rights are added before the next increment descends into
    // the directory.
    if (it->is_directory(error) && !it->is_symlink(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  // The iteration yields only entries below path_, not path_ itself.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(path_, error);
}

std::string TempDir::PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

void TempDir::Write(std::string_view name, std::string_view bytes) const {
  fs::path file = PathOf(name);
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string TempDir::Read(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  std::ostringstream text;
  // An empty or unopened file only sets failbit on text, leaving "" to return.
  text << in.rdbuf();
  return text.str();
}

bool TempDir::Exists(std::string_view name) const {
  struct stat st {};
  // lstat does not follow links, so a dangling one still exists.
  return lstat(PathOf(name).c_str(), &st) == 0;
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(path_, error)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified; this sorts by bytes, "B" before "a".
  std::sort(names.begin(), names.end());
  return names;
}

void TempDir::MakeDirectory(std::string_view name) const { fs::create_directories(PathOf(name)); }
