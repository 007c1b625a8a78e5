// A fresh directory under the system's temporary directory for one test, removed with
// everything in it when the test ends; files are written and read as raw bytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace e2e {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes the bytes exactly as given (no line-end translation).
  void Write(const std::string& name, std::string_view bytes) const;
  // The file's bytes; empty when it cannot be read.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace e2e
