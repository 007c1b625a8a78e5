// The DOS file search: SearchFirst lists the directory of the pattern once, SearchNext hands
// out its entries in turn. A drive's root has no "." and ".." entries, as on DOS; every other
// directory gives them first. A search keeps its directory open, so that a search of one of
// its subdirectories opens it from there. A walk that goes down into subdirectories through
// SearchEnteredDirectory gets them listed ahead on background threads (dos_search_ahead.cpp).
#include "basics/ascii.h"
#include "foundations/dos.h"
#include "foundations/dos_search_entries.h"
#include "hostfs/attributes.h"
#include "hostfs/drives.h"

namespace {

// '*' any run of characters, '?' any one, letters without regard to case.
bool WildcardMatches(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(name[n]))) {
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

namespace {

// Makes `entries` (its directory listed, or not) the search of `record` and gives its first
// entry.
int StartSearch(std::shared_ptr<SearchEntries> entries, bool listed, SearchRecord& record) {
  if (!listed) return kNoMoreFiles;
  record.entries = std::move(entries);
  return SearchNext(record);
}

}  // namespace

std::shared_ptr<SearchEntries> NewSearch(std::string_view names, uint8_t mask, SearchDetail detail) {
  auto entries = std::make_shared<SearchEntries>();
  entries->names = names;
  entries->mask = mask;
  entries->detail = detail;
  return entries;
}

bool ListAsSearched(int directoryFd, const SearchEntries& how, std::vector<host::ListedEntry>& list, bool root) {
  const std::string& names = how.names;
  return host::ListDirectory(
      directoryFd, !root, [&names](std::string_view name) { return DosPatternMatches(names, name); }, how.mask, list,
      how.detail == SearchDetail::FilesWithoutReadOnly ? host::FileDetail::WithoutReadOnly : host::FileDetail::Every);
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
  std::shared_ptr<SearchEntries> entries = NewSearch(names, mask, detail);
  entries->directoryFd = host::OpenDirectory(resolved.hostPath);
  const bool listed = entries->directoryFd >= 0 &&
                      ListAsSearched(entries->directoryFd, *entries, entries->list, resolved.parts.empty());
  return StartSearch(std::move(entries), listed, record);
}

int SearchEnteredDirectory(const SearchRecord& parent, std::string_view pattern, uint8_t mask, SearchRecord& record,
                           SearchDetail detail) {
  record = SearchRecord{};
  record.mask = mask;
  if (!parent.entries || parent.entries->directoryFd < 0 || parent.next == 0 || IsDotEntry(parent.name))
    return kNoMoreFiles;
  const std::shared_ptr<SearchEntries>& above = parent.entries;
  LookAhead(above);  // the first directory entered from a search
  const size_t current = parent.next - 1;
  std::shared_ptr<ListingAhead> ahead;
  if (current < above->ahead.size()) ahead = std::move(above->ahead[current]);

  std::shared_ptr<SearchEntries> entries;
  bool listed = false;
  // A listing a background thread has begun is waited for; one no thread has begun yet the
  // walk makes itself, with every thread, rather than wait for one.
  if (ahead && above->names == pattern && above->mask == mask && above->detail == detail &&
      ahead->claimed.exchange(true)) {
    std::unique_lock lock(ahead->mutex);
    ahead->ready.wait(lock, [&ahead] { return ahead->done; });
    entries = std::move(ahead->entries);
    listed = ahead->listed;
  } else {
    entries = NewSearch(pattern, mask, detail);
    entries->walkOrder = above->walkOrder;
    entries->walkOrder.push_back(static_cast<uint32_t>(current));
    entries->directoryFd = host::OpenSubdirectory(above->directoryFd, parent.name);
    listed = entries->directoryFd >= 0 && ListAsSearched(entries->directoryFd, *entries, entries->list);
    if (listed) LookAhead(entries);
  }
  return StartSearch(std::move(entries), listed, record);
}

int SearchNext(SearchRecord& record) {
  if (!record.entries || record.next >= record.entries->list.size()) return kNoMoreFiles;
  const host::ListedEntry& entry = record.entries->list[record.next++];
  record.attribute = entry.attribute;
  record.name = entry.name;
  return 0;
}
