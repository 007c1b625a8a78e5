// The run-time error report and the end of the program after a failure.
#include "foundations/run_time_error.h"

#include "foundations/platform.h"
#include "hostfs/activity_log.h"

std::string RunTimeErrorText(int number, std::string_view location) {
  std::string text = "Runtime error " + std::to_string(number) + " at ";
  text += location;
  text += ".";
  return text;
}

void RunTimeError(int number, std::string_view location) {
  LogSessionEnd("error", LogField("error", std::to_string(number)) + LogField("at", location));
  EndProgram(number, RunTimeErrorText(number, location) + "\n");
}
