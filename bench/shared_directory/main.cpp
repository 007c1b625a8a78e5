// Many menus on one directory, each in its own 80x25 pseudo-terminal: a few of them add and
// delete entries at the same moment, and every screen is watched until it shows every change.
// Prints how long the changes took to reach all screens, whether any was lost, and what an idle
// menu costs: its PSS, and the CPU time and wake-ups of all of them at rest.
//
//   shared_directory_bench --menu PATH [--menus N] [--changers K] [--rounds R] [--rest-seconds S]
//   shared_directory_bench --menu PATH --two-hosts [--menus-per-host N] [--seconds S] [--rest-seconds S]
//
// --two-hosts: the directory on a file server instead, mounted twice (two_hosts.h).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/shared_directory/two_hosts.h"
#include "bench/terminal/proc_stats.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Settings {
  std::string menu;
  int menus = 500;
  int changers = 10;
  int rounds = 6;  // add, delete, add, ...: the last round with an odd count deletes
  int restSeconds = 60;
};

Settings ParseArguments(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--menu") settings.menu = std::filesystem::absolute(value).string();  // it starts elsewhere
    if (flag == "--menus") settings.menus = std::stoi(value);
    if (flag == "--changers") settings.changers = std::stoi(value);
    if (flag == "--rounds") settings.rounds = std::stoi(value);
    if (flag == "--rest-seconds") settings.restSeconds = std::stoi(value);
  }
  settings.changers = std::clamp(settings.changers, 1, std::min(26, settings.menus));
  return settings;
}

std::string BlankArrayFile() {
  std::string text;
  for (char letter = 'A'; letter <= 'Z'; ++letter) text += std::string(1, letter) + "\r\n \r\n \r\n \r\n \r\n";
  return text;
}

// Proportional set size from smaps_rollup, in kB: what one process costs when its pages are
// shared with the others.
uint64_t ProportionalKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Pss:", 0) == 0) return std::strtoull(line.c_str() + 4, nullptr, 10);
  }
  return 0;
}

std::string Definition(int changer, int round) {
  return "Menu " + std::to_string(changer) + " round " + std::to_string(round);
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

// Reads every session's output for `duration`, without blocking on any one of them.
void PumpAll(std::vector<std::unique_ptr<e2e::TerminalSession>>& sessions, Clock::duration duration) {
  const auto end = Clock::now() + duration;
  while (Clock::now() < end) {
    for (auto& session : sessions) session->ReadAvailable();
    std::this_thread::sleep_for(5ms);
  }
}

}  // namespace

// The two-host mode's settings, from the same command line.
bench::TwoHostSettings TwoHostArguments(int argc, char** argv, const std::string& menu) {
  bench::TwoHostSettings settings;
  settings.menu = menu;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--menus-per-host") settings.menusPerHost = std::max(1, std::stoi(argv[i + 1]));
    if (flag == "--seconds") settings.seconds = std::stoi(argv[i + 1]);
    if (flag == "--rest-seconds") settings.restSeconds = std::stoi(argv[i + 1]);
  }
  return settings;
}

bool TwoHostMode(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--two-hosts") return true;
  }
  return false;
}

int main(int argc, char** argv) {
  if (TwoHostMode(argc, argv)) {
    std::string menu;
    for (int i = 1; i + 1 < argc; ++i) {
      if (std::string(argv[i]) == "--menu") menu = std::filesystem::absolute(argv[i + 1]).string();
    }
    if (menu.empty()) {
      std::fprintf(stderr, "usage: %s --menu PATH --two-hosts [--menus-per-host N] [--seconds S] [--rest-seconds S]\n",
                   argv[0]);
      return 2;
    }
    return bench::RunTwoHosts(TwoHostArguments(argc, argv, menu));
  }
  const Settings settings = ParseArguments(argc, argv);
  if (settings.menu.empty()) {
    std::fprintf(stderr, "usage: %s --menu PATH [--menus N] [--changers K] [--rounds R] [--rest-seconds S]\n", argv[0]);
    return 2;
  }
  TempDir directory;
  directory.Write("VELDORIN.VLD", "E\r\n113\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n");
  directory.Write("ARRAY.VLD", BlankArrayFile());

  std::vector<std::unique_ptr<e2e::TerminalSession>> sessions;
  for (int i = 0; i < settings.menus; ++i) {
    e2e::SessionOptions options;
    options.argv = {settings.menu};
    options.workingDirectory = directory.Path();
    options.setEnvironment["VELDORIN_LPT1"] = directory.PathOf("printer.out");
    sessions.push_back(std::make_unique<e2e::TerminalSession>(options));
    if (!sessions.back()->Started()) {
      std::fprintf(stderr, "menu %d did not start: %s\n", i, sessions.back()->StartError().c_str());
      return 1;
    }
    sessions.back()->ReadAvailable();
  }
  const auto started = Clock::now();
  size_t ready = 0;
  while (ready < sessions.size() && Clock::now() - started < 120s) {
    ready = 0;
    for (auto& session : sessions) {
      session->ReadAvailable();
      ready += session->RowText(21).find("Your choice") != std::string::npos ? 1 : 0;
    }
    std::this_thread::sleep_for(10ms);
  }
  std::printf("%zu of %d menus on their main screen\n", ready, settings.menus);
  if (ready < sessions.size()) std::printf("the first menu shows:\n%s\n", sessions[0]->ScreenText().c_str());

  // At rest: nothing changes; the clock may turn over once a minute.
  PumpAll(sessions, 2s);
  std::vector<bench::ProcessStats> before;
  for (auto& session : sessions)
    before.push_back(bench::ReadProcessStats(session->Pid()).value_or(bench::ProcessStats{}));
  PumpAll(sessions, std::chrono::seconds(settings.restSeconds));
  uint64_t cpuNs = 0, wakeUps = 0;
  std::vector<double> pss;
  for (size_t i = 0; i < sessions.size(); ++i) {
    const bench::ProcessStats after = bench::ReadProcessStats(sessions[i]->Pid()).value_or(bench::ProcessStats{});
    cpuNs += after.cpuNanoseconds - before[i].cpuNanoseconds;
    wakeUps += after.voluntarySwitches - before[i].voluntarySwitches;
    pss.push_back(static_cast<double>(ProportionalKb(sessions[i]->Pid())));
  }
  std::printf(
      "at rest for %d s: CPU of all menus %.1f ms in total (%.3f ms per menu), %llu wake-ups in total "
      "(%.2f per menu per minute)\n",
      settings.restSeconds, static_cast<double>(cpuNs) / 1e6,
      static_cast<double>(cpuNs) / 1e6 / static_cast<double>(sessions.size()), static_cast<unsigned long long>(wakeUps),
      static_cast<double>(wakeUps) / static_cast<double>(sessions.size()) * 60.0 / settings.restSeconds);
  std::printf("PSS per idle menu: median %.0f kB (min %.0f, max %.0f)\n", Percentile(pss, 0.5), Percentile(pss, 0),
              Percentile(pss, 1));

  // The changers, the first K menus, each on its own letter, all at once.
  int lost = 0;
  for (int round = 0; round < settings.rounds; ++round) {
    const bool adding = round % 2 == 0;
    const auto sent = Clock::now();
    for (int c = 0; c < settings.changers; ++c) {
      const std::string letter(1, static_cast<char>('a' + c));
      if (adding) {
        sessions[static_cast<size_t>(c)]->Send(std::string(e2e::keys::kF2) + letter);
      } else {
        sessions[static_cast<size_t>(c)]->Send(std::string(e2e::keys::kF3) + letter);
      }
    }
    if (adding) {
      // The add form asks for the definition, the drive, the directory and the program.
      PumpAll(sessions, 100ms);
      for (int c = 0; c < settings.changers; ++c)
        sessions[static_cast<size_t>(c)]->Send(Definition(c, round) + "\rc\r\\M\rM\r");
    }
    std::vector<double> seenMs(sessions.size(), -1);
    size_t seen = 0;
    while (seen < sessions.size() && Clock::now() - sent < 10s) {
      for (size_t i = 0; i < sessions.size(); ++i) {
        if (seenMs[i] >= 0) continue;
        sessions[i]->ReadAvailable();
        const std::string screen = sessions[i]->ScreenText();
        bool all = true;
        for (int c = 0; c < settings.changers && all; ++c) {
          const std::string text = Definition(c, round - (adding ? 0 : 1));
          all = (screen.find(text) != std::string::npos) == adding;
        }
        if (all) {
          seenMs[i] = Milliseconds(Clock::now() - sent);
          ++seen;
        }
      }
      std::this_thread::sleep_for(2ms);
    }
    std::vector<double> times;
    int late = 0;
    for (const double ms : seenMs) {
      if (ms >= 0) times.push_back(ms);
      if (ms < 0 || ms > 1000) ++late;
    }
    lost += static_cast<int>(sessions.size() - times.size());
    std::printf(
        "round %d (%s %d entries): every change on %zu of %zu screens; from the keys: median %.0f ms, "
        "p99 %.0f ms, max %.0f ms; %d screens later than 1 s\n",
        round, adding ? "add" : "delete", settings.changers, times.size(), sessions.size(), Percentile(times, 0.5),
        Percentile(times, 0.99), Percentile(times, 1), late);
    PumpAll(sessions, 300ms);
  }

  const std::string file = directory.Read("ARRAY.VLD");
  const int lastRound = settings.rounds - 1;
  int inFile = 0;
  for (int c = 0; c < settings.changers; ++c)
    inFile += file.find(Definition(c, lastRound - (lastRound % 2))) != std::string::npos ? 1 : 0;
  const int expected = lastRound % 2 == 0 ? settings.changers : 0;
  std::printf("ARRAY.VLD at the end holds %d of the %d entries it should; screens that missed a change: %d\n", inFile,
              expected, lost);
  return 0;
}
