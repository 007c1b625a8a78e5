// Sharing out a job: every index is worked on exactly once, whatever the size and the threads,
// and the call returns only when all of it is done. Background jobs: each runs once, and a
// job that shares out work does it all on its own thread.
#include "hostfs/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPoolTest, EveryIndexIsWorkedOnOnceAndBeforeTheCallReturns) {
  struct Case {
    size_t count;
    size_t threads;
  };
  const std::vector<Case> cases = {{0, 4},    {1, 4},    {31, 4},   {32, 4}, {33, 4},
                                   {1000, 1}, {1000, 4}, {5000, 8}, {77, 64}};
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> visits(c.count);
    host::ShareOut(c.count, c.threads, [&](size_t begin, size_t end) {
      ASSERT_LE(begin, end);
      ASSERT_LE(end, c.count);
      for (size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
    });
    for (size_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(visits[i].load(), 1) << "index " << i << " of " << c.count << " with " << c.threads << " threads";
    }
  }
}

TEST(WorkerPoolTest, JobsOneAfterAnotherShareTheSameThreads) {
  std::atomic<long> sum{0};
  for (int job = 0; job < 200; ++job) {
    host::ShareOut(100 + static_cast<size_t>(job), 4, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) sum += static_cast<long>(i);
    });
  }
  long expected = 0;
  for (int job = 0; job < 200; ++job) {
    const long n = 100 + job;
    expected += n * (n - 1) / 2;
  }
  EXPECT_EQ(sum.load(), expected);
}

TEST(WorkerPoolTest, BackgroundJobsEachRunOnceOffTheCallingThread) {
  if (host::UsefulThreads() <= 1) {
    EXPECT_FALSE(host::RunInBackground([] {})) << "one processor: the caller does the work";
    return;
  }
  constexpr int kJobs = 300;
  std::mutex mutex;
  std::condition_variable allDone;
  int done = 0;
  std::vector<int> runs(kJobs, 0);
  std::atomic<int> onCaller{0}, sharedOutElsewhere{0};
  const std::thread::id caller = std::this_thread::get_id();
  for (int job = 0; job < kJobs; ++job) {
    ASSERT_TRUE(host::RunInBackground([&, job] {
      if (std::this_thread::get_id() == caller) ++onCaller;
      // Sharing out from a background job: all of it on this very thread.
      const std::thread::id self = std::this_thread::get_id();
      host::ShareOut(500, 8, [&](size_t, size_t) {
        if (std::this_thread::get_id() != self) ++sharedOutElsewhere;
      });
      std::lock_guard lock(mutex);
      ++runs[static_cast<size_t>(job)];
      ++done;
      allDone.notify_all();
    }));
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(allDone.wait_for(lock, std::chrono::seconds(10), [&] { return done == kJobs; })) << done << " jobs done";
  for (int job = 0; job < kJobs; ++job) EXPECT_EQ(runs[static_cast<size_t>(job)], 1) << "job " << job;
  EXPECT_EQ(onCaller.load(), 0);
  EXPECT_EQ(sharedOutElsewhere.load(), 0);
}

}  // namespace
