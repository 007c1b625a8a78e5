// Listings made ahead of a walk: every subdirectory a listing finds is asked for at once, and
// the background threads always take, of those asked for, the one the walk will enter first.
// So the threads are never short of work while there is any left, and what they make is what
// the walk needs next, however wide or deep the tree is. At most kMostListingsAhead are begun
// and not yet taken, each holding its directory open; what is asked for beyond them waits,
// holding nothing open.
#include <queue>

#include "foundations/dos_search_entries.h"
#include "foundations/hostfs/worker_pool.h"

namespace {

constexpr int kMostListingsAhead = 64;

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// A listing asked for and not yet begun.
struct ListingWanted {
  std::vector<uint32_t> walkOrder;
  std::weak_ptr<SearchEntries> above;  // the directory it is in
  std::string name;
  std::weak_ptr<ListingAhead> listing;  // gone when the walk has left the directory above
};

struct EnteredLater {
  bool operator()(const ListingWanted& a, const ListingWanted& b) const { return a.walkOrder > b.walkOrder; }
};

// Makes the listing `wanted` asks for, unless the walk got there first or has gone elsewhere.
void MakeListing(const ListingWanted& wanted, const std::shared_ptr<ListingAhead>& listing) {
  std::shared_ptr<SearchEntries> above = wanted.above.lock();
  if (!above) return;
  std::shared_ptr<SearchEntries> below = NewSearch(above->names, above->mask, above->detail);
  below->walkOrder = wanted.walkOrder;
  below->directoryFd = host::OpenSubdirectory(above->directoryFd, wanted.name);
  above.reset();  // the walk may end as soon as this is done: the directory above is not kept open by it
  const bool listed = below->directoryFd >= 0 && ListAsSearched(below->directoryFd, *below, below->list);
  // Until it is done the walk does not look at it: what is asked for here is this thread's.
  if (listed) LookAhead(below);
  {
    std::lock_guard lock(listing->mutex);
    listing->entries = std::move(below);
    listing->listed = listed;
    listing->done = true;
  }
  listing->ready.notify_all();
}

// The listings asked for, earliest in the walk first, and the background threads taking them.
class ListingsAhead {
 public:
  void Ask(ListingWanted wanted) {
    std::lock_guard lock(mutex_);
    wanted_.push(std::move(wanted));
    StartTakers();
  }

  // A listing begun ahead has been taken by the walk or dropped.
  void Release() {
    std::lock_guard lock(mutex_);
    --held_;
    StartTakers();
  }

 private:
  // As many threads take listings as there are processors, while there are listings wanted
  // and room to begin them.
  void StartTakers() {
    static const int threads = static_cast<int>(host::UsefulThreads());
    while (takers_ < threads && takers_ < static_cast<int>(wanted_.size()) && held_ < kMostListingsAhead) {
      if (!host::RunInBackground([this] { Take(); })) return;
      ++takers_;
    }
  }

  void Take() {
    for (;;) {
      ListingWanted wanted;
      std::shared_ptr<ListingAhead> listing;  // let go of outside the lock, as its end may release one
      {
        std::lock_guard lock(mutex_);
        if (wanted_.empty() || held_ >= kMostListingsAhead) {
          --takers_;
          return;
        }
        wanted = wanted_.top();
        wanted_.pop();
        listing = wanted.listing.lock();
        if (!listing || listing->claimed.exchange(true)) continue;  // the walk went elsewhere, or got there first
        ++held_;
        listing->counted = true;
      }
      MakeListing(wanted, listing);
    }
  }

  std::mutex mutex_;
  std::priority_queue<ListingWanted, std::vector<ListingWanted>, EnteredLater> wanted_;
  int held_ = 0;    // begun by a taker and not yet taken by the walk or dropped
  int takers_ = 0;  // background jobs taking listings, started or about to be
};

ListingsAhead& Listings() {
  static ListingsAhead listings;
  return listings;
}

}  // namespace

ListingAhead::~ListingAhead() {
  if (counted) Listings().Release();
}

void LookAhead(const std::shared_ptr<SearchEntries>& entries) {
  static const bool inBackground = host::UsefulThreads() > 1;  // as RunInBackground decides
  if (entries->lookedAhead || !inBackground) return;
  entries->lookedAhead = true;
  entries->ahead.resize(entries->list.size());
  for (size_t i = 0; i < entries->list.size(); ++i) {
    const host::ListedEntry& entry = entries->list[i];
    if (entry.attribute != kAttributeDirectory || IsDotEntry(entry.name)) continue;
    auto listing = std::make_shared<ListingAhead>();
    ListingWanted wanted{entries->walkOrder, entries, entry.name, listing};
    wanted.walkOrder.push_back(static_cast<uint32_t>(i));
    entries->ahead[i] = listing;
    Listings().Ask(std::move(wanted));
  }
}
