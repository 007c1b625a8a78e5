// The backup count's walk against find on the same tree: builds 200,000 files in a temporary
// directory, then times CountBackupFiles (utility 4) and `find ROOT -xdev -type f | wc -l`,
// several runs each after a warm-up, and prints the medians. Prints figures; never fails.
//
//   backup_walk [--tree DIR] [--markdown FILE]
//
// --tree: walk DIR instead, building the files in it first when it is empty, and keep it.
#include <dirent.h>
#include <ftw.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundations/console.h"
#include "foundations/host/drives.h"
#include "foundations/platform.h"
#include "menu/backup_count.h"

namespace {

// A machine with no terminal: nothing is drawn, and every key asked for is Esc.
class QuietMachine : public Platform {
 public:
  void Present(const uint8_t*, int, int, bool) override {}
  void Teletype(uint8_t, uint8_t) override {}
  bool IsMonochrome() override { return false; }
  bool KeyWaiting() override { return true; }
  PcKey ReadKey() override { return {27, 1}; }
  bool WaitForKey(int) override { return true; }
  DateTime Now() override { return {}; }
  void Sleep(int) override {}
  void Bell() override {}
  uint8_t PrinterStatus() override { return 0x09; }
  PrinterResult PrinterWrite(uint8_t) override { return 160; }
  int RunChild(const ChildRequest&) override { return -1; }
  std::string ProgramDirectory() override { return ""; }
  std::string Environment(const std::string&) override { return ""; }
  [[noreturn]] void EndProgram(int exitCode, const std::string& finalText) override {
    std::fputs(finalText.c_str(), stderr);
    std::exit(exitCode);
  }
};

constexpr int kTopDirectories = 20;
constexpr int kSubdirectories = 20;
constexpr int kFilesPerDirectory = 500;  // 20 × 20 × 500 = 200,000 files
constexpr int kRuns = 11;

void BuildTree(const std::string& root) {
  for (int top = 0; top < kTopDirectories; ++top) {
    const std::string topPath = root + "/dir" + std::to_string(top);
    mkdir(topPath.c_str(), 0755);
    for (int sub = 0; sub < kSubdirectories; ++sub) {
      const std::string subPath = topPath + "/sub" + std::to_string(sub);
      mkdir(subPath.c_str(), 0755);
      for (int file = 0; file < kFilesPerDirectory; ++file) {
        const std::string name = subPath + "/file" + std::to_string(file) + ".dat";
        const int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
      }
    }
  }
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

struct Summary {
  double median, min, max;
};

Summary Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

bool Empty(const std::string& directory) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return true;
  bool empty = true;
  while (dirent* entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  closedir(listing);
  return empty;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long TimeWalk(const std::string& root, double& seconds) {
  host::ResetDrives();
  host::MapDrive('C', root);
  host::StartAtHostDirectory(root);
  ResetConsole();
  SetWindow(12, 8, 68, 19);
  const auto start = std::chrono::steady_clock::now();
  CountBackupFiles();
  seconds = SecondsSince(start);
  return backupWalk.backupCount;
}

long TimeFind(const std::string& root, double& seconds) {
  const std::string command = "find '" + root + "' -xdev -type f | wc -l";
  const auto start = std::chrono::steady_clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  long count = -1;
  if (pipe != nullptr) {
    if (std::fscanf(pipe, "%ld", &count) != 1) count = -1;
    pclose(pipe);
  }
  seconds = SecondsSince(start);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tree, markdown;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--tree") == 0) tree = argv[i + 1];
    if (std::strcmp(argv[i], "--markdown") == 0) markdown = argv[i + 1];
  }
  QuietMachine machine;
  InstallMachine(&machine);

  std::string pattern = tree;
  if (tree.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/backup_walk.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::printf("could not make a temporary directory\n");
      return 0;
    }
  } else {
    mkdir(tree.c_str(), 0755);
  }
  char real[PATH_MAX];
  const std::string root = realpath(pattern.c_str(), real) != nullptr ? std::string(real) : pattern;

  if (Empty(root)) {
    std::printf("building %d files in %s ...\n", kTopDirectories * kSubdirectories * kFilesPerDirectory, root.c_str());
    const auto buildStart = std::chrono::steady_clock::now();
    BuildTree(root);
    std::printf("built in %.2f s\n", SecondsSince(buildStart));
  }

  double seconds = 0;
  TimeWalk(root, seconds);  // warm-up: the tree in the page cache for both
  TimeFind(root, seconds);
  std::vector<double> walkTimes, findTimes;
  long walkCount = 0, findCount = 0;
  for (int run = 0; run < kRuns; ++run) {
    walkCount = TimeWalk(root, seconds);
    walkTimes.push_back(seconds);
    findCount = TimeFind(root, seconds);
    findTimes.push_back(seconds);
  }
  const Summary walk = Summarise(walkTimes);
  const Summary find = Summarise(findTimes);
  const double ratio = find.median > 0 ? walk.median / find.median : 0.0;
  std::printf("backup count walk:  %ld files, median of %d runs %.3f s (%.3f-%.3f)\n", walkCount, kRuns,
              walk.median, walk.min, walk.max);
  std::printf("find -xdev -type f: %ld files, median of %d runs %.3f s (%.3f-%.3f)\n", findCount, kRuns,
              find.median, find.min, find.max);
  std::printf("walk / find: %.2f (target at most 1.00)\n", ratio);
  if (!markdown.empty()) {
    std::ofstream out(markdown);
    out << "Tree of " << findCount << " files; medians of " << kRuns << " runs after a warm-up, (min–max).\n\n"
        << "| | files | seconds |\n|---|--:|--:|\n";
    char line[160];
    std::snprintf(line, sizeof line, "| backup count walk | %ld | %.3f (%.3f–%.3f) |\n", walkCount, walk.median,
                  walk.min, walk.max);
    out << line;
    std::snprintf(line, sizeof line, "| `find ROOT -xdev -type f \\| wc -l` | %ld | %.3f (%.3f–%.3f) |\n", findCount,
                  find.median, find.min, find.max);
    out << line;
    std::snprintf(line, sizeof line, "| walk ÷ find | | %.2f× |\n", ratio);
    out << line;
  }

  if (chdir("/") != 0) std::printf("could not leave the tree\n");
  if (tree.empty()) nftw(root.c_str(), RemoveEntry, 64, FTW_DEPTH | FTW_PHYS);
  return 0;
}
