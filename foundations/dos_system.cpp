// The DOS environment and the program's command line.
#include <string>
#include <vector>

#include "foundations/dos.h"
#include "foundations/platform.h"
#include "hostfs/drives.h"

namespace {

std::string& CommandTail() {
  static std::string tail;
  return tail;
}

}  // namespace

std::string EnvironmentValue(std::string_view name) {
  std::string value = Machine().Environment(std::string(name));
  // DOS always sets COMSPEC; where the host does not, it names our own command processor.
  if (value.empty() && host::SameDosName(name, "COMSPEC")) return std::string(kCommandProcessorName);
  return value;
}

void SetCommandLine(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) tail += ' ' + argument;
  CommandTail() = tail;
}

std::string FirstParameter() {
  const std::string& tail = CommandTail();
  size_t start = tail.find_first_not_of(" \t");
  if (start == std::string::npos) return std::string();
  size_t end = tail.find_first_of(" \t", start);
  return tail.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
