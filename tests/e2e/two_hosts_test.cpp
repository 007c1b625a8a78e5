// One menu directory on a file server, used from two hosts: the directory served by an sshd of
// the test's own and mounted twice with sshfs, a menu on each mount, the second one in its own
// hostname and PID namespace (another host to the save lock). Changes made on both at the same
// moment lose no entry, and a change saved through one mount shows on the other's screen.
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/menu_slots.h"
#include "tests/e2e/program_session.h"
#include "tests/e2e/two_mounts.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough for a loaded machine; the time a change takes is measured on its own.
constexpr auto kGenerous = 30s;

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Whether every screen shows exactly these definitions.
bool ShowsExactly(const TerminalSession& session, const std::multiset<std::string>& definitions) {
  std::multiset<std::string> shown;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string slot = SlotOnScreen(session, letter);
    if (!slot.empty()) shown.insert(slot);
  }
  return shown == definitions;
}

class TwoHosts : public ::testing::Test {
 protected:
  void SetUp() override {
    mounts = std::make_unique<TwoMounts>();
    if (!mounts->Ready()) GTEST_SKIP() << "two sshfs mounts of one directory cannot be made here: " << mounts->WhyNot();
    Serve("VELDORIN.VLD", DefaultConfigFile());
  }

  void Serve(const std::string& name, const std::string& bytes) const { mounts->Write(name, bytes); }
  std::string Served(const std::string& name) const { return mounts->Read(name); }

  // A menu on the first mount, or on the second one as another host.
  std::unique_ptr<TerminalSession> StartMenu(bool secondHost) {
    SessionOptions options = ProgramOptions(local, kVeldorin);
    options.workingDirectory = secondHost ? mounts->Second() : mounts->First();
    if (secondHost) options.argv = TwoMounts::SecondHost(kVeldorin);
    auto session = std::make_unique<TerminalSession>(options);
    EXPECT_TRUE(session->Started()) << session->StartError();
    EXPECT_TRUE(WaitForMainScreen(*session)) << session->ScreenText();
    return session;
  }

  // Once the dialogue has gone: a notice that the entry went elsewhere is read and answered.
  static std::string FinishChange(TerminalSession& session) {
    EXPECT_TRUE(session.WaitFor([&] { return session.Find("ESC to quit") == std::nullopt; }, kGenerous))
        << session.ScreenText();
    session.WaitForQuiet();
    const std::string bottom = Trimmed(session.RowText(25));
    const bool notice = bottom.find("meanwhile") != std::string::npos || bottom.find("No free") != std::string::npos;
    if (notice) {
      session.Send("x");
      EXPECT_TRUE(session.WaitFor([&] { return session.RowText(25).find("meanwhile") == std::string::npos; }))
          << session.ScreenText();
    }
    EXPECT_TRUE(WaitForMainScreen(session)) << session.ScreenText();
    return notice ? bottom : "";
  }

  // Until the screen shows what the file holds, each entry in its letter: a letter free on the
  // screen is then free in the menu's table too, and the add dialogue takes it.
  void WaitUntilShowingTheFile(TerminalSession& session) const {
    const auto showsTheFile = [&] {
      const std::map<char, std::string> file = DefinitionsIn(Served("ARRAY.VLD"));
      for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto entry = file.find(letter);
        if (SlotOnScreen(session, letter) != (entry == file.end() ? "" : entry->second)) return false;
      }
      return true;
    };
    EXPECT_TRUE(session.WaitFor(showsTheFile, kGenerous)) << session.ScreenText();
  }

  // The add form opened and its letter given; the fields follow with TypeFields.
  static void OpenAdd(TerminalSession& session, char letter) {
    session.Send(keys::kF2);
    ASSERT_TRUE(session.WaitForText(" ITEM       :")) << session.ScreenText();
    session.Send(std::string(1, static_cast<char>(letter - 'A' + 'a')));
    ASSERT_TRUE(session.WaitForText(" DEFINITION :")) << session.ScreenText();
  }
  static void TypeFields(TerminalSession& session, const std::string& definition) {
    session.Send(definition + "\rc\r\r");
  }

  std::unique_ptr<TwoMounts> mounts;
  TempDir local;  // the settings and the printer of both menus, off the mounts
};

TEST_F(TwoHosts, BothAddingAtTheSameMomentFiveTimesKeepAllTenEntries) {
  Serve("ARRAY.VLD", ArrayFile({}));
  auto first = StartMenu(false);
  auto second = StartMenu(true);
  std::multiset<std::string> added;
  int notices = 0;
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Both take the letter that both screens show free, at the same moment.
    const char letter = static_cast<char>('A' + 2 * (round - 1));
    OpenAdd(*first, letter);
    OpenAdd(*second, letter);
    const std::string mine = "First " + std::to_string(round), theirs = "Second " + std::to_string(round);
    TypeFields(*first, mine);
    TypeFields(*second, theirs);
    notices += FinishChange(*first).empty() ? 0 : 1;
    notices += FinishChange(*second).empty() ? 0 : 1;
    added.insert(mine);
    added.insert(theirs);
  }
  EXPECT_EQ(Values(DefinitionsIn(Served("ARRAY.VLD"))), added) << Served("ARRAY.VLD");
  EXPECT_EQ(notices, 5) << "one of each pair found its letter taken and said where the entry went";
  for (TerminalSession* session : {first.get(), second.get()}) {
    EXPECT_TRUE(session->WaitFor([&] { return ShowsExactly(*session, added); }, kGenerous)) << session->ScreenText();
  }
  for (const auto& entry : std::filesystem::directory_iterator(mounts->Served())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "ARRAY.VLD" || name == "VELDORIN.VLD") << name << " left behind";
  }
}

TEST_F(TwoHosts, DeletesAddsAndSortsOnBothHostsLoseNothing) {
  Serve("ARRAY.VLD", ArrayFile({{'A', "Hotel", 'C', "\\H", "H"},
                                {'B', "Golf", 'C', "\\G", "G"},
                                {'C', "Foxtrot", 'C', "\\F", "F"},
                                {'D', "Echo", 'C', "\\E", "E"},
                                {'E', "Delta", 'C', "\\D", "D"},
                                {'F', "Charlie", 'C', "\\C", "C"},
                                {'G', "Bravo", 'C', "\\B", "B"},
                                {'H', "Alpha", 'C', "\\A", "A"}}));
  auto first = StartMenu(false);
  auto second = StartMenu(true);
  const auto deleteShown = [](TerminalSession& session, const std::string& definition) {
    const char letter = LetterShowing(session, definition);
    ASSERT_NE(letter, 0) << definition << " is not on the screen:\n" << session.ScreenText();
    session.Send(keys::kF3);
    ASSERT_TRUE(session.WaitForText("Delete which item?")) << session.ScreenText();
    session.Send(std::string(1, letter));
  };
  const auto sort = [](TerminalSession& session) {
    session.Send(keys::kF5);
    ASSERT_TRUE(session.WaitForText("Your choice <1 - 8>")) << session.ScreenText();
    session.Send("6");
  };

  // A delete on one host and a sort on the other, at the same moment.
  deleteShown(*first, "Golf");
  sort(*second);
  FinishChange(*first);
  FinishChange(*second);

  // An add and a delete at the same moment, each from what its own screen shows.
  WaitUntilShowingTheFile(*first);
  OpenAdd(*first, FreeLetterOn(*first));
  deleteShown(*second, "Echo");
  TypeFields(*first, "India");
  FinishChange(*first);
  FinishChange(*second);

  // Both sort; then a delete and an add at the same moment.
  sort(*first);
  sort(*second);
  FinishChange(*first);
  FinishChange(*second);
  WaitUntilShowingTheFile(*second);
  deleteShown(*first, "Alpha");
  OpenAdd(*second, FreeLetterOn(*second));
  TypeFields(*second, "Juliet");
  FinishChange(*first);
  FinishChange(*second);

  const std::multiset<std::string> expected = {"Hotel", "Foxtrot", "Delta", "Charlie", "Bravo", "India", "Juliet"};
  EXPECT_EQ(Values(DefinitionsIn(Served("ARRAY.VLD"))), expected) << Served("ARRAY.VLD");
  for (TerminalSession* session : {first.get(), second.get()}) {
    EXPECT_TRUE(session->WaitFor([&] { return ShowsExactly(*session, expected); }, kGenerous)) << session->ScreenText();
  }
}

// A file system client keeps a file's size a while: a file that another host has just made
// longer must still be read whole by a save, else the entries past the old size would be lost.
TEST_F(TwoHosts, ASaveReadsWholeAFileThatAnotherHostHasJustMadeLonger) {
  const std::string shorter = ArrayFile({{'A', "Calc", 'C', "\\CALC", "CALC"}, {'B', "Words", 'C', "\\WP", "WP"}});
  const std::string longer = ArrayFile({{'A', "Calc", 'C', "\\CALC", "CALC"},
                                        {'B', "Words", 'C', "\\WP", "WP"},
                                        {'Y', "Yearly accounts of the office", 'D', "\\ACCOUNTS\\YEARLY", "YEARLY"},
                                        {'Z', "Zoo of all the office's games", 'D', "\\GAMES\\ZOO", "ZOO"}});
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Serve("ARRAY.VLD", shorter);
    auto menu = StartMenu(true);
    menu->Pump(1500ms);  // it has looked at the file, and its client keeps the size it saw
    menu->Send(keys::kF3);
    ASSERT_TRUE(menu->WaitForText("Delete which item?")) << menu->ScreenText();
    // Another host saves a longer file, as a rename, and this menu deletes B at once.
    Serve("ARRAY.VLD.new", longer);
    ASSERT_EQ(std::rename((mounts->Served() / "ARRAY.VLD.new").c_str(), (mounts->Served() / "ARRAY.VLD").c_str()), 0);
    menu->Send("b");
    FinishChange(*menu);
    EXPECT_EQ(Served("ARRAY.VLD"),
              ArrayFile({{'A', "Calc", 'C', "\\CALC", "CALC"},
                         {'Y', "Yearly accounts of the office", 'D', "\\ACCOUNTS\\YEARLY", "YEARLY"},
                         {'Z', "Zoo of all the office's games", 'D', "\\GAMES\\ZOO", "ZOO"}}));
  }
}

// Another host's change shows on the main screen without a key: the time it takes is printed;
// the test waits for it generously, so that a loaded machine does not fail it.
TEST_F(TwoHosts, AChangeOnOneHostShowsOnTheOthersScreenWithoutAKey) {
  Serve("ARRAY.VLD", ArrayFile({}));
  auto first = StartMenu(false);
  auto second = StartMenu(true);
  double slowestMs = 0;
  for (int change = 0; change < 6; ++change) {
    TerminalSession& saver = change % 2 == 0 ? *first : *second;
    TerminalSession& watcher = change % 2 == 0 ? *second : *first;
    const std::string definition = "Change " + std::to_string(change);
    OpenAdd(saver, FreeLetterOn(saver));
    saver.Send(definition + "\rc\r");
    const auto sent = Clock::now();
    saver.Send("\r");  // the program's name, the last field: the save
    const bool shown = watcher.WaitFor([&] { return LetterShowing(watcher, definition) != 0; }, kGenerous);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    EXPECT_TRUE(shown) << watcher.ScreenText();
    slowestMs = std::max(slowestMs, ms);
    std::printf("change %d on the %s host's screen after %.0f ms\n", change, change % 2 == 0 ? "second" : "first", ms);
    FinishChange(saver);
  }
  RecordProperty("slowest_ms", static_cast<int>(slowestMs));
  std::printf("slowest: %.0f ms (the promise: 2000 ms)\n", slowestMs);
}

}  // namespace
}  // namespace e2e
