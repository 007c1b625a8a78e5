// A temporary directory for tests that work on real files: created fresh, removed with
// everything in it at the end (permissions a test took away are given back first).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TempDir {
 public:
  TempDir();
  // Made inside `base` instead of the system's temporary directory.
  explicit TempDir(const std::string& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // The host path of a name inside the directory ("sub/file" for deeper ones).
  std::string PathOf(std::string_view name) const;
  // Writes the bytes as the whole file, making the directories on the way.
  void Write(std::string_view name, std::string_view bytes) const;
  // The whole file; "" when it cannot be read.
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // The names in the directory itself, in name order, hidden ones too.
  std::vector<std::string> Names() const;
  void MakeDirectory(std::string_view name) const;

 private:
  std::string path_;
};
