// What a DOS file search holds between SearchFirst and SearchNext (the SearchEntries of dos.h),
// and the listings of its subdirectories made ahead of a walk that enters them. Shared by the
// search and its listings ahead, and by nothing else.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundations/dos.h"
#include "hostfs/attributes.h"

struct ListingAhead;

struct SearchEntries {
  std::vector<host::ListedEntry> list;
  int directoryFd = -1;
  // How the directory was searched: its subdirectories are listed ahead the same way.
  std::string names;
  uint8_t mask = 0;
  SearchDetail detail = SearchDetail::Every;
  // Where the directory comes in a depth-first walk from the directory first searched: the
  // position of its entry in each directory on the way, outermost first. Compared as they
  // stand, these put directories in the order the walk enters them.
  std::vector<uint32_t> walkOrder;
  // By entry: the listing asked for ahead of the walk, none where there is none.
  std::vector<std::shared_ptr<ListingAhead>> ahead;
  bool lookedAhead = false;  // the listings of its subdirectories have been asked for

  SearchEntries() = default;
  SearchEntries(const SearchEntries&) = delete;
  SearchEntries& operator=(const SearchEntries&) = delete;
  ~SearchEntries() { host::CloseDirectory(directoryFd); }
};

// A subdirectory's search, made on a background thread before the walk enters it.
struct ListingAhead {
  std::atomic<bool> claimed{false};  // by a background thread, or by the walk that makes it itself
  std::mutex mutex;
  std::condition_variable ready;
  bool done = false;
  bool listed = false;
  std::shared_ptr<SearchEntries> entries;  // with the listings of its own subdirectories asked for
  bool counted = false;                    // begun by a background thread: one of the listings held ahead

  ListingAhead() = default;
  ListingAhead(const ListingAhead&) = delete;
  ListingAhead& operator=(const ListingAhead&) = delete;
  ~ListingAhead();
};

// A new search of `names` with that mask, its directory not yet open.
std::shared_ptr<SearchEntries> NewSearch(std::string_view names, uint8_t mask, SearchDetail detail);

// Lists the directory as `how` was searched; "." and ".." first unless it is a drive's root.
bool ListAsSearched(int directoryFd, const SearchEntries& how, std::vector<host::ListedEntry>& list, bool root = false);

// Asks, once, for the listings of the plain subdirectories (attribute 16) of `entries`. They
// are made on background threads, those the walk will enter first before the others, and never
// more than a bounded number at a time that the walk has not taken yet. Nothing is asked where
// the machine has one processor: the walk then lists each directory itself.
void LookAhead(const std::shared_ptr<SearchEntries>& entries);
