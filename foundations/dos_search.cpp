// The DOS file search: SearchFirst lists the directory of the pattern once, SearchNext hands
// out its entries in turn. A drive's root has no "." and ".." entries, as on DOS; every other
// directory gives them first. A search keeps its directory open, so that a search of one of
// its subdirectories opens it from there. A walk that goes down into subdirectories gets
// them listed ahead: while it looks at the entries of one, the next few plain directories
// (attribute 16) of each level are listed on background threads.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "foundations/ascii.h"
#include "foundations/dos.h"
#include "foundations/hostfs/attributes.h"
#include "foundations/hostfs/drives.h"
#include "foundations/hostfs/worker_pool.h"

namespace {

// Listings made ahead and not yet taken, each holding a directory open: at most this many,
// so that a walk holds a bounded number of descriptors however wide and deep the tree is;
// and for one directory, at most as many as there are threads to make them, so that the
// levels above the walk leave room for the level it is in.
constexpr int kMostListingsAhead = 64;
std::atomic<int> listingsAhead{0};

// A subdirectory's listing, made on a background thread before the walk enters it.
struct ListingAhead {
  std::atomic<bool> claimed{false};  // by its job, or by the walk that lists it itself
  std::mutex mutex;
  std::condition_variable ready;
  bool done = false;
  bool listed = false;
  int directoryFd = -1;
  std::vector<host::ListedEntry> list;
  ListingAhead() { ++listingsAhead; }
  ListingAhead(const ListingAhead&) = delete;
  ListingAhead& operator=(const ListingAhead&) = delete;
  ~ListingAhead() {
    host::CloseDirectory(directoryFd);
    --listingsAhead;
  }
};

}  // namespace

struct SearchEntries {
  std::vector<host::ListedEntry> list;
  int directoryFd = -1;
  // How the directory was searched: its subdirectories are listed ahead the same way.
  std::string names;
  uint8_t mask = 0;
  SearchDetail detail = SearchDetail::Every;
  // By entry: the listing made ahead of a subdirectory, none where there is none; entries
  // before `lookedAheadTo` have had their turn.
  std::vector<std::shared_ptr<ListingAhead>> ahead;
  size_t lookedAheadTo = 0;
  size_t aheadHeld = 0;  // of `ahead`, those not yet taken
  SearchEntries() = default;
  SearchEntries(const SearchEntries&) = delete;
  SearchEntries& operator=(const SearchEntries&) = delete;
  ~SearchEntries() {
    host::CloseDirectory(directoryFd);
  }
};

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

// Lists the directory as `how` was searched; "." and ".." first unless it is a drive's root.
bool List(int directoryFd, const SearchEntries& how, std::vector<host::ListedEntry>& list, bool root = false) {
  const std::string& names = how.names;
  return host::ListDirectory(
      directoryFd, !root, [&names](std::string_view name) { return DosPatternMatches(names, name); }, how.mask, list,
      how.detail == SearchDetail::FilesWithoutReadOnly ? host::FileDetail::WithoutReadOnly : host::FileDetail::Every);
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// Starts the listings of the plain directories of `entries` from entry `from` on, as many as
// the bound leaves room for.
void LookAhead(const std::shared_ptr<SearchEntries>& entries, size_t from) {
  static const size_t mostForOneDirectory = host::UsefulThreads();
  if (entries->ahead.size() < entries->list.size()) entries->ahead.resize(entries->list.size());
  for (size_t i = std::max(from, entries->lookedAheadTo); i < entries->list.size() &&
                                                          entries->aheadHeld < mostForOneDirectory &&
                                                          listingsAhead.load() < kMostListingsAhead;
       ++i) {
    entries->lookedAheadTo = i + 1;
    const host::ListedEntry& entry = entries->list[i];
    if (entry.attribute != kAttributeDirectory || IsDotEntry(entry.name)) continue;
    auto ahead = std::make_shared<ListingAhead>();
    const std::weak_ptr<ListingAhead> wanted = ahead;
    const bool started = host::RunInBackground([above = entries, wanted, name = entry.name]() mutable {
      const std::shared_ptr<ListingAhead> listing = wanted.lock();
      if (!listing || listing->claimed.exchange(true)) return;  // the walk went elsewhere, or got there first
      std::vector<host::ListedEntry> list;
      const int fd = host::OpenSubdirectory(above->directoryFd, name);
      const bool listed = fd >= 0 && List(fd, *above, list);
      // The walk may end as soon as this listing is done: the directory above is not kept
      // open any longer by this job.
      above.reset();
      {
        std::lock_guard lock(listing->mutex);
        listing->directoryFd = fd;
        listing->listed = listed;
        listing->list = std::move(list);
        listing->done = true;
      }
      listing->ready.notify_all();
    });
    if (!started) return;  // one processor: the walk lists each directory itself
    entries->ahead[i] = std::move(ahead);
    ++entries->aheadHeld;
  }
}

// Makes `entries` (its directory listed, or not) the search of `record` and gives its first
// entry.
int StartSearch(std::shared_ptr<SearchEntries> entries, bool listed, SearchRecord& record) {
  if (!listed) return kNoMoreFiles;
  record.entries = std::move(entries);
  return SearchNext(record);
}

std::shared_ptr<SearchEntries> NewSearch(std::string_view names, uint8_t mask, SearchDetail detail) {
  auto entries = std::make_shared<SearchEntries>();
  entries->names = names;
  entries->mask = mask;
  entries->detail = detail;
  return entries;
}

}  // namespace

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
  const bool listed = entries->directoryFd >= 0 && List(entries->directoryFd, *entries, entries->list, resolved.parts.empty());
  return StartSearch(std::move(entries), listed, record);
}

int SearchEnteredDirectory(const SearchRecord& parent, std::string_view pattern, uint8_t mask, SearchRecord& record,
                           SearchDetail detail) {
  record = SearchRecord{};
  record.mask = mask;
  if (!parent.entries || parent.entries->directoryFd < 0 || parent.next == 0 || IsDotEntry(parent.name))
    return kNoMoreFiles;
  const std::shared_ptr<SearchEntries>& above = parent.entries;
  const size_t current = parent.next - 1;
  std::shared_ptr<ListingAhead> ahead;
  if (current < above->ahead.size() && above->ahead[current]) {
    ahead = std::move(above->ahead[current]);
    --above->aheadHeld;
  }
  LookAhead(above, current + 1);

  std::shared_ptr<SearchEntries> entries = NewSearch(pattern, mask, detail);
  bool listed = false;
  // A listing whose job has begun is waited for; one still waiting for a thread the walk
  // makes itself, with every thread, rather than wait behind the jobs before it.
  if (ahead && above->names == entries->names && above->mask == mask && above->detail == detail &&
      ahead->claimed.exchange(true)) {
    std::unique_lock lock(ahead->mutex);
    ahead->ready.wait(lock, [&ahead] { return ahead->done; });
    std::swap(entries->directoryFd, ahead->directoryFd);
    entries->list = std::move(ahead->list);
    listed = ahead->listed;
  } else {
    entries->directoryFd = host::OpenSubdirectory(above->directoryFd, parent.name);
    listed = entries->directoryFd >= 0 && List(entries->directoryFd, *entries, entries->list);
  }
  if (listed) LookAhead(entries, 0);
  return StartSearch(std::move(entries), listed, record);
}

int SearchNext(SearchRecord& record) {
  if (!record.entries || record.next >= record.entries->list.size()) return kNoMoreFiles;
  const host::ListedEntry& entry = record.entries->list[record.next++];
  record.attribute = entry.attribute;
  record.name = entry.name;
  return 0;
}
