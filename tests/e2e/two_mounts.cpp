// Two sshfs mounts of one directory served by an sshd of its own (see two_mounts.h).
#include "tests/e2e/two_mounts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Builds a private file server and takes it down again: Start makes a temporary directory, two key
// pairs, an sshd on a loopback port and the two mounts, in that order because each step needs the
// ones before. A failing step ends Start with a reason, and the destructor undoes what was
// reached, going by mounted_, sshd_ and root_. The tools share one log, whose tail goes into the
// reasons. Write and Read use the served directory itself, past both mounts, so they deal in the
// server's own bytes.
extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The file system type that Linux statfs reports for a FUSE mount, sshfs included.
constexpr long kFuseMagic = 0x65735546;
// An absolute path, because sshd refuses to start without one: it executes itself again.
constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kUnshare = "/usr/bin/unshare";

// Runs a tool found on the PATH with its output appended to `log`, and waits for it at most
// `timeout`; its exit code, or -1.
int RunTool(const std::vector<std::string>& argv, const fs::path& log, std::chrono::seconds timeout = 30s) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With no input to read, a tool that asks a question gets end of file instead of holding up the
  // test run.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // The actions run in the order they were added, so descriptor 1 is already the log when 2 is
  // made a copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> words;
  // posix_spawnp wants non-const pointers but does not change the words; they point into argv,
  // which outlives the call.
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  pid_t child = -1;
  const int started = posix_spawnp(&child, words[0], &actions, nullptr, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs; any other result ends the loop
  // with the child reaped.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Reaps the killed child, which would otherwise stay a zombie.
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    // An empty PATH entry, as between the colons of "/bin::/usr/bin", means the current directory.
    if (access((fs::path(directory.empty() ? "." : directory) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The port in the zeroed address is 0, which makes the kernel pick a free one; getsockname reads
// it back. The socket is closed so that sshd can bind that port. Returns -1 if either call fails.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// A completed connect is proof enough of a listener; the connection is closed without a word of
// SSH.
bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// statfs answers for whatever is mounted at the path, so before the mount it reports the temporary
// directory's file system and this is false.
bool IsFuseMount(const fs::path& path) {
  struct statfs filesystem {};
  return statfs(path.c_str(), &filesystem) == 0 && filesystem.f_type == kFuseMagic;
}

// At most the last 400 bytes, where the latest error stands: of a 1000-byte log, bytes 600 to 999.
// A log that cannot be opened gives an empty text.
std::string Tail(const fs::path& log) {
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  return all.size() > 400 ? all.substr(all.size() - 400) : all;
}

}  // namespace

std::vector<std::string> ManualPageSshfsOptions() { return {"dir_cache=no"}; }

TwoMounts::TwoMounts(const std::vector<std::string>& sshfsOptions) { ready_ = Start(sshfsOptions); }

// Returns false so that Start can record the reason and leave in one statement.
bool TwoMounts::Fail(const std::string& why) {
  whyNot_ = why;
  return false;
}

bool TwoMounts::Start(const std::vector<std::string>& sshfsOptions) {
  if (access("/dev/fuse", R_OK | W_OK) != 0) return Fail("/dev/fuse cannot be opened here");
  if (access(kSshd, X_OK) != 0) return Fail("no sshd (openssh-server) at /usr/sbin/sshd");
  for (const char* tool : {"sshfs", "ssh-keygen"}) {
    if (!OnPath(tool)) return Fail(std::string("no ") + tool + " on the PATH");
  }
  std::string pattern = (fs::temp_directory_path() / "vld-mounts-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) return Fail("no temporary directory");
  root_ = fs::canonical(pattern);
  served_ = root_ / "served";
  first_ = root_ / "first";
  second_ = root_ / "second";
  state_ = root_ / "sshd";
  for (const fs::path& directory : {served_, first_, second_, state_}) fs::create_directories(directory);
  const fs::path log = state_ / "log";
  for (const char* key : {"host", "client"}) {
    if (RunTool({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", (state_ / key).string()}, log) != 0) {
      return Fail("ssh-keygen failed: " + Tail(log));
    }
  }
  // The client's public key is the whole list of authorized keys, so no other key can log in.
  fs::copy_file(state_ / "client.pub", state_ / "authorized");
  const int port = FreePort();
  if (port <= 0) return Fail("no free port on 127.0.0.1");
  {
    // The enclosing block closes the stream, and so flushes the file, before sshd reads it.
    std::ofstream config(state_ / "sshd_config");
    config << "Port " << port << "\nListenAddress 127.0.0.1\nHostKey " << (state_ / "host").string() << "\nPidFile "
           << (state_ / "sshd.pid").string() << "\nAuthorizedKeysFile " << (state_ / "authorized").string()
           << "\nPermitRootLogin prohibit-password\nStrictModes no\nPasswordAuthentication no\n"
              "KbdInteractiveAuthentication no\nUsePAM no\nSubsystem sftp internal-sftp\n";
  }
  // The privilege separation directory sshd wants, which a fresh machine may lack.
  std::error_code ignored;
  fs::create_directories("/run/sshd", ignored);
  // sshd puts itself in the background, so this returns soon and the daemon's pid has to come from
  // its pid file.
  if (RunTool({kSshd, "-f", (state_ / "sshd_config").string(), "-E", log.string()}, log) != 0) {
    return Fail("sshd did not start: " + Tail(log));
  }
  // Up to 200 tries 25 ms apart, about five seconds.
  for (int tries = 0; tries < 200 && !Accepts(port); ++tries) std::this_thread::sleep_for(25ms);
  std::ifstream pidFile(state_ / "sshd.pid");
  // Read before the check below, so that the destructor can stop even an sshd that does not
  // answer.
  pidFile >> sshd_;
  if (!Accepts(port)) return Fail("sshd does not answer on port " + std::to_string(port) + ": " + Tail(log));

  const passwd* user = getpwuid(geteuid());
  if (user == nullptr) return Fail("this user has no name");
  // Nobody is there to answer ssh: BatchMode turns prompts off, and the host key, new on each run,
  // is accepted and not remembered.
  std::string options = "IdentityFile=" + (state_ / "client").string() +
                        ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR";
  for (const std::string& option : sshfsOptions) options += "," + option;
  for (const fs::path& mountPoint : {first_, second_}) {
    const int status = RunTool({"sshfs", "-p", std::to_string(port), "-o", options,
                                std::string(user->pw_name) + "@127.0.0.1:" + served_.string(), mountPoint.string()},
                               log);
    // Recorded only once the mount is seen to be there, so if the second one fails the destructor
    // still unmounts the first.
    if (status != 0 || !IsFuseMount(mountPoint)) return Fail("sshfs could not mount: " + Tail(log));
    mounted_.push_back(mountPoint);
  }
  return true;
}

// The order matters: the mounts go while sshd still answers them, then sshd, and the tree last,
// since removing it under a live mount would reach through to the served files.
TwoMounts::~TwoMounts() {
  const fs::path log = state_ / "log";
  for (const fs::path& mountPoint : mounted_) {
    // Tries the FUSE 3 tool, then the older one, and at last a lazy umount, which detaches even a
    // busy mount.
    if (RunTool({"fusermount3", "-u", mountPoint.string()}, log) != 0 &&
        RunTool({"fusermount", "-u", mountPoint.string()}, log) != 0) {
      RunTool({"umount", "-l", mountPoint.string()}, log);
    }
  }
  if (sshd_ > 0) kill(sshd_, SIGTERM);
  std::error_code ignored;
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

void TwoMounts::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(served_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that is missing reads as an empty string.
std::string TwoMounts::Read(const std::string& name) const {
  std::ifstream in(served_ / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The word after the script becomes the shell's $0, so exec "$0" runs the program in the shell's
// place. --fork is needed because only children of unshare enter the new PID namespace, and
// --kill-child ends the program when unshare dies. The semicolon lets the program start even if
// the hostname cannot be set.
std::vector<std::string> TwoMounts::SecondHost(const std::string& program) {
  return {kUnshare,       "--uts",   "--pid", "--fork",
          "--kill-child", "/bin/sh", "-c",    "hostname second-host 2>/dev/null; exec \"$0\"",
          program};
}

pid_t ProgramUnder(pid_t launcher) {
  // unshare forks the shell, which becomes the program by exec.
  std::ifstream children("/proc/" + std::to_string(launcher) + "/task/" + std::to_string(launcher) + "/children");
  pid_t child = 0;
  // The kernel lists the child pids separated by spaces and the first is taken; with none listed,
  // the launcher itself is the answer.
  return children >> child ? child : launcher;
}

}  // namespace e2e
