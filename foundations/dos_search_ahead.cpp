// Listings made ahead of a walk: every subdirectory a listing finds is asked for at once, and
// the background threads always take, of those asked for, the one the walk will enter first.
// So the threads are never short of work while there is any left, and what they make is what
// the walk needs next, however wide or deep the tree is. At most kMostListingsAhead are begun
// and not yet taken, each holding its directory open; what is asked for beyond them waits,
// holding nothing open.
#include <algorithm>

#include "foundations/dos_search_entries.h"
#include "hostfs/worker_pool.h"

namespace {

constexpr int kMostListingsAhead = 64;

// A listing asked for and not yet begun.
struct ListingWanted {
  std::vector<uint32_t> walkOrder;
  std::weak_ptr<SearchEntries> above;  // the directory it is in
  std::string name;
  std::weak_ptr<ListingAhead> listing;  // gone when the walk has left the directory above
};

// For the heap of listings wanted: the one the walk enters first on top.
bool EnteredLater(const ListingWanted& a, const ListingWanted& b) { return a.walkOrder > b.walkOrder; }

// Makes the listing `wanted` asks for and hands it over: not listed where the walk has left
// the directory above meanwhile.
void MakeListing(const ListingWanted& wanted, const std::shared_ptr<ListingAhead>& listing) {
  std::shared_ptr<SearchEntries> below;
  bool listed = false;
  if (std::shared_ptr<SearchEntries> above = wanted.above.lock()) {
    below = NewSearch(above->names, above->mask, above->detail);
    below->walkOrder = wanted.walkOrder;
    below->directoryFd = host::OpenSubdirectory(above->directoryFd, wanted.name);
    above.reset();  // the walk may end as soon as this is done: the directory above is not kept open by it
    listed = below->directoryFd >= 0 && ListAsSearched(below->directoryFd, *below, below->list);
    // Until it is handed over the walk does not look at it: what is asked for here is this thread's.
    if (listed) LookAhead(below);
  }
  {
    std::lock_guard lock(listing->mutex);
    listing->entries = std::move(below);
    listing->listed = listed;
    listing->done = true;
  }
  listing->ready.notify_all();
}

// The listings asked for, earliest in the walk first, and the background threads taking them.
// A taker that finds nothing to take, or no room, ends; takers are started again when listings
// are asked for, and when the walk has taken enough to make room for one each.
class ListingsAhead {
 public:
  void Ask(std::vector<ListingWanted>& wanted) {
    std::lock_guard lock(mutex_);
    for (ListingWanted& one : wanted) {
      wanted_.push_back(std::move(one));
      std::push_heap(wanted_.begin(), wanted_.end(), EnteredLater);
    }
    StartTakers();
  }

  // A listing begun ahead has been taken by the walk or dropped. The lock is taken only when
  // takers ended for want of room and there is room for all of them again, so that the walk,
  // which releases one at each directory it enters, seldom waits for it.
  void Release() {
    const int heldNow = held_.fetch_sub(1) - 1;
    if (heldNow > kMostListingsAhead - Threads() || !roomWanted_.load()) return;
    std::lock_guard lock(mutex_);
    roomWanted_ = false;
    StartTakers();
  }

 private:
  static int Threads() {
    static const int threads = static_cast<int>(host::UsefulThreads());
    return threads;
  }

  // Under the lock: as many takers as there are processors, while listings are wanted and
  // there is room to begin them.
  void StartTakers() {
    while (takers_ < Threads() && takers_ < static_cast<int>(wanted_.size()) && held_ < kMostListingsAhead) {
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
          if (!wanted_.empty()) roomWanted_ = true;
          --takers_;
          return;
        }
        std::pop_heap(wanted_.begin(), wanted_.end(), EnteredLater);
        wanted = std::move(wanted_.back());
        wanted_.pop_back();
        listing = wanted.listing.lock();
        if (!listing || listing->claimed.exchange(true)) continue;  // the walk went elsewhere, or got there first
        ++held_;
        listing->counted = true;
      }
      MakeListing(wanted, listing);
    }
  }

  std::mutex mutex_;
  std::vector<ListingWanted> wanted_;    // a heap
  std::atomic<int> held_{0};             // begun by a taker and not yet taken by the walk or dropped
  std::atomic<bool> roomWanted_{false};  // a taker ended with listings wanted and no room for them
  int takers_ = 0;                       // background jobs taking listings, started or about to be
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
  std::vector<ListingWanted> wanted;
  for (size_t i = 0; i < entries->list.size(); ++i) {
    const host::ListedEntry& entry = entries->list[i];
    if (entry.attribute != kAttributeDirectory || IsDotEntry(entry.name)) continue;
    auto listing = std::make_shared<ListingAhead>();
    wanted.push_back({entries->walkOrder, entries, entry.name, listing});
    wanted.back().walkOrder.push_back(static_cast<uint32_t>(i));
    entries->ahead[i] = std::move(listing);
  }
  if (!wanted.empty()) Listings().Ask(wanted);
}
