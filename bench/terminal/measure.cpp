// Times are taken on the steady clock right after each read of the terminal's output, so that a
// frame's time is the arrival of its last byte: the moment the screen stood complete.
#include "bench/terminal/measure.h"

#include <signal.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "bench/terminal/proc_stats.h"
#include "bench/terminal/repaint_budget.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// The time runs from the start given to WaitForFrame to the last byte; the bytes are those
// received since the count given to it.
struct Frame {
  double ms = 0;
  size_t bytes = 0;
};

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  // A floating-point duration keeps the fraction of a millisecond, which a plain cast to
  // milliseconds would cut off.
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Waits until `done` holds and no byte has come for the quiet time; the frame ends at the last
// byte that came. An empty `done` waits for any output at all.
std::optional<Frame> WaitForFrame(e2e::TerminalSession& session, Clock::time_point start, size_t bytesBefore,
                                  const ScreenTest& done, const MeasureOptions& options) {
  // If `done` holds already and no byte arrives, the frame ends at its start: 0 ms and 0 bytes,
  // returned after the quiet time.
  Clock::time_point lastByte = start;
  size_t seen = bytesBefore;
  bool complete = session.WaitFor(
      [&] {
        const Clock::time_point now = Clock::now();
        // A changed byte count is the sign of new output. Each arrival moves lastByte and so
        // restarts the quiet time. With a quiet time of 200 ms and bytes seen at 3 and 12 ms, the
        // wait ends at about 212 ms and the frame's time is 12 ms.
        if (session.BytesReceived() != seen) {
          seen = session.BytesReceived();
          lastByte = now;
        }
        const bool shown = done ? done(session) : seen > bytesBefore;
        return shown && now - lastByte >= options.quiet;
      },
      options.timeout);
  // Also the result for a program that shows the right screen but keeps writing without a quiet
  // gap until the timeout.
  if (!complete) return std::nullopt;
  // Measured to lastByte and not to now, so the quiet time itself is not part of the figure.
  return Frame{MillisecondsBetween(start, lastByte), session.BytesReceived() - bytesBefore};
}

// Returns nothing, so that the measuring functions, void themselves, can note a failed step and
// leave in one statement.
void Fail(const Subject& subject, const std::string& step, const e2e::TerminalSession& session,
          const MeasureOptions& options, Notes& notes) {
  notes.push_back(subject.name + ": " + step + " did not show within " + std::to_string(options.timeout.count()) +
                  " ms");
  if (options.verbose) std::cerr << notes.back() << "\n" << session.ScreenText() << "\n";
}

// The options are passed apart from the subject because MeasureChild starts a session with those
// of its child cycle; the subject only lends its name to the note. On a null result the note is
// already written, so callers just leave.
std::unique_ptr<e2e::TerminalSession> Start(const e2e::SessionOptions& sessionOptions, const Subject& subject,
                                            Notes& notes) {
  auto session = std::make_unique<e2e::TerminalSession>(sessionOptions);
  if (!session->Started()) {
    notes.push_back(subject.name + ": " + session->StartError());
    return nullptr;
  }
  return session;
}

}  // namespace

// A step that fails ends the session's measuring. Samples already pushed stay in `into`, but the
// figures worked out after the loop, such as the fastest key and CPU per key, are then missing for
// this run.
void MeasureKeys(const Subject& subject, const MeasureOptions& options, Samples& into, Notes& notes) {
  // Taken before the session is created, so the first frame's time includes starting the program.
  const Clock::time_point start = Clock::now();
  auto session = Start(subject.options, subject, notes);
  if (!session) return;
  std::optional<Frame> first = WaitForFrame(*session, start, 0, subject.ready, options);
  if (!first) return Fail(subject, "the first frame", *session, options, notes);
  into[figure::kFirstFrameMs].push_back(first->ms);
  into[figure::kFirstFrameBytes].push_back(static_cast<double>(first->bytes));
  // Every write from the start to the complete first frame.
  if (std::optional<ProcessStats> stats = ReadProcessStats(session->Pid())) {
    into[figure::kFirstFrameWrites].push_back(static_cast<double>(stats->writeCalls));
  }

  // Optional, so that a subject without a keyToFrame interaction, or without readable statistics,
  // adds no sample instead of a misleading zero.
  std::optional<double> fastest, slowest;
  std::optional<uint64_t> mostWrites;
  uint64_t keyCpuNanoseconds = 0;
  int keysMeasured = 0;
  for (const Interaction& interaction : subject.interactions) {
    // The state before the key is gathered first and the clock is read last, so that copying the
    // screen and reading /proc do not count towards the key's time.
    const Screen before = TakeScreen(*session);
    const size_t bytesBefore = session->BytesReceived();
    const std::optional<ProcessStats> statsBefore = ReadProcessStats(session->Pid());
    const Clock::time_point pressed = Clock::now();
    interaction.press(*session);
    std::optional<Frame> frame = WaitForFrame(*session, pressed, bytesBefore, interaction.done, options);
    if (!frame) return Fail(subject, interaction.name, *session, options, notes);
    // Read once the frame has gone quiet, so CPU time and writes cover the whole reaction to the
    // key, including work done after its last byte.
    const std::optional<ProcessStats> statsAfter = ReadProcessStats(session->Pid());
    if (interaction.keyToFrame && statsBefore && statsAfter) {
      // The kernel's counters run from the start of the process, so a single key's share is the
      // difference between two readings.
      const uint64_t writes = statsAfter->writeCalls - statsBefore->writeCalls;
      mostWrites = std::max(mostWrites.value_or(0), writes);
      keyCpuNanoseconds += statsAfter->cpuNanoseconds - statsBefore->cpuNanoseconds;
      ++keysMeasured;
    }
    into[figure::InteractionMs(interaction.name)].push_back(frame->ms);
    into[figure::InteractionBytes(interaction.name)].push_back(static_cast<double>(frame->bytes));
    if (interaction.loneEscape) into[figure::kLoneEscapeMs].push_back(frame->ms);
    if (interaction.keyToFrame) {
      fastest = std::min(fastest.value_or(frame->ms), frame->ms);
      slowest = std::max(slowest.value_or(frame->ms), frame->ms);
    }
    if (interaction.repaintBudget) {
      // Compares the two complete screens, so cells that changed and changed back in between cost
      // nothing in the budget.
      const RepaintBudget budget = BudgetOf(before, TakeScreen(*session));
      into[figure::kBudgetBytes].push_back(static_cast<double>(budget.bytes));
      into[figure::kBudgetCells].push_back(static_cast<double>(budget.changedCells));
    }
  }
  if (mostWrites) into[figure::kMostWritesAFrame].push_back(static_cast<double>(*mostWrites));
  // The mean over the keys with statistics on both sides, turned from nanoseconds to milliseconds:
  // 2,000,000 ns over 4 keys gives 0.5 ms. The test keeps the division from having a zero divisor.
  if (keysMeasured > 0)
    into[figure::kCpuPerKeyMs].push_back(static_cast<double>(keyCpuNanoseconds) / 1e6 / keysMeasured);
  // One extreme per run goes in, so the report's median is that of the runs' fastest keys, not of
  // all keys together.
  if (fastest) into[figure::kFastestKeyMs].push_back(*fastest);
  if (slowest) into[figure::kSlowestKeyMs].push_back(*slowest);
}

// Walks one cycle in a session of its own: menu, launch, child running, child ended, prompt,
// answer, menu again. Each step waits for the one before, and a failed step leaves the later
// figures without a sample.
void MeasureChild(const Subject& subject, const MeasureOptions& options, Samples& into, Notes& notes) {
  if (!subject.child) return;
  const ChildCycle& cycle = *subject.child;
  auto session = Start(cycle.options, subject, notes);
  if (!session) return;
  if (!WaitForFrame(*session, Clock::now(), 0, cycle.ready, options)) {
    return Fail(subject, "the menu before the launch", *session, options, notes);
  }
  cycle.launch(*session);
  std::optional<pid_t> child;
  session->WaitFor(
      [&] {
        // Asks /proc instead of the screen, since a child need not print anything. It has to be a
        // direct child of the session's process with exactly this command name.
        child = FindChild(session->Pid(), cycle.childName);
        return child.has_value();
      },
      options.timeout);
  if (!child) return Fail(subject, "the launched " + cycle.childName, *session, options, notes);
  // Lets the launch settle before memory is read. The statistics are those of the session's own
  // process, which waits, not of the child.
  session->Pump(options.childSettle);
  if (std::optional<ProcessStats> stats = ReadProcessStats(session->Pid())) {
    into[figure::kChildResidentKb].push_back(static_cast<double>(stats->residentKb));
    into[figure::kChildPeakKb].push_back(static_cast<double>(stats->peakResidentKb));
    into[figure::kChildPssKb].push_back(static_cast<double>(stats->proportionalKb));
  }

  size_t bytesBefore = session->BytesReceived();
  const Clock::time_point ended = Clock::now();
  // The byte count and the clock are read before the signal, so the prompt's output cannot be
  // missed and the time includes the child's own ending.
  kill(*child, SIGTERM);
  std::optional<Frame> prompt = WaitForFrame(*session, ended, bytesBefore, cycle.prompt, options);
  if (!prompt) return Fail(subject, "the prompt after the child", *session, options, notes);
  into[figure::kChildEndToPromptMs].push_back(prompt->ms);

  bytesBefore = session->BytesReceived();
  const Clock::time_point answered = Clock::now();
  cycle.answer(*session);
  std::optional<Frame> back = WaitForFrame(*session, answered, bytesBefore, cycle.back, options);
  if (!back) return Fail(subject, "the menu after the prompt", *session, options, notes);
  into[figure::kAnswerToMenuMs].push_back(back->ms);
  // Leave a peer's loop by its own Esc, so that nothing it started outlives the session.
  session->Send("\x1b");
  // The wait is bounded and its result unused: every figure has been taken by now.
  session->WaitForExit(std::chrono::milliseconds(1500));
}

void MeasureRest(const std::vector<Subject>& subjects, std::chrono::seconds rest, const MeasureOptions& options,
                 std::map<std::string, Samples>& into, Notes& notes) {
  // Runs parallel to subjects, before and bytesBefore. A session that failed keeps its place as a
  // null pointer; leaving it out would shift the indexes and credit figures to the wrong program.
  std::vector<std::unique_ptr<e2e::TerminalSession>> sessions;
  for (const Subject& subject : subjects) {
    auto session = Start(subject.options, subject, notes);
    if (session && !WaitForFrame(*session, Clock::now(), 0, subject.ready, options)) {
      Fail(subject, "the first frame", *session, options, notes);
      session.reset();
    }
    sessions.push_back(std::move(session));
  }
  std::vector<std::optional<ProcessStats>> before;
  std::vector<size_t> bytesBefore;
  // A second pass, begun when every program stands at its first screen, so the baselines are read
  // close to the start of the sleep and not while later programs are still starting.
  for (auto& session : sessions) {
    before.push_back(session ? ReadProcessStats(session->Pid()) : std::nullopt);
    bytesBefore.push_back(session ? session->BytesReceived() : 0);
  }
  // The harness sleeps meanwhile: a program's output waits in its terminal.
  std::this_thread::sleep_for(rest);
  for (size_t i = 0; i < sessions.size(); ++i) {
    if (!sessions[i] || !before[i]) continue;
    std::optional<ProcessStats> after = ReadProcessStats(sessions[i]->Pid());
    if (!after) {
      notes.push_back(subjects[i].name + ": ended while at rest");
      continue;
    }
    // Collects the output that waited in the terminal. It comes after the statistics are read, so
    // that draining cannot add to the counters.
    sessions[i]->Pump(std::chrono::milliseconds(20));
    Samples& samples = into[subjects[i].name];
    samples[figure::kRestCpuMs].push_back(static_cast<double>(after->cpuNanoseconds - before[i]->cpuNanoseconds) / 1e6);
    // Wake-ups are counted as context switches of both kinds: 40 + 3 before and 42 + 3 after make
    // 2.
    samples[figure::kRestWakeups].push_back(
        static_cast<double>((after->voluntarySwitches + after->involuntarySwitches) -
                            (before[i]->voluntarySwitches + before[i]->involuntarySwitches)));
    samples[figure::kRestBytes].push_back(static_cast<double>(sessions[i]->BytesReceived() - bytesBefore[i]));
    samples[figure::kRestResidentKb].push_back(static_cast<double>(after->residentKb));
    samples[figure::kRestPeakKb].push_back(static_cast<double>(after->peakResidentKb));
    samples[figure::kRestPssKb].push_back(static_cast<double>(after->proportionalKb));
  }
}

}  // namespace bench
