// The table of figures: one row a measure, one column a program (median with min and max over
// the runs), then the menu program's ratio to each other program; and the targets it is held to.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bench/terminal/measure.h"

namespace bench {

struct Summary {
  double median = 0;
  double min = 0;
  double max = 0;
  size_t count = 0;
};

enum class Unit { Milliseconds, Bytes, Count, Megabytes, CpuMilliseconds };

struct Row {
  std::string label;
  Unit unit = Unit::Milliseconds;
  std::map<std::string, Summary> bySubject;  // absent where the program has no such figure
};

struct Table {
  std::vector<std::string> subjects;
  std::string reference;  // the program the ratios and targets are of; may be empty
  std::vector<Row> rows;
  std::string conditions;  // runs, warm-up, rest time
};

struct Target {
  std::string what;
  std::string figures;
  std::optional<bool> met;  // nullopt: a figure is missing
};

// `interactionNames` in the order the rows show them.
Table BuildTable(const std::vector<std::string>& subjects, const std::string& reference,
                 const std::vector<std::string>& interactionNames, const std::map<std::string, Samples>& samples,
                 int restSeconds, std::string conditions);

std::vector<Target> CheckTargets(const Table& table, int restSeconds);

void PrintText(const Table& table, const std::vector<Target>& targets, const Notes& notes, std::ostream& out);
void PrintMarkdown(const Table& table, const std::vector<Target>& targets, const Notes& notes, std::ostream& out);

}  // namespace bench
