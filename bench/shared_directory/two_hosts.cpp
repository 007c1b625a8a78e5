// The two-host mode (see two_hosts.h). Every menu is a changer with a user of its own, each at
// its own pace: it adds entries of its own, deletes and renames them, and sorts the menu, as its
// screen shows them, while the others do the same. Each change is followed until every other
// screen that stayed on its main screen meanwhile shows it. At the end ARRAY.VLD must hold
// exactly the entries the changers' saves left.
#include "bench/shared_directory/two_hosts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/terminal/proc_stats.h"
#include "tests/e2e/menu_slots.h"
#include "tests/e2e/terminal_session.h"
#include "tests/e2e/two_mounts.h"
#include "tests/support/temp_dir.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Keeps the fraction of a millisecond: 1500 microseconds come out as 1.5.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the vector by value, so sorting leaves the caller's order alone. The rank is cut down to a
// whole index, with no interpolation: of ten values, 0.99 gives index 8 (0.99 * 9 = 8.91), the
// second largest, and 1 gives the largest. No values give 0.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

bool Shows(const e2e::TerminalSession& session, const std::string& text) { return session.Find(text).has_value(); }

// Both tests are needed: the prompt must stand in row 21, and no window offering ESC may be open
// over a main screen that still shows the prompt.
bool OnMainScreen(const e2e::TerminalSession& session) {
  return session.RowText(21).find("Your choice <A - Z>") != std::string::npos && !Shows(session, "ESC to quit");
}

// A notice that waits for a key: the entry went to another letter, or was not saved.
bool NoticeWaiting(const e2e::TerminalSession& session) {
  const std::string bottom = session.RowText(25);
  return bottom.find("meanwhile") != std::string::npos || bottom.find("No free letter") != std::string::npos;
}

// What a changer does next, drawn in Begin. It decides the keys sent, what Saved looks for in the
// file and which counter goes up.
enum class Kind { Add, Delete, Modify, Sort };

// One key step of a change: sent once `ready` holds; `keys` makes them from the screen then.
struct Step {
  // Polled once a pass by the main loop while the step is at the front of the queue, so it only
  // looks at the screen and does not wait.
  std::function<bool(const e2e::TerminalSession&)> ready;
  // Called once, just before the step is dropped. It may set the changer's `abandoned`, and it may
  // return an empty string, in which case nothing is sent.
  std::function<std::string(const e2e::TerminalSession&)> keys;
};

// A change runs through these in order and back to Idle. Keys sends the steps, DialogueOpen waits
// for the main screen or a notice, Saving waits for the file to show the change, and Notice
// answers late notices before the change is counted.
enum class Phase {
  Idle,
  Keys,
  DialogueOpen,
  Saving,
  Notice,
};

// One menu and its user. The steps made by Begin hold references to their Changer, so it must stay
// at the same address while steps are queued.
struct Changer {
  std::unique_ptr<e2e::TerminalSession> session;
  pid_t menuPid = 0;
  // Its index in the list of changers. It is part of every definition it makes, so no two changers
  // ever make the same one.
  int number = 0;
  // Only goes up, so a definition is not used again after a delete or a rename. Finding the name
  // in the file therefore proves that this very change was saved.
  int serial = 0;
  // Brought up to date only when a change is finished, so that at the end it holds what the saves
  // should have left.
  std::vector<std::string> own;  // its entries in the file, by definition
  Phase phase = Phase::Idle;
  Kind kind = Kind::Add;
  std::string target;  // delete, modify: its entry
  std::string result;  // add, modify: the new definition
  // Set by a step when the screen no longer allows the change. The rest of the steps are then
  // dropped and nothing is expected in the file.
  bool abandoned = false;
  // Set when a notice without "meanwhile" was answered: the entry found no free letter, so `own`
  // stays as it was.
  bool refused = false;
  std::deque<Step> steps;
  Clock::time_point nextAt, lastKeyAt, savedAt, noticeUntil;
  // Empty while a change is under way. Otherwise it is the moment the screen came to rest, which
  // tells whether it stayed on its main screen since a given save.
  std::optional<Clock::time_point> idleSince;
};

// A change followed to every screen: from its save (seen in the file) to each screen that stayed
// on its main screen in between.
struct Change {
  std::string definition;
  bool present = true;  // shown (an add, a rename) or gone (a delete)
  int by = 0;
  Clock::time_point keyAt, savedAt;
  // One place for each changer, by its number; empty until that screen shows the change.
  std::vector<std::optional<double>> shownMs;  // from the save
  // Same order as shownMs. Turned off when the screen opens a dialogue of its own or the entry is
  // changed again, so such a screen does not count as one that missed the change.
  std::vector<bool> watching;                  // screens still counted
};

// `saves` is the sum of adds, deletes, modifies and sorts. `moved` counts notices on top of that:
// an add that went to another letter is in both.
struct Counts {
  int saves = 0, adds = 0, deletes = 0, modifies = 0, sorts = 0, moved = 0, refused = 0, abandoned = 0;
};

// The screen's capital letter as the key a user types: 'C' becomes "c".
std::string Letter(char letter) { return std::string(1, static_cast<char>(letter - 'A' + 'a')); }

// Draws a change and queues its steps, but sends no key itself: the main loop plays the steps as
// the screen becomes ready for them. The screen is looked at here only to find a free letter for
// an add.
void Begin(Changer& changer, std::mt19937& random, const e2e::TerminalSession& screen) {
  std::uniform_int_distribution<int> roll(0, 9);
  const int r = roll(random);
  const size_t owned = changer.own.size();
  // With no entry it must add. With one, rolls 0 to 3 add, 4, 6 and 8 delete, 5 and 7 modify and 9
  // sorts. With two, it no longer adds: even rolls delete, 9 sorts and the other odd ones modify.
  // So a changer never owns more than two entries.
  if (owned == 0 || (owned < 2 && r < 4)) {
    changer.kind = Kind::Add;
  } else if (r == 9) {
    changer.kind = Kind::Sort;
  } else {
    changer.kind = r % 2 == 0 ? Kind::Delete : Kind::Modify;
  }
  changer.abandoned = changer.refused = false;
  changer.steps.clear();
  const auto always = [](const e2e::TerminalSession&) { return true; };
  if (changer.kind == Kind::Add) {
    const char free = e2e::FreeLetterOn(screen);
    if (free == 0) {
      // No letter is free on the screen, so the add becomes a sort, which the block below sets up.
      changer.kind = Kind::Sort;
    } else {
      changer.result = "m" + std::to_string(changer.number) + "-" + std::to_string(++changer.serial);
      // The definition, a "c" and an empty field, each ended with Enter.
      const std::string fields = changer.result + "\rc\r\r";
      changer.steps.push_back({always, [](const auto&) { return std::string(e2e::keys::kF2); }});
      // The letter is fixed now, before the prompt opens, unlike that of a delete or rename, which
      // is looked up once the prompt stands.
      changer.steps.push_back(
          {[](const auto& s) { return Shows(s, " ITEM       :"); }, [free](const auto&) { return Letter(free); }});
      // A letter that the screen showed free a moment before may be used by the time it is
      // typed (the screen showed another menu's change meanwhile): the user gives up.
      changer.steps.push_back({[](const auto& s) { return Shows(s, " DEFINITION :") || Shows(s, "already used"); },
                               [&changer, fields](const auto& s) {
                                 if (!Shows(s, "already used")) return fields;
                                 changer.abandoned = true;
                                 // The space answers the message, the Escape leaves the prompt.
                                 return std::string(" \x1b");
                               }});
      return;
    }
  }
  if (changer.kind == Kind::Sort) {
    changer.steps.push_back({always, [](const auto&) { return std::string(e2e::keys::kF5); }});
    changer.steps.push_back(
        {[](const auto& s) { return Shows(s, "Your choice <1 - 8>"); }, [](const auto&) { return std::string("6"); }});
    return;
  }
  // `owned` is at least 1 here: with no entries the kind was Add, and both an add and the sort it
  // may turn into have returned. Otherwise owned - 1 would wrap round.
  std::uniform_int_distribution<size_t> pick(0, owned - 1);
  changer.target = changer.own[pick(random)];
  const bool deleting = changer.kind == Kind::Delete;
  // Once the letter prompt is open the screen stands still: the letter is read from it then.
  const auto letterOfTarget = [&changer](const e2e::TerminalSession& s) {
    // Another menu's sort or add may have moved the entry since it was picked, so it is found by
    // its definition and not by a remembered letter.
    const char letter = e2e::LetterShowing(s, changer.target);
    if (letter != 0) return Letter(letter);
    // The entry is not on this screen, so the user closes the prompt with Escape and the change
    // counts as given up.
    changer.abandoned = true;
    return std::string("\x1b");
  };
  changer.steps.push_back(
      {always, [deleting](const auto&) { return std::string(deleting ? e2e::keys::kF3 : e2e::keys::kF4); }});
  changer.steps.push_back(
      {[deleting](const auto& s) { return Shows(s, deleting ? "Delete which item?" : "Modify which item?"); },
       letterOfTarget});
  // A delete is done after its letter; what follows is for a rename only.
  if (deleting) return;
  // The number is used up even if the rename is given up, so the serials may have gaps.
  changer.result = "m" + std::to_string(changer.number) + "-" + std::to_string(++changer.serial);
  const std::string renamed = changer.result + "\r";
  changer.steps.push_back({[&changer](const auto& s) { return changer.abandoned || Shows(s, "Your choice <1..4>"); },
                           [&changer](const auto&) { return changer.abandoned ? std::string() : std::string("1"); }});
  changer.steps.push_back({[&changer](const auto& s) { return changer.abandoned || Shows(s, " New definition :"); },
                           [&changer, renamed](const auto&) { return changer.abandoned ? std::string() : renamed; }});
  // This Escape is the last key of a rename, so the time from the last key runs from here and not
  // from the typing of the definition.
  changer.steps.push_back(
      {[&changer](const auto& s) { return changer.abandoned || Shows(s, "Your choice <1..4>"); },
       [&changer](const auto&) { return changer.abandoned ? std::string() : std::string("\x1b"); }});
}

// Whether the change is in the file.
bool Saved(const Changer& changer, const std::multiset<std::string>& file) {
  // No save will come, so there is nothing to wait for: true lets the change go on to its end.
  if (changer.abandoned) return true;
  switch (changer.kind) {
    case Kind::Add:
    // The new name alone is enough, since it has never been in the file before.
    case Kind::Modify: return file.count(changer.result) > 0;
    case Kind::Delete: return file.count(changer.target) == 0;
    case Kind::Sort: return true;  // the utilities window closes only after the save
  }
  return true;
}

// The two are not in the same unit of time: the CPU figure covers the whole measured interval, the
// wake-ups are already per minute. The report scales only the first.
struct RestFigures {
  double cpuMsPerMenu = 0;
  double wakeUpsPerMenuPerMinute = 0;
};

// Averages what the processes used over `seconds` while nobody types. `pids` must not be empty and
// `seconds` must be above 0, as both are divided by.
RestFigures AtRest(const std::vector<e2e::TerminalSession*>& sessions, const std::vector<pid_t>& pids, int seconds) {
  // Waits while still reading the terminals, so that what the menus write in the meantime is taken
  // up.
  const auto pump = [&](Clock::duration duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
      for (e2e::TerminalSession* session : sessions) session->ReadAvailable();
      std::this_thread::sleep_for(20ms);
    }
  };
  // Two seconds to settle, left out of the figures.
  pump(2s);
  std::vector<ProcessStats> before;
  for (const pid_t pid : pids) before.push_back(ReadProcessStats(pid).value_or(ProcessStats{}));
  pump(std::chrono::seconds(seconds));
  RestFigures figures;
  for (size_t i = 0; i < pids.size(); ++i) {
    const ProcessStats after = ReadProcessStats(pids[i]).value_or(ProcessStats{});
    figures.cpuMsPerMenu += static_cast<double>(after.cpuNanoseconds - before[i].cpuNanoseconds) / 1e6;
    // A voluntary switch is the process going to sleep by itself, so their number stands for the
    // wake-ups.
    figures.wakeUpsPerMenuPerMinute += static_cast<double>(after.voluntarySwitches - before[i].voluntarySwitches);
  }
  figures.cpuMsPerMenu /= static_cast<double>(pids.size());
  // With 4 menus, 20 seconds and 240 switches in all: 240 * 3 / 4 = 180 per menu and minute.
  figures.wakeUpsPerMenuPerMinute *= 60.0 / seconds / static_cast<double>(pids.size());
  return figures;
}

// Waits up to 60 seconds for all the sessions together. The count starts again in each round, so
// they must all be on the main screen in the same round.
bool AllOnMainScreen(const std::vector<e2e::TerminalSession*>& sessions) {
  const auto deadline = Clock::now() + 60s;
  size_t ready = 0;
  while (ready < sessions.size() && Clock::now() < deadline) {
    ready = 0;
    for (e2e::TerminalSession* session : sessions) {
      session->ReadAvailable();
      ready += OnMainScreen(*session) ? 1 : 0;
    }
    std::this_thread::sleep_for(10ms);
  }
  return ready == sessions.size();
}

// A menu in `directory`, its settings and printer in `local`: C: is the host's root, no
// settings file of the user's is read, nothing reaches a printer.
e2e::SessionOptions MenuOptions(const TempDir& local, const std::string& menu, const fs::path& directory) {
  e2e::SessionOptions options;
  options.argv = {menu};
  options.workingDirectory = directory;
  // Drive settings in the environment the bench was started from must not reach the menus.
  for (char drive = 'A'; drive <= 'Z'; ++drive)
    options.unsetEnvironment.push_back(std::string("VELDORIN_DRIVE_") + drive);
  options.setEnvironment["XDG_CONFIG_HOME"] = local.PathOf(".config");
  options.setEnvironment["VELDORIN_LPT1"] = local.PathOf("printer.out");
  return options;
}

const std::string kConfigFile = "E\r\n113\r\n27\r\nMAIN MENU\r\n\r\n0,\r\n";

// An entry for each of the 26 letters: the letter's line and four lines holding one space, so
// every letter starts out free.
std::string BlankItemFile() {
  std::string text;
  for (char letter = 'A'; letter <= 'Z'; ++letter) text += std::string(1, letter) + "\r\n \r\n \r\n \r\n \r\n";
  return text;
}

// The figure to compare the mounts with: as many menus as on both mounts together, in one local
// directory, left at rest for the same time.
RestFigures LocalRest(const TwoHostSettings& settings, const TempDir& local) {
  // Declared before the sessions, so it is destroyed after them and the menus do not lose their
  // directory while running.
  TempDir directory;
  directory.Write("VELDORIN.VLD", kConfigFile);
  directory.Write("ARRAY.VLD", BlankItemFile());
  std::vector<std::unique_ptr<e2e::TerminalSession>> sessions;
  std::vector<e2e::TerminalSession*> watched;
  std::vector<pid_t> pids;
  for (int i = 0; i < 2 * settings.menusPerHost; ++i) {
    sessions.push_back(std::make_unique<e2e::TerminalSession>(MenuOptions(local, settings.menu, directory.Path())));
    watched.push_back(sessions.back().get());
    pids.push_back(sessions.back()->Pid());
  }
  // Only reported: the figures are still taken.
  if (!AllOnMainScreen(watched)) std::printf("not every local menu reached its main screen\n");
  return AtRest(watched, pids, settings.restSeconds);
}

}  // namespace

// Measures the menus at rest, runs the changes, checks the file, then measures local menus and
// prints it all. It returns 0 on every path, also when nothing could be measured or entries were
// lost: the result is in the printed text.
int RunTwoHosts(const TwoHostSettings& settings) {
  // Declared before the changers, so that the sessions end before the mounts go.
  e2e::TwoMounts mounts;
  if (!mounts.Ready()) {
    std::printf("two hosts: the mounts cannot be made here (%s); nothing measured\n", mounts.WhyNot().c_str());
    return 0;
  }
  std::printf("two hosts: %s served by an sshd of its own, mounted twice with sshfs -o", mounts.Served().c_str());
  for (const std::string& option : e2e::ManualPageSshfsOptions()) std::printf(" %s", option.c_str());
  std::printf("; %d menus on each mount, the second mount's in their own hostname and PID namespace\n",
              settings.menusPerHost);
  mounts.Write("VELDORIN.VLD", kConfigFile);
  mounts.Write("ARRAY.VLD", BlankItemFile());
  TempDir local;

  // Sized once and never grown: the queued steps and `sessions` point into what it holds.
  std::vector<Changer> changers(static_cast<size_t>(2 * settings.menusPerHost));
  std::vector<e2e::TerminalSession*> sessions;
  for (size_t i = 0; i < changers.size(); ++i) {
    // With 3 menus per host, numbers 0 to 2 run on the first mount and 3 to 5 on the second.
    const bool second = static_cast<int>(i) >= settings.menusPerHost;
    e2e::SessionOptions options = MenuOptions(local, settings.menu, second ? mounts.Second() : mounts.First());
    if (second) options.argv = e2e::TwoMounts::SecondHost(settings.menu);
    changers[i].session = std::make_unique<e2e::TerminalSession>(options);
    changers[i].number = static_cast<int>(i);
    sessions.push_back(changers[i].session.get());
  }
  if (!AllOnMainScreen(sessions)) {
    std::printf("not every menu reached its main screen; the first shows:\n%s\n", sessions[0]->ScreenText().c_str());
    return 0;
  }
  std::vector<pid_t> pids;
  for (Changer& changer : changers) {
    // The pid of a session need not be the menu's own where SecondHost made the command line, so
    // the figures are read from the process found under it.
    changer.menuPid = e2e::ProgramUnder(changer.session->Pid());
    pids.push_back(changer.menuPid);
  }
  // Taken before the first change, while no menu has anything to save or to show.
  const RestFigures networkRest = AtRest(sessions, pids, settings.restSeconds);

  // The changes.
  std::mt19937 random(20240924);
  std::uniform_int_distribution<int> pauseMs(300, 1500);
  std::vector<Change> changes;
  Counts counts;
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(settings.seconds);
  for (Changer& changer : changers) {
    // Different first pauses, so that the menus do not all start at once.
    changer.nextAt = start + std::chrono::milliseconds(pauseMs(random));
    changer.idleSince = start;
  }
  // Set back a second so that the first pass reads the file at once.
  auto lastFileLook = start - 1s;
  auto settledAt = end + 3s;
  auto lastDoneAt = start;
  std::multiset<std::string> file;
  for (;;) {
    const auto now = Clock::now();
    bool busy = false;
    for (Changer& changer : changers) {
      changer.session->ReadAvailable();
      busy = busy || changer.phase != Phase::Idle;
    }
    // After the last change, the screens are read on for a while: it may still be on its way.
    if (busy || now < end) settledAt = now + 3s;
    if (now >= settledAt) break;
    // The way out when a change never finishes, as an open change keeps moving settledAt.
    if (now - end > 70s) {
      std::printf("changes still open a minute after the end; stopped\n");
      break;
    }
    // Read at most every 10 ms and shared by all changers in the pass. A save is seen only at such
    // a look, so savedAt can be a little later than the write itself.
    if (now - lastFileLook >= 10ms) {
      file = e2e::Values(e2e::DefinitionsIn(mounts.Read("ARRAY.VLD")));
      lastFileLook = now;
    }
    for (Changer& changer : changers) {
      e2e::TerminalSession& screen = *changer.session;
      switch (changer.phase) {
        case Phase::Idle:
          if (now < end && now >= changer.nextAt && OnMainScreen(screen)) {
            Begin(changer, random, screen);
            // Cleared before the first key goes out: from now on this screen no longer counts as
            // having stayed on its main screen.
            changer.idleSince.reset();
            changer.phase = Phase::Keys;
          }
          break;
        case Phase::Keys:
          if (!changer.steps.empty() && changer.steps.front().ready(screen)) {
            const std::string keys = changer.steps.front().keys(screen);
            changer.steps.pop_front();
            if (!keys.empty()) screen.Send(keys);
            // Overwritten at each step, so after the last one it holds the time of the user's last
            // key.
            changer.lastKeyAt = Clock::now();
            if (changer.abandoned) changer.steps.clear();
          }
          if (changer.steps.empty()) changer.phase = Phase::DialogueOpen;
          break;
        case Phase::DialogueOpen:
          // The dialogue has closed, or a notice stands in its place; only then is the file asked
          // about the change.
          if (NoticeWaiting(screen) || OnMainScreen(screen)) changer.phase = Phase::Saving;
          break;
        case Phase::Saving:
          if (NoticeWaiting(screen) || Saved(changer, file)) {
            changer.savedAt = Clock::now();
            changer.phase = Phase::Notice;
            changer.noticeUntil = Clock::now() + 300ms;
            // Followed on the other screens from this moment: those on their main screen now.
            const bool refusedNow = screen.RowText(25).find("No free letter") != std::string::npos;
            // Only a change that alters which entries a screen shows can be followed. A sort moves
            // them without adding or removing one.
            if (!changer.abandoned && !refusedNow && changer.kind != Kind::Sort) {
              Change change{changer.kind == Kind::Delete ? changer.target : changer.result,
                            changer.kind != Kind::Delete,
                            changer.number,
                            changer.lastKeyAt,
                            changer.savedAt,
                            std::vector<std::optional<double>>(changers.size()),
                            std::vector<bool>(changers.size())};
              // Only a screen that still shows the entry as it was is followed: one that never
              // showed the entry a delete takes away has nothing to show.
              for (size_t s = 0; s < changers.size(); ++s) {
                const e2e::TerminalSession& other = *changers[s].session;
                const bool before = changer.kind == Kind::Add ? e2e::LetterShowing(other, changer.result) == 0
                                                              : e2e::LetterShowing(other, changer.target) != 0;
                change.watching[s] =
                    s != static_cast<size_t>(changer.number) && changers[s].idleSince.has_value() && before;
              }
              // A later change of the same entry ends the following of the earlier one.
              for (Change& earlier : changes) {
                if (earlier.definition == change.definition || earlier.definition == changer.target) {
                  // Times already measured stay in shownMs; only screens still waited for are
                  // dropped.
                  std::fill(earlier.watching.begin(), earlier.watching.end(), false);
                }
              }
              changes.push_back(change);
            }
          }
          break;
        case Phase::Notice:
          // A notice may also come after the save was seen, so the change stays open until 300 ms
          // have passed without one.
          if (NoticeWaiting(screen)) {
            const bool moved = screen.RowText(25).find("meanwhile") != std::string::npos;
            counts.moved += moved ? 1 : 0;
            if (!moved) changer.refused = true;
            screen.Send(" ");
            changer.noticeUntil = Clock::now() + 300ms;
            // The notice must be gone before the next pass, or it would be answered and counted
            // again.
            screen.WaitFor([&] { return !NoticeWaiting(screen); }, 5s);
          } else if (Clock::now() >= changer.noticeUntil) {
            // Done: what the change left in the file, and from when it is followed on the screens.
            if (changer.abandoned) {
              ++counts.abandoned;
            } else if (changer.refused) {
              ++counts.refused;
            } else {
              ++counts.saves;
              switch (changer.kind) {
                case Kind::Add:
                  ++counts.adds;
                  changer.own.push_back(changer.result);
                  break;
                case Kind::Delete:
                  ++counts.deletes;
                  // From here on the entry is missing from `own`, so finding it in the file at the
                  // end would count as unexpected.
                  std::erase(changer.own, changer.target);
                  break;
                case Kind::Modify:
                  ++counts.modifies;
                  std::replace(changer.own.begin(), changer.own.end(), changer.target, changer.result);
                  break;
                case Kind::Sort: ++counts.sorts; break;
              }
            }
            changer.phase = Phase::Idle;
            // Later than this change's own savedAt and that of any change saved during the
            // dialogue, which is how the following below tells that the screen was away.
            changer.idleSince = Clock::now();
            lastDoneAt = *changer.idleSince;
            changer.nextAt = Clock::now() + std::chrono::milliseconds(pauseMs(random));
          }
          break;
      }
    }
    // Each change on each screen that stayed on its main screen.
    for (Change& change : changes) {
      for (size_t s = 0; s < changers.size(); ++s) {
        if (!change.watching[s] || change.shownMs[s]) continue;
        // Either in a dialogue now, or back from one after the save. With a save at 5.0 s and a
        // screen idle since 5.4 s, what it shows may have been drawn afresh on its return.
        if (!changers[s].idleSince || *changers[s].idleSince > change.savedAt) {
          change.watching[s] = false;  // its own dialogue covered the slots meanwhile
          continue;
        }
        // For an add or rename the entry must have a letter, for a delete it must have none.
        if ((e2e::LetterShowing(*changers[s].session, change.definition) != 0) == change.present) {
          change.shownMs[s] = Ms(Clock::now() - change.savedAt);
        }
      }
    }
    std::this_thread::sleep_for(2ms);
  }
  // Up to the last finished change, so the quiet wait at the end does not lower the rate.
  const double seconds = Ms(lastDoneAt - start) / 1000.0;

  // The entries the saves left, against the file.
  std::multiset<std::string> expected;
  for (const Changer& changer : changers) expected.insert(changer.own.begin(), changer.own.end());
  file = e2e::Values(e2e::DefinitionsIn(mounts.Read("ARRAY.VLD")));
  std::vector<std::string> lost, extra;
  // Multisets run in sorted order, as set_difference needs. With m0-1 and m1-2 expected and m0-1
  // and m3-1 in the file, m1-2 is lost and m3-1 is extra.
  std::set_difference(expected.begin(), expected.end(), file.begin(), file.end(), std::back_inserter(lost));
  std::set_difference(file.begin(), file.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  std::vector<std::string> leftBehind;
  // Looks in the served directory itself, not through a mount, for files the saves did not clear
  // away.
  for (const auto& entry : fs::directory_iterator(mounts.Served())) {
    const std::string name = entry.path().filename().string();
    if (name != "ARRAY.VLD" && name != "VELDORIN.VLD") leftBehind.push_back(name);
  }

  std::vector<double> fromSave, fromKey;
  int followed = 0, unseen = 0;
  for (const Change& change : changes) {
    for (size_t s = 0; s < changers.size(); ++s) {
      if (change.shownMs[s]) {
        ++followed;
        fromSave.push_back(*change.shownMs[s]);
        // Adds the time from the last key to the save: a save seen 120 ms after the key and shown
        // 80 ms later gives 80 from the save and 200 from the key.
        fromKey.push_back(*change.shownMs[s] + Ms(change.savedAt - change.keyAt));
      } else if (change.watching[s]) {
        // Still watched at the end and never shown. Screens that dropped out on the way are in
        // neither count.
        ++unseen;
        if (std::getenv("VLD_BENCH_DEBUG") != nullptr) {
          std::printf("unseen: %s %s by %d on %zu:\n%s\n", change.definition.c_str(), change.present ? "added" : "gone",
                      change.by, s, changers[s].session->ScreenText().c_str());
        }
      }
    }
  }
  const RestFigures localRest = LocalRest(settings, local);

  std::printf("changes for %.0f s by %zu menus: %d saves (%.2f a second): %d adds, %d deletes, %d modifies, %d sorts\n",
              seconds, changers.size(), counts.saves, counts.saves / seconds, counts.adds, counts.deletes,
              counts.modifies, counts.sorts);
  std::printf(
      "adds whose letter another menu took meanwhile: %d (each said where its entry went); refused for want "
      "of a free letter: %d; given up at a letter the screen no longer showed free: %d\n",
      counts.moved, counts.refused, counts.abandoned);
  std::printf(
      "entries lost: %zu; entries the file holds that no save left: %zu (of %zu expected, %zu held); files "
      "left beside ARRAY.VLD and VELDORIN.VLD: %zu\n",
      lost.size(), extra.size(), expected.size(), file.size(), leftBehind.size());
  for (const std::string& name : leftBehind) {
    const std::string bytes = mounts.Read(name);
    // Told apart by their first bytes; an item file starts with the line of letter A, as in
    // BlankItemFile.
    std::printf("  left beside them: %s (%zu bytes: %s)\n", name.c_str(), bytes.size(),
                bytes.starts_with("veldorin save lock") ? "a lock file"
                : bytes.starts_with("A\r\n")            ? "ARRAY.VLD"
                                                        : "?");
  }
  for (const std::string& definition : lost) std::printf("  lost: %s\n", definition.c_str());
  for (const std::string& definition : extra) std::printf("  not expected: %s\n", definition.c_str());
  std::printf(
      "a change on every other screen that stayed on its main screen (%d screens of changes followed, %d "
      "never showed it): from the save median %.0f ms, p99 %.0f ms, slowest %.0f ms; from the user's last key "
      "median %.0f ms, slowest %.0f ms\n",
      followed, unseen, Percentile(fromSave, 0.5), Percentile(fromSave, 0.99), Percentile(fromSave, 1),
      Percentile(fromKey, 0.5), Percentile(fromKey, 1));
  // Turns the CPU time of the interval into a minute's: measured over 30 seconds, it is doubled.
  const double perMinute = 60.0 / settings.restSeconds;
  std::printf(
      "at rest for %d s, per menu and minute: on the sshfs mounts %.2f ms CPU and %.1f wake-ups (each FUSE "
      "request the look at the files makes counts); on a local directory %.2f ms CPU and %.1f wake-ups\n",
      settings.restSeconds, networkRest.cpuMsPerMenu * perMinute, networkRest.wakeUpsPerMenuPerMinute,
      localRest.cpuMsPerMenu * perMinute, localRest.wakeUpsPerMenuPerMinute);
  return 0;
}

}  // namespace bench
