// Faults of the file system that tests arrange: a directory nobody may write into (for root
// too, through the immutable flag where the file system has one) and a tiny full file system.
#pragma once

#include <string>

// While it lives, no file can be created in `directory` or renamed over one of its files.
class WriteProtectedDirectory {
 public:
  explicit WriteProtectedDirectory(std::string directory);
  ~WriteProtectedDirectory();
  WriteProtectedDirectory(const WriteProtectedDirectory&) = delete;
  WriteProtectedDirectory& operator=(const WriteProtectedDirectory&) = delete;
  bool Active() const { return active_; }  // false: this machine could not arrange it

 private:
  std::string directory_;
  bool immutable_ = false;
  bool active_ = false;
};

// A tmpfs of `kilobytes` mounted on a fresh directory (root only), filled up by Fill().
class SmallFilesystem {
 public:
  explicit SmallFilesystem(int kilobytes);
  ~SmallFilesystem();
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;
  bool Active() const { return active_; }
  const std::string& Path() const { return path_; }
  // Writes a filler file until the file system has no space left.
  void Fill() const;

 private:
  std::string path_;
  bool active_ = false;
};
