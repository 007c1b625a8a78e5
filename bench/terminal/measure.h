// One pass over a program: its first frame, each key to its frame, a launched child, and the
// program at rest. Figures go into a table of samples by name, one sample a run.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "bench/terminal/subjects.h"

namespace bench {

struct MeasureOptions {
  std::chrono::milliseconds quiet{200};     // a frame is complete once no byte came for this long
  std::chrono::milliseconds timeout{8000};  // a step that shows nothing by then has failed
  std::chrono::milliseconds childSettle{300};
  bool verbose = false;  // print the screen of a step that failed
};

// Figure name to samples; the names are those of the report's rows.
using Samples = std::map<std::string, std::vector<double>>;

// Notes of what went wrong, for the report.
using Notes = std::vector<std::string>;

// Start, first frame and every interaction, in one session.
void MeasureKeys(const Subject& subject, const MeasureOptions& options, Samples& into, Notes& notes);

// A launched child: memory of the waiting side, the child's end to the prompt and back.
void MeasureChild(const Subject& subject, const MeasureOptions& options, Samples& into, Notes& notes);

// Every subject at once on its first screen for `rest`: CPU time, wake-ups, bytes, memory.
void MeasureRest(const std::vector<Subject>& subjects, std::chrono::seconds rest, const MeasureOptions& options,
                 std::map<std::string, Samples>& into, Notes& notes);

// Names of the figures.
namespace figure {
inline const std::string kFirstFrameMs = "first frame ms";
inline const std::string kFirstFrameBytes = "first frame bytes";
inline std::string InteractionMs(const std::string& name) { return name + " ms"; }
inline std::string InteractionBytes(const std::string& name) { return name + " bytes"; }
inline const std::string kBudgetBytes = "ideal repaint bytes";
inline const std::string kBudgetCells = "changed cells";
inline const std::string kLoneEscapeMs = "lone Esc ms";
inline const std::string kFirstFrameWrites = "first frame writes";
inline const std::string kMostWritesAFrame = "most writes a key's frame";
inline const std::string kCpuPerKeyMs = "CPU per key ms";
inline const std::string kFastestKeyMs = "fastest key ms";
inline const std::string kSlowestKeyMs = "slowest key ms";
inline const std::string kRestCpuMs = "rest CPU ms";
inline const std::string kRestWakeups = "rest wake-ups";
inline const std::string kRestBytes = "rest bytes";
inline const std::string kRestResidentKb = "rest VmRSS kB";
inline const std::string kRestPeakKb = "rest VmHWM kB";
inline const std::string kChildResidentKb = "child VmRSS kB";
inline const std::string kChildPeakKb = "child VmHWM kB";
inline const std::string kRestPssKb = "rest PSS kB";
inline const std::string kChildPssKb = "child PSS kB";
inline const std::string kChildEndToPromptMs = "child end to prompt ms";
inline const std::string kAnswerToMenuMs = "answer to menu ms";
}  // namespace figure

}  // namespace bench
