// Word that something in a directory changed, through inotify: what lets a menu show at once a
// file that another program saved, while nothing wakes it when nothing changes. inotify sees
// only the changes made through this host's kernel: on a network or FUSE file system another
// host's change reaches no watch, and the watch says so.
#pragma once

#include <string>

class DirectoryWatch {
 public:
  DirectoryWatch() = default;
  ~DirectoryWatch();
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // Watches `hostDirectory` from now on instead of the one before; "" watches nothing. Where
  // inotify is not to be had, nothing is watched and no change is ever reported. True when
  // every change will be reported: the watch is set and the directory is on a local file
  // system (hostfs/local_filesystem.h).
  bool Watch(const std::string& hostDirectory);
  // For poll: readable when events wait; -1 when nothing is watched.
  int Descriptor() const { return fd_; }
  // Reads the waiting events. A file being created, written, renamed or removed counts as a
  // change; the temporary files and the save lock of a save in progress do not (the rename of
  // the file saved does).
  void TakeEvents();
  // True once after a change.
  bool TakeChange();

 private:
  int fd_ = -1;
  std::string directory_;
  bool changed_ = false;
  bool complete_ = false;  // every change of the directory is reported
};
