// What the tests of the system's settings file share: the file in the tests' own directory,
// written as an administrator leaves it; a scratch directory; the menu's directory as an office
// sets it up; and the system log's socket of the tests' own, whose lines they read.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/captured_run.h"
#include "tests/e2e/program_session.h"
#include "tests/e2e/system_settings/test_accounts.h"
#include "tests/support/roots_alone_dir.h"

namespace e2e {

inline const std::filesystem::path kSystemDirectory = VLD_E2E_SYSTEM_SETTINGS_DIR;
inline const std::filesystem::path kSyslogSocket = VLD_E2E_SYSLOG_SOCKET;

// The system log of the programs built for these tests: a bound datagram socket that anyone may
// write to, as /dev/log is.
class TestSyslog {
 public:
  TestSyslog() {
    std::filesystem::create_directories(kSyslogSocket.parent_path());
    unlink(kSyslogSocket.c_str());
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, kSyslogSocket.c_str(), sizeof address.sun_path - 1);
    bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    chmod(kSyslogSocket.c_str(), 0666);
  }
  ~TestSyslog() {
    close(fd_);
    unlink(kSyslogSocket.c_str());
  }
  TestSyslog(const TestSyslog&) = delete;
  TestSyslog& operator=(const TestSyslog&) = delete;

  bool Bound() const { return bound_; }
  // Every line that has come since the last call, one datagram each, joined by newlines.
  std::string Take() {
    char buffer[8192];
    for (ssize_t count; (count = recv(fd_, buffer, sizeof buffer, 0)) > 0;) {
      lines_.append(buffer, static_cast<size_t>(count));
      lines_ += '\n';
    }
    std::string lines = std::move(lines_);
    lines_.clear();
    return lines;
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
  std::string lines_;
};

class SystemSettings : public ::testing::Test {
 protected:
  SystemSettings() {
    std::filesystem::create_directories(kSystemDirectory);
    std::filesystem::remove(SystemFile());
    for (const char* name : {"menu", "good", "evil", "home", "xdg/veldorin"}) {
      std::filesystem::create_directories(directory.PathOf(name));
    }
  }
  ~SystemSettings() override { std::filesystem::remove(SystemFile()); }

  static std::filesystem::path SystemFile() { return kSystemDirectory / "veldorin.conf"; }
  std::string PathOf(const std::string& name) const { return directory.PathOf(name); }
  static bool Root() { return geteuid() == 0; }

  // Written as an administrator leaves it: root's, readable by all, writable by root alone.
  void WriteSystemFile(const std::string& text) const {
    directory.Write("system.conf", text);
    std::filesystem::copy_file(directory.PathOf("system.conf"), SystemFile(),
                               std::filesystem::copy_options::overwrite_existing);
    chmod(SystemFile().c_str(), 0644);
  }

  void WriteScript(const std::string& name, const std::string& body) const {
    directory.Write(name, "#!/bin/sh\n" + body + "\n");
    chmod(PathOf(name).c_str(), 0755);
  }

  std::string Log() const { return directory.Read("activity.log"); }

  // The menu's directory, root's and closed to others, with its files: as an office sets it up.
  void WriteRootsMenu(const std::string& array, const std::string& config = DefaultConfigFile()) const {
    directory.Write("menu/VELDORIN.VLD", config);
    directory.Write("menu/ARRAY.VLD", array);
    chmod(PathOf("menu").c_str(), 0755);
    chmod(PathOf("menu/VELDORIN.VLD").c_str(), 0644);
    chmod(PathOf("menu/ARRAY.VLD").c_str(), 0644);
  }

  TempDir directory;
};

// A scratch path as ARRAY.VLD names it on drive C: (which is /): "\tmp\vld-test-x\menu".
inline std::string DosDirectoryOf(const std::filesystem::path& path) {
  std::string text = path.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

}  // namespace e2e
