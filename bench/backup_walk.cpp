// The backup count's walk against find and against the least a walk must do, on the same
// tree: builds 200,000 files in a temporary directory, then times utility 4's
// CountBackupFiles, `find ROOT -xdev -type f | wc -l`, and two single-threaded baselines that
// read every directory and ask each regular file for user.DOSATTRIB (by its whole path, and
// by its directory's descriptor) and the parallel floor of such a walk (the same questions on
// every processor, the directories known beforehand), several runs each after a warm-up, wall
// time and CPU time (all threads; for find, its processes). Then the deep tree: 3000
// directories at depth 11.
// With --cold the tree is built in an ext4 image, which is mounted again before every run so
// that each starts with nothing of it cached. Prints figures; never fails.
//
//   backup_walk [--tree DIR] [--markdown FILE] [--cold IMAGE-DIR] [--runs N] [--walk-only]
//
// --tree: walk DIR instead, building the files in it first when it is empty, and keep it.
// --cold: make the image and its mount point in IMAGE-DIR (needs root and a loop device).
// --walk-only: time the menu's walk of the tree alone, run after run (for a profiler).
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundations/console.h"
#include "foundations/platform.h"
#include "hostfs/drives.h"
#include "menu/backup_count.h"

namespace {

// A machine with no terminal: nothing is drawn, no key is typed during the walk, and the key
// that answers its result is Esc.
class QuietMachine : public Platform {
 public:
  void Present(const uint8_t*, int, int, bool) override {}
  void Teletype(uint8_t, uint8_t) override {}
  bool IsMonochrome() override { return false; }
  bool KeyWaiting() override { return false; }
  PcKey ReadKey() override { return {27, 1}; }
  bool WaitForKey(int) override { return true; }
  DateTime Now() override { return {}; }
  long MonotonicMs() override { return 0; }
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
constexpr int kDeepChain = 10;           // levels 2 to 11
constexpr int kDeepDirectories = 3000;   // at level 12, one file each

void MakeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}

void BuildTree(const std::string& root) {
  for (int top = 0; top < kTopDirectories; ++top) {
    const std::string topPath = root + "/dir" + std::to_string(top);
    mkdir(topPath.c_str(), 0755);
    for (int sub = 0; sub < kSubdirectories; ++sub) {
      const std::string subPath = topPath + "/sub" + std::to_string(sub);
      mkdir(subPath.c_str(), 0755);
      for (int file = 0; file < kFilesPerDirectory; ++file) MakeFile(subPath + "/file" + std::to_string(file) + ".dat");
    }
  }
}

void BuildDeepTree(const std::string& root) {
  std::string path = root;
  for (int level = 2; level <= kDeepChain + 1; ++level) {
    path += "/L" + std::to_string(level);
    mkdir(path.c_str(), 0755);
  }
  for (int d = 0; d < kDeepDirectories; ++d) {
    const std::string directory = path + "/S" + std::to_string(d);
    mkdir(directory.c_str(), 0755);
    MakeFile(directory + "/file");
  }
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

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

std::string MakeTemporaryDirectory(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + name + ".XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return "";
  char real[PATH_MAX];
  return realpath(pattern.c_str(), real) != nullptr ? std::string(real) : pattern;
}

// --- what is timed ----------------------------------------------------------------------

struct Run {
  long count = 0;
  double wall = 0;  // seconds
  double cpu = 0;   // seconds, user and system
};

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Times `work` in this process (every thread of it), or in its children when `children`.
Run Timed(const std::function<long()>& work, bool children = false) {
  const int who = children ? RUSAGE_CHILDREN : RUSAGE_SELF;
  const double cpuBefore = CpuSeconds(who);
  const auto start = std::chrono::steady_clock::now();
  Run run;
  run.count = work();
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = CpuSeconds(who) - cpuBefore;
  return run;
}

long CountWithTheMenu(const std::string& root) {
  host::ResetDrives();
  host::MapDrive('C', root);
  host::StartAtHostDirectory(root);
  ResetConsole();
  SetWindow(12, 8, 68, 19);
  uint8_t lastKey = 0;  // the key that answers the result
  const long counted = CountBackupFiles(lastKey);
  // The process follows the drive's current directory: leave the tree, so that it can be
  // unmounted and removed.
  if (chdir("/") != 0) std::printf("could not leave the tree\n");
  return counted;
}

long CountWithFind(const std::string& root) {
  const std::string command = "find '" + root + "' -xdev -type f | wc -l";
  FILE* pipe = popen(command.c_str(), "r");
  long count = -1;
  if (pipe != nullptr) {
    if (std::fscanf(pipe, "%ld", &count) != 1) count = -1;
    pclose(pipe);
  }
  return count;
}

// The least a walk that learns every file's DOS attributes does: one pass over each
// directory and one question a regular file, on one thread.
long BaselineAt(int directoryFd, std::string& path, bool byDescriptor) {
  DIR* directory = fdopendir(directoryFd);
  if (directory == nullptr) {
    close(directoryFd);
    return 0;
  }
  long count = 0;
  char value[256];
  while (dirent* entry = readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (entry->d_type == DT_DIR) {
      const int fd = openat(dirfd(directory), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) continue;
      const size_t length = path.size();
      path += '/';
      path += entry->d_name;
      count += BaselineAt(fd, path, byDescriptor);
      path.resize(length);
    } else if (entry->d_type == DT_REG) {
      if (byDescriptor) {
        struct {
          uint64_t value;
          uint32_t size, flags;
        } arguments{reinterpret_cast<uintptr_t>(value), sizeof value, 0};
        syscall(464 /* getxattrat */, dirfd(directory), entry->d_name, 0, "user.DOSATTRIB", &arguments,
                sizeof arguments);
      } else {
        const std::string file = path + '/' + entry->d_name;
        getxattr(file.c_str(), "user.DOSATTRIB", value, sizeof value);
      }
      ++count;
    }
  }
  closedir(directory);
  return count;
}

long Baseline(const std::string& root, bool byDescriptor) {
  std::string path = root;
  return BaselineAt(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), path, byDescriptor);
}

// Every directory of the tree (not timed): what the parallel floor is given before it starts.
void CollectDirectories(const std::string& path, std::vector<std::string>& directories) {
  directories.push_back(path);
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) return;
  std::vector<std::string> below;
  while (dirent* entry = readdir(directory))
    if (entry->d_type == DT_DIR && std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      below.push_back(path + "/" + entry->d_name);
  closedir(directory);
  for (const std::string& next : below) CollectDirectories(next, directories);
}

// The floor of any walk that asks each file for user.DOSATTRIB on this machine: every
// directory known beforehand, read by as many threads as there are processors, each taking
// the next directory and asking each of its regular files the cheapest question, whether it
// has one (no value to fill), with nothing else done.
long ParallelFloor(const std::vector<std::string>& directories) {
  std::atomic<size_t> next{0};
  std::atomic<long> count{0};
  auto work = [&] {
    long own = 0;
    for (size_t i = next++; i < directories.size(); i = next++) {
      const int fd = open(directories[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      DIR* directory = fd >= 0 ? fdopendir(fd) : nullptr;
      if (directory == nullptr) continue;
      while (dirent* entry = readdir(directory)) {
        if (entry->d_type != DT_REG) continue;
        struct {
          uint64_t value;
          uint32_t size, flags;
        } arguments{0, 0, 0};
        syscall(464 /* getxattrat */, fd, entry->d_name, 0, "user.DOSATTRIB", &arguments, sizeof arguments);
        ++own;
      }
      closedir(directory);
    }
    count += own;
  };
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
  std::vector<std::thread> threads;
  for (int t = 1; t < processors; ++t) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  return count;
}

// --- runs and their summary -------------------------------------------------------------

struct Summary {
  double median = 0, min = 0, max = 0;
};

Summary Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

struct Series {
  std::string label;
  std::function<long()> work;
  bool children = false;
  std::vector<Run> runs;
  Summary Wall() const {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.wall);
    return Summarise(v);
  }
  Summary Cpu() const {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.cpu);
    return Summarise(v);
  }
};

// Runs every series `runs` times in turn, after `beforeEach` (a remount, for cold runs).
void RunAll(std::vector<Series>& all, int runs, const std::function<void()>& beforeEach) {
  for (int run = 0; run < runs; ++run)
    for (Series& series : all) {
      beforeEach();
      series.runs.push_back(Timed(series.work, series.children));
    }
}

std::string Format(const char* format, double a, double b, double c) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Prints the table of `all` and appends it to `markdown`; ratios against `find` (index 1) and
// the baselines (from index 2).
void Report(const std::string& title, const std::vector<Series>& all, std::string& markdown) {
  std::printf("\n%s\n", title.c_str());
  markdown += "\n" + title +
              "\n\n| | files | wall (s) | CPU (s) | wall ÷ find | CPU ÷ find | CPU ÷ this |\n"
              "|---|--:|--:|--:|--:|--:|--:|\n";
  const Summary findWall = all[1].Wall(), findCpu = all[1].Cpu();
  const Summary walkCpu = all[0].Cpu();
  for (const Series& series : all) {
    const Summary wall = series.Wall(), cpu = series.Cpu();
    const std::string wallText = Format("%.3f (%.3f–%.3f)", wall.median, wall.min, wall.max);
    const std::string cpuText = Format("%.3f (%.3f–%.3f)", cpu.median, cpu.min, cpu.max);
    const double wallRatio = findWall.median > 0 ? wall.median / findWall.median : 0;
    const double cpuRatio = findCpu.median > 0 ? cpu.median / findCpu.median : 0;
    const double walkOverThis = cpu.median > 0 ? walkCpu.median / cpu.median : 0;
    std::printf("  %-44s %7ld files  wall %s  CPU %s  wall/find %.2f  walk CPU / this %.2f\n", series.label.c_str(),
                series.runs.back().count, wallText.c_str(), cpuText.c_str(), wallRatio, walkOverThis);
    markdown += "| " + series.label + " | " + std::to_string(series.runs.back().count) + " | " + wallText + " | " +
                cpuText + " | " + Format("%.2f×", wallRatio, 0, 0) + " | " + Format("%.2f×", cpuRatio, 0, 0) + " | " +
                Format("%.2f×", walkOverThis, 0, 0) + " |\n";
  }
}

std::vector<Series> SeriesFor(const std::string& root) {
  auto directories = std::make_shared<std::vector<std::string>>();
  CollectDirectories(root, *directories);
  return {
      {"backup count walk (CountBackupFiles)", [root] { return CountWithTheMenu(root); }, false, {}},
      {"`find ROOT -xdev -type f \\| wc -l`", [root] { return CountWithFind(root); }, true, {}},
      {"baseline: readdir + getxattr(path), 1 thread", [root] { return Baseline(root, false); }, false, {}},
      {"baseline: readdir + getxattrat, 1 thread", [root] { return Baseline(root, true); }, false, {}},
      {"floor: readdir + getxattrat, a thread a processor, directories known",
       [directories] { return ParallelFloor(*directories); },
       false,
       {}},
  };
}

// An ext4 image of its own for the cold runs: mounting it again drops everything cached of it.
struct ColdImage {
  std::string image, mountPoint;
  bool mounted = false;
  bool Mount() { return mounted = std::system(("mount -o loop '" + image + "' '" + mountPoint + "'").c_str()) == 0; }
  void Unmount() {
    if (mounted && std::system(("umount '" + mountPoint + "'").c_str()) == 0) mounted = false;
  }
  void Remount() {
    Unmount();
    Mount();
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string tree, markdownFile, coldDirectory;
  int runs = 11;
  bool walkOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--walk-only") == 0) {
      walkOnly = true;
      continue;
    }
    if (i + 1 >= argc) break;
    if (std::strcmp(argv[i], "--tree") == 0) tree = argv[i + 1];
    if (std::strcmp(argv[i], "--markdown") == 0) markdownFile = argv[i + 1];
    if (std::strcmp(argv[i], "--cold") == 0) coldDirectory = argv[i + 1];
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    ++i;
  }
  QuietMachine machine;
  InstallMachine(&machine);
  std::string markdown;
  std::printf("%ld processors\n", sysconf(_SC_NPROCESSORS_ONLN));
  markdown += std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " processors; medians of " + std::to_string(runs) +
              " runs, (min–max); the walk's CPU covers all its threads, find's its three processes.\n";

  std::string root = tree;
  if (tree.empty()) {
    root = MakeTemporaryDirectory("backup_walk");
  } else {
    mkdir(tree.c_str(), 0755);
    char real[PATH_MAX];
    if (realpath(tree.c_str(), real) != nullptr) root = real;
  }
  if (root.empty()) {
    std::printf("could not make a temporary directory\n");
    return 0;
  }
  if (Empty(root)) {
    std::printf("building %d files in %s ...\n", kTopDirectories * kSubdirectories * kFilesPerDirectory, root.c_str());
    BuildTree(root);
  }

  if (walkOnly) {
    for (int run = 0; run <= runs; ++run) {
      const Run timed = Timed([&root] { return CountWithTheMenu(root); });
      std::printf("walk: %ld files, wall %.3f s, CPU %.3f s%s\n", timed.count, timed.wall, timed.cpu,
                  run == 0 ? " (warm-up)" : "");
    }
    if (chdir("/") != 0) std::printf("could not leave the tree\n");
    if (tree.empty()) nftw(root.c_str(), RemoveEntry, 64, FTW_DEPTH | FTW_PHYS);
    return 0;
  }

  // Warm: the tree in the page cache for all, after one run of each.
  std::vector<Series> warm = SeriesFor(root);
  RunAll(warm, 1, [] {});
  for (Series& series : warm) series.runs.clear();
  RunAll(warm, runs, [] {});
  Report("Warm cache: 200,000 files in 400 directories of 500", warm, markdown);

  // The deep tree: directories far below the root, many of them side by side.
  const std::string deep = MakeTemporaryDirectory("backup_walk_deep");
  if (!deep.empty()) {
    BuildDeepTree(deep);
    std::vector<Series> deepSeries = SeriesFor(deep);
    RunAll(deepSeries, 1, [] {});
    for (Series& series : deepSeries) series.runs.clear();
    RunAll(deepSeries, runs, [] {});
    Report("Warm cache: the deep tree, 3000 directories of one file at depth 12 (below 10 levels)", deepSeries,
           markdown);
    nftw(deep.c_str(), RemoveEntry, 64, FTW_DEPTH | FTW_PHYS);
  }

  if (!coldDirectory.empty()) {
    mkdir(coldDirectory.c_str(), 0755);
    ColdImage cold{coldDirectory + "/walk.ext4", coldDirectory + "/mnt"};
    mkdir(cold.mountPoint.c_str(), 0755);
    const std::string make = "truncate -s 2G '" + cold.image + "' && mkfs.ext4 -q -F -N 300000 '" + cold.image + "'";
    if (std::system(make.c_str()) == 0 && cold.Mount()) {
      std::printf("building the tree in the image ...\n");
      BuildTree(cold.mountPoint);
      std::vector<Series> coldSeries = SeriesFor(cold.mountPoint);
      RunAll(coldSeries, std::max(1, runs / 2), [&cold] { cold.Remount(); });
      Report("Cold cache: the same tree in a loop-mounted ext4 image, mounted again before each run", coldSeries,
             markdown);
      cold.Unmount();
    } else {
      std::printf("no cold runs: the image could not be made or mounted (root and a loop device are needed)\n");
    }
    unlink(cold.image.c_str());
    rmdir(cold.mountPoint.c_str());
  }

  if (!markdownFile.empty()) std::ofstream(markdownFile) << markdown;
  if (chdir("/") != 0) std::printf("could not leave the tree\n");
  if (tree.empty()) nftw(root.c_str(), RemoveEntry, 64, FTW_DEPTH | FTW_PHYS);
  return 0;
}
