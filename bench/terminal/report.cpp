// Builds the rows from the samples, formats them for a terminal and as Markdown, and checks the
// targets on the medians.
#include "bench/terminal/report.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <sstream>

namespace bench {
namespace {

// Takes its values as a copy, so the sort leaves the caller's samples in the order of the runs. No
// values means no summary, and BuildTable then leaves the subject out of the row.
std::optional<Summary> Summarise(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  Summary summary;
  summary.count = values.size();
  summary.min = values.front();
  summary.max = values.back();
  const size_t middle = values.size() / 2;
  // With an even count the two middle values are averaged: 1, 2, 4, 9 has middle = 2 and gives (2
  // + 4) / 2 = 3.
  summary.median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return summary;
}

// Each unit fixes its own precision, so the same function serves the cells, their ranges and the
// figures of the targets.
std::string Number(double value, Unit unit) {
  char text[32];
  switch (unit) {
    case Unit::Milliseconds: std::snprintf(text, sizeof text, "%.2f", value); break;
    case Unit::CpuMilliseconds: std::snprintf(text, sizeof text, "%.3f", value); break;
    // Memory samples are in kB and are converted only here: 2560 prints as 2.50. Medians and
    // comparisons stay in kB.
    case Unit::Megabytes: std::snprintf(text, sizeof text, "%.2f", value / 1024); break;
    case Unit::Bytes:
    case Unit::Count: std::snprintf(text, sizeof text, "%.0f", value); break;
  }
  return text;
}

// Empty for a count, which Label and the targets' figures take as a sign to add no unit.
std::string UnitName(Unit unit) {
  switch (unit) {
    case Unit::Milliseconds:
    case Unit::CpuMilliseconds: return "ms";
    case Unit::Bytes: return "B";
    case Unit::Count: return "";
    case Unit::Megabytes: return "MB";
  }
  return "";
}

// A dash stands for a subject with no samples for this row, which keeps it apart from a measured
// zero.
std::string Cell(const Row& row, const std::string& subject) {
  auto found = row.bySubject.find(subject);
  if (found == row.bySubject.end()) return "–";
  const Summary& s = found->second;
  std::string text = Number(s.median, row.unit);
  // The range is compared as printed, not as measured: 1.001 and 1.003 ms both read 1.00, so
  // "(1.00–1.00)" is not shown.
  if (s.count > 1 && Number(s.min, row.unit) != Number(s.max, row.unit)) {
    text += " (" + Number(s.min, row.unit) + "–" + Number(s.max, row.unit) + ")";
  }
  return text;
}

std::optional<double> Median(const Row& row, const std::string& subject) {
  auto found = row.bySubject.find(subject);
  if (found == row.bySubject.end()) return std::nullopt;
  return found->second.median;
}

// Divides the medians of two columns, so 3 ms against 4 ms reads "0.75×". A missing side gives a
// dash.
std::string Ratio(const Row& row, const std::string& of, const std::string& to) {
  std::optional<double> a = Median(row, of);
  std::optional<double> b = Median(row, to);
  if (!a || !b) return "–";
  // Zero is a normal figure at rest, for bytes or wake-ups, so a zero divisor is settled before
  // the division: "=" when both are zero, "∞" when only the second is.
  if (*b == 0) return *a == 0 ? "=" : "∞";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f×", *a / *b);
  return text;
}

// Null when BuildTable dropped the row for want of samples. The pointer leads into table.rows and
// holds as long as the table is not changed.
const Row* FindRow(const Table& table, const std::string& label) {
  for (const Row& row : table.rows) {
    if (row.label == label) return &row;
  }
  return nullptr;
}

// The unit is part of the label, and that keeps rows with the same text apart: "first frame (ms)"
// and "first frame (B)". A count keeps the bare text.
std::string Label(const std::string& text, Unit unit) {
  const std::string name = UnitName(unit);
  return name.empty() ? text : text + " (" + name + ")";
}

// Row labels the targets look up.
const std::string kFirstFrame = Label("first frame", Unit::Milliseconds);
// These must match the text and unit of the rows in BuildTable exactly. A label changed in one
// place only would not stop the build; its target would just read "not measured".
const std::string kFastest = Label("key to frame, fastest key", Unit::Milliseconds);
const std::string kSlowest = Label("key to frame, slowest key", Unit::Milliseconds);
const std::string kLoneEscape = Label("lone Esc acted on", Unit::Milliseconds);
// This text is the name of an interaction, so the row exists only when a subject has an
// interaction named exactly this.
const std::string kF1Bytes = Label("F1: help opens", Unit::Bytes);
// The two leading blanks indent the row under its F1 rows and are part of the label that is looked
// up.
const std::string kBudget = Label("  ideal repaint of the cells F1 changes", Unit::Bytes);
const std::string kRestResident = Label("VmRSS at rest", Unit::Megabytes);
const std::string kRestProportional = Label("PSS at rest", Unit::Megabytes);
const std::string kFirstFrameWrites = Label("writes up to the first frame", Unit::Count);
const std::string kMostWrites = Label("writes for a key's frame, most", Unit::Count);
const std::string kCpuPerKey = Label("CPU per key", Unit::CpuMilliseconds);
const std::string kChildResident = Label("VmRSS while a child runs", Unit::Megabytes);

// The programs the reference is compared with.
std::vector<std::string> Others(const Table& table) {
  std::vector<std::string> others;
  // Without a reference there is nothing to compare, so the table gets no ratio columns.
  if (table.reference.empty()) return others;
  for (const std::string& subject : table.subjects) {
    if (subject != table.reference) others.push_back(subject);
  }
  return others;
}

// The columns are the label, one for each subject, then one ratio for each other program. Cells
// builds its lines in the same order, and the two must change together.
std::vector<std::string> Headers(const Table& table) {
  std::vector<std::string> headers = {"measure"};
  for (const std::string& subject : table.subjects) headers.push_back(subject);
  for (const std::string& other : Others(table)) headers.push_back(table.reference + " ÷ " + other);
  return headers;
}

// Each line has exactly as many entries as Headers returns; PrintText relies on that when it
// indexes its widths.
std::vector<std::vector<std::string>> Cells(const Table& table) {
  std::vector<std::vector<std::string>> lines;
  for (const Row& row : table.rows) {
    std::vector<std::string> line = {row.label};
    for (const std::string& subject : table.subjects) line.push_back(Cell(row, subject));
    for (const std::string& other : Others(table)) line.push_back(Ratio(row, table.reference, other));
    lines.push_back(line);
  }
  return lines;
}

// Counts characters, not bytes, by skipping UTF-8 continuation bytes, whose top two bits are 10.
// "0.75×" has 6 bytes but width 5; padding by size() would push the columns out of line.
size_t Width(const std::string& text) {
  size_t cells = 0;
  for (unsigned char c : text) cells += (c & 0xC0) != 0x80;
  return cells;
}

std::string Pad(const std::string& text, size_t width, bool left) {
  // The comparison comes first because the widths are unsigned: subtracting a larger one would
  // wrap round to a huge count of blanks.
  const std::string fill(width > Width(text) ? width - Width(text) : 0, ' ');
  return left ? text + fill : fill + text;
}

// Tests whether `met` holds a value before looking at the value, so a comparison that could not be
// made is not reported as missed.
std::string Verdict(const Target& target) {
  if (!target.met) return "not measured";
  return *target.met ? "met" : "MISSED";
}

}  // namespace

Table BuildTable(const std::vector<std::string>& subjects, const std::string& reference,
                 const std::vector<std::string>& interactionNames, const std::map<std::string, Samples>& samples,
                 int restSeconds, std::string conditions) {
  // Links the name a sample is stored under to the label and unit its row is shown with.
  struct RowOfFigures {
    std::string figure;
    std::string label;
    Unit unit;
  };
  std::vector<RowOfFigures> rows = {
      {figure::kFirstFrameMs, "first frame", Unit::Milliseconds},
      {figure::kFirstFrameBytes, "first frame", Unit::Bytes},
      {figure::kFirstFrameWrites, "writes up to the first frame", Unit::Count},
  };
  // Each interaction gives a time row and a byte row under the same name, told apart by the unit
  // in the label.
  for (const std::string& name : interactionNames) {
    rows.push_back({figure::InteractionMs(name), name, Unit::Milliseconds});
    rows.push_back({figure::InteractionBytes(name), name, Unit::Bytes});
    // The budget rows are placed right under the bytes F1 really took, so that the two can be read
    // against each other.
    if (name == "F1: help opens") {
      rows.push_back({figure::kBudgetCells, "  cells F1 changes", Unit::Count});
      rows.push_back({figure::kBudgetBytes, "  ideal repaint of the cells F1 changes", Unit::Bytes});
    }
  }
  // CheckTargets builds this same wording again to find the rows, so the two must stay alike.
  const std::string rest = " over " + std::to_string(restSeconds) + " s at rest";
  std::vector<RowOfFigures> tail = {
      {figure::kFastestKeyMs, "key to frame, fastest key", Unit::Milliseconds},
      {figure::kSlowestKeyMs, "key to frame, slowest key", Unit::Milliseconds},
      {figure::kLoneEscapeMs, "lone Esc acted on", Unit::Milliseconds},
      {figure::kMostWritesAFrame, "writes for a key's frame, most", Unit::Count},
      {figure::kCpuPerKeyMs, "CPU per key", Unit::CpuMilliseconds},
      {figure::kRestCpuMs, "CPU" + rest, Unit::CpuMilliseconds},
      {figure::kRestWakeups, "wake-ups" + rest, Unit::Count},
      {figure::kRestBytes, "bytes" + rest, Unit::Bytes},
      {figure::kRestResidentKb, "VmRSS at rest", Unit::Megabytes},
      {figure::kRestPeakKb, "VmHWM at rest", Unit::Megabytes},
      {figure::kRestPssKb, "PSS at rest", Unit::Megabytes},
      {figure::kChildResidentKb, "VmRSS while a child runs", Unit::Megabytes},
      {figure::kChildPeakKb, "VmHWM while a child runs", Unit::Megabytes},
      {figure::kChildPssKb, "PSS while a child runs", Unit::Megabytes},
      {figure::kChildEndToPromptMs, "child's end to prompt", Unit::Milliseconds},
      {figure::kAnswerToMenuMs, "prompt answered to menu", Unit::Milliseconds},
  };
  rows.insert(rows.end(), tail.begin(), tail.end());

  Table table;
  table.subjects = subjects;
  table.reference = reference;
  table.conditions = std::move(conditions);
  for (const RowOfFigures& wanted : rows) {
    Row row;
    row.label = Label(wanted.label, wanted.unit);
    row.unit = wanted.unit;
    for (const std::string& subject : subjects) {
      auto bySubject = samples.find(subject);
      // A subject without samples is left out of the row instead of being entered as zero; Cell
      // and Ratio print the dash.
      if (bySubject == samples.end()) continue;
      auto values = bySubject->second.find(wanted.figure);
      if (values == bySubject->second.end()) continue;
      if (std::optional<Summary> summary = Summarise(values->second)) row.bySubject[subject] = *summary;
    }
    // A row for which no subject has a figure is dropped, as happens to the child rows when no
    // child cycle succeeded.
    if (!row.bySubject.empty()) table.rows.push_back(row);
  }
  return table;
}

// Judges the reference program on medians. Each target starts from its figures as text, and its
// `met` stays empty when a figure it needs is missing.
std::vector<Target> CheckTargets(const Table& table, int restSeconds) {
  std::vector<Target> targets;
  if (table.reference.empty()) return targets;
  const std::string& menu = table.reference;
  std::vector<std::string> peers;
  // Another build of the menu program (named after it) is shown beside, not held as a peer.
  for (const std::string& other : Others(table)) {
    // The blank after the name matters: it makes "veldorin static" another build of "veldorin".
    // The floor is no peer either; it has its own targets through atMost.
    if (other != "floor" && !other.starts_with(menu + " ")) peers.push_back(other);
  }
  // Empty both when the whole row is missing and when only this subject's column is, so the
  // targets need a single test.
  auto median = [&](const std::string& label, const std::string& subject) -> std::optional<double> {
    const Row* row = FindRow(table, label);
    return row ? Median(*row, subject) : std::nullopt;
  };
  // Gives a figure with its owner, such as "pdmenu 3.10 ms", or the name and a dash when there is
  // none.
  auto figure = [&](const std::string& label, const std::string& subject, Unit unit) {
    std::optional<double> value = median(label, subject);
    const std::string name = UnitName(unit);
    return subject + " " + (value ? Number(*value, unit) + (name.empty() ? "" : " " + name) : "–");
  };
  // The menu's figure below every peer's (each compared on the rows named).
  auto belowPeers = [&](const std::string& what, const std::string& menuRow, const std::string& peerRow, Unit unit) {
    // Starts as met and is worn down peer by peer. Against peers at 5 and 4 ms a menu at 3 ms
    // meets it; against 5 and 3 ms it misses, since equal is not below.
    Target target{what, figure(menuRow, menu, unit), true};
    for (const std::string& peer : peers) {
      target.figures += ", " + figure(peerRow, peer, unit);
      std::optional<double> a = median(menuRow, menu);
      std::optional<double> b = median(peerRow, peer);
      if (!a || !b) {
        // One missing figure makes the whole target "not measured", even after a peer that was
        // already missed. value_or(false) then keeps later peers from setting it again.
        target.met = std::nullopt;
      } else if (target.met.value_or(false)) {
        target.met = *a < *b;
      }
    }
    // Without this, a table with no peers would keep the initial true and report the target as
    // met.
    if (peers.empty()) target.met = std::nullopt;
    return target;
  };

  // The menu's median of `row` at most `factor` times another column's.
  auto atMost = [&](const std::string& what, const std::string& row, const std::string& other, double factor,
                    Unit unit) {
    // The limit itself still counts as met. With a factor of 1.2 and the other column at 10 ms, 11
    // ms is met and 13 ms is missed.
    Target target{what, figure(row, menu, unit) + ", " + figure(row, other, unit), std::nullopt};
    std::optional<double> a = median(row, menu);
    std::optional<double> b = median(row, other);
    if (a && b) target.met = *a <= factor * *b;
    return target;
  };
  targets.push_back(atMost("first frame at most 1.2× the floor", kFirstFrame, "floor", 1.2, Unit::Milliseconds));
  targets.push_back(atMost("first frame at most 1.8× the floor", kFirstFrame, "floor", 1.8, Unit::Milliseconds));
  targets.push_back(atMost("first frame at most 0.9× pdmenu's", kFirstFrame, "pdmenu", 0.9, Unit::Milliseconds));
  {
    Target target{"one write a frame (the first frame and every key's)",
                  figure(kFirstFrameWrites, menu, Unit::Count) + " up to the first frame, " +
                      figure(kMostWrites, menu, Unit::Count) + " at most for a key",
                  std::nullopt};
    std::optional<double> a = median(kFirstFrameWrites, menu);
    std::optional<double> b = median(kMostWrites, menu);
    // The second figure is the median of each run's worst key, so a single run with an extra write
    // does not decide the target.
    if (a && b) target.met = *a <= 1 && *b <= 1;
    targets.push_back(target);
  }
  targets.push_back(atMost("CPU per key at most half of pdmenu's", kCpuPerKey, "pdmenu", 0.5, Unit::CpuMilliseconds));
  targets.push_back(belowPeers("first frame below every peer", kFirstFrame, kFirstFrame, Unit::Milliseconds));
  // The peers are read from a different row than the menu, which makes this the strictest pairing:
  // the menu's slowest key has to beat each peer's fastest.
  targets.push_back(belowPeers("key to frame below every peer (menu's slowest key, peer's fastest)", kSlowest, kFastest,
                               Unit::Milliseconds));
  {
    Target target{"lone Esc acted on within 30 ms", figure(kLoneEscape, menu, Unit::Milliseconds), std::nullopt};
    if (std::optional<double> a = median(kLoneEscape, menu)) target.met = *a <= 30;
    targets.push_back(target);
  }
  {
    Target target{"bytes for opening F1 no more than the changed cells and their colour changes",
                  figure(kF1Bytes, menu, Unit::Bytes) + ", ideal " + figure(kBudget, menu, Unit::Bytes), std::nullopt};
    std::optional<double> a = median(kF1Bytes, menu);
    std::optional<double> b = median(kBudget, menu);
    // Both medians come from the menu's own column: the bytes it sent against the ideal worked out
    // from its own screens.
    if (a && b) target.met = *a <= *b;
    targets.push_back(target);
  }
  {
    // Built here and not among the constants above, because the label depends on the length of the
    // rest period.
    const std::string wakeups = Label("wake-ups over " + std::to_string(restSeconds) + " s at rest", Unit::Count);
    const std::string cpu = Label("CPU over " + std::to_string(restSeconds) + " s at rest", Unit::CpuMilliseconds);
    Target target{"at rest at most one wake-up a minute and no measurable CPU (under 1 ms)",
                  figure(wakeups, menu, Unit::Count) + " wake-ups, " + figure(cpu, menu, Unit::CpuMilliseconds),
                  std::nullopt};
    std::optional<double> w = median(wakeups, menu);
    std::optional<double> c = median(cpu, menu);
    // One wake-up is allowed for each minute at rest, and never less than one: 180 s allows 3, and
    // 30 s still allows 1. The CPU limit of 1 ms does not grow with the period.
    const double minutes = std::max(1.0, restSeconds / 60.0);
    if (w && c) target.met = *w <= minutes && *c < 1.0;
    targets.push_back(target);
  }
  targets.push_back(belowPeers("VmRSS at rest below every peer", kRestResident, kRestResident, Unit::Megabytes));
  targets.push_back(belowPeers("PSS at rest below every peer", kRestProportional, kRestProportional, Unit::Megabytes));
  // A peer has ended while the choice it printed runs: its own process is compared at rest,
  // and the shell loop that stays in its place is shown beside.
  targets.push_back(belowPeers("VmRSS while a child runs below every peer's own resident size", kChildResident,
                               kRestResident, Unit::Megabytes));
  // Here both sides come from the row measured while a child runs, unlike the target before it,
  // which takes the peers' figures at rest.
  targets.push_back(belowPeers("VmRSS while a child runs below the sh loop that waits for a peer's choice",
                               kChildResident, kChildResident, Unit::Megabytes));
  return targets;
}

void PrintText(const Table& table, const std::vector<Target>& targets, const Notes& notes, std::ostream& out) {
  const std::vector<std::string> headers = Headers(table);
  const std::vector<std::vector<std::string>> lines = Cells(table);
  std::vector<size_t> widths(headers.size(), 0);
  // The widths start from the headers and grow with the cells, so all lines have to be built
  // before the first one is printed.
  for (size_t i = 0; i < headers.size(); ++i) widths[i] = Width(headers[i]);
  for (const auto& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], Width(line[i]));
  }
  out << table.conditions << "\n\n";
  // The label column is filled on the right and the figures on the left, so that the numbers line
  // up at their right edge.
  for (size_t i = 0; i < headers.size(); ++i) out << Pad(headers[i], widths[i], i == 0) << "  ";
  out << "\n";
  for (const auto& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) out << Pad(line[i], widths[i], i == 0) << "  ";
    out << "\n";
  }
  out << "\nTargets\n";
  for (const Target& target : targets) {
    // "not measured", the longest verdict, has 12 characters, so 14 leaves two blanks before the
    // text.
    out << "  " << Pad(Verdict(target), 14, true) << target.what << ": " << target.figures << "\n";
  }
  for (const std::string& note : notes) out << "note: " << note << "\n";
}

void PrintMarkdown(const Table& table, const std::vector<Target>& targets, const Notes& notes, std::ostream& out) {
  const std::vector<std::string> headers = Headers(table);
  out << table.conditions << "\n\n|";
  for (const std::string& header : headers) out << " " << header << " |";
  out << "\n|";
  // "--:" aligns a column to the right in Markdown, as PrintText does with blanks. The row needs
  // one entry for each header.
  for (size_t i = 0; i < headers.size(); ++i) out << (i == 0 ? "---|" : "--:|");
  out << "\n";
  for (const auto& line : Cells(table)) {
    out << "|";
    for (const std::string& cell : line) out << " " << cell << " |";
    out << "\n";
  }
  out << "\n| target | figures | |\n|---|---|---|\n";
  for (const Target& target : targets) {
    out << "| " << target.what << " | " << target.figures << " | " << Verdict(target) << " |\n";
  }
  if (!notes.empty()) {
    // The blank line ends the table; without it a Markdown reader could take the first note for
    // another row.
    out << "\n";
    for (const std::string& note : notes) out << "- " << note << "\n";
  }
}

}  // namespace bench
