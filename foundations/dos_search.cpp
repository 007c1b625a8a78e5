// The DOS file search: SearchFirst lists the directory of the pattern once, SearchNext hands
// out its entries in turn. A drive's root has no "." and ".." entries, as on DOS; every other
// directory gives them first.
#include <memory>
#include <string>

#include "foundations/dos.h"
#include "foundations/host/attributes.h"
#include "foundations/host/drives.h"

struct SearchEntries {
  std::vector<host::ListedEntry> list;
};

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// '*' any run of characters, '?' any one, letters without regard to case.
bool WildcardMatches(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

// A name matches as DOS matches it: "*.*" finds every name, and "NAME.*" a name without any
// extension as well.
bool DosPatternMatches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (WildcardMatches(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return WildcardMatches(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

int SearchFirst(std::string_view pattern, uint8_t mask, SearchRecord& record, SearchDetail detail) {
  record = SearchRecord{};
  record.mask = mask;
  size_t split = pattern.find_last_of("\\/:");
  std::string_view directory = split == std::string_view::npos ? std::string_view() : pattern.substr(0, split + 1);
  std::string_view names = split == std::string_view::npos ? pattern : pattern.substr(split + 1);
  if (names.empty()) return kNoMoreFiles;
  host::ResolvedPath resolved = host::ResolveDosPath(directory);
  if (resolved.error != 0) return kNoMoreFiles;
  auto entries = std::make_shared<SearchEntries>();
  bool listed = host::ListDirectory(
      resolved.hostPath, !resolved.parts.empty(),
      [names](std::string_view name) { return DosPatternMatches(names, name); }, mask, entries->list,
      detail == SearchDetail::FilesWithoutReadOnly ? host::FileDetail::WithoutReadOnly : host::FileDetail::Every);
  if (!listed) return kNoMoreFiles;
  record.entries = std::move(entries);
  return SearchNext(record);
}

int SearchNext(SearchRecord& record) {
  if (!record.entries || record.next >= record.entries->list.size()) return kNoMoreFiles;
  const host::ListedEntry& entry = record.entries->list[record.next++];
  record.attribute = entry.attribute;
  record.name = entry.name;
  return 0;
}
