// The pool: threads started once, each taking the next slice of the current job until none
// is left; the caller takes slices too and waits for the last one to end.
#include "hostfs/worker_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace host {
namespace {

// A slice is small enough to even out threads that start late, big enough that taking one
// costs little beside its work.
constexpr size_t kSliceSize = 32;
constexpr size_t kMostThreads = 8;

// Set on the background threads: a job there shares nothing out, as the pool serves one
// job at a time and the background threads are already side by side.
thread_local bool onBackgroundThread = false;

// Starts `count` threads that run `serve` with every signal blocked: signals go to the main
// thread, which waits for them; the helpers must never take one.
void StartThreads(std::vector<std::thread>& threads, size_t count, const std::function<void()>& serve) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  for (size_t i = 0; i < count; ++i) threads.emplace_back(serve);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

class Pool {
 public:
  explicit Pool(size_t helpers) {
    StartThreads(threads_, helpers, [this] { Serve(); });
  }

  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  size_t Helpers() const { return threads_.size(); }

  void Run(size_t count, const std::function<void(size_t, size_t)>& work) {
    {
      std::lock_guard lock(mutex_);
      work_ = &work;
      count_ = count;
      next_ = 0;
      busy_ = 0;
      ++generation_;
    }
    wake_.notify_all();
    TakeSlices();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return next_ >= count_ && busy_ == 0; });
    work_ = nullptr;
  }

 private:
  // Slices of the current job until there are none; true when this thread did one.
  void TakeSlices() {
    std::unique_lock lock(mutex_);
    while (work_ != nullptr && next_ < count_) {
      const size_t begin = next_;
      const size_t end = std::min(count_, begin + kSliceSize);
      next_ = end;
      ++busy_;
      const std::function<void(size_t, size_t)>* work = work_;
      lock.unlock();
      (*work)(begin, end);
      lock.lock();
      if (--busy_ == 0 && next_ >= count_) done_.notify_all();
    }
  }

  void Serve() {
    unsigned long seen = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
      }
      TakeSlices();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(size_t, size_t)>* work_ = nullptr;
  size_t count_ = 0;
  size_t next_ = 0;
  size_t busy_ = 0;
  unsigned long generation_ = 0;
  bool stopping_ = false;
};

class BackgroundQueue {
 public:
  explicit BackgroundQueue(size_t threads) {
    StartThreads(threads_, threads, [this] {
      onBackgroundThread = true;
      Serve();
    });
  }
  // At the end of the program the jobs not yet begun are dropped: only those running are
  // waited for, so that ending is never held up by work nobody will use.
  ~BackgroundQueue() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      dropped.swap(jobs_);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void Add(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
};

}  // namespace

// The processors this process may run on (a container or taskset may give it fewer than the
// machine has), so that it never starts more threads than can run side by side.
size_t UsefulThreads() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const size_t processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                                ? static_cast<size_t>(CPU_COUNT(&allowed))
                                : std::thread::hardware_concurrency();
  return std::clamp<size_t>(processors, 1, kMostThreads);
}

void ShareOut(size_t count, size_t threads, const std::function<void(size_t, size_t)>& work) {
  if (threads <= 1 || count <= kSliceSize || onBackgroundThread) {
    if (count > 0) work(0, count);
    return;
  }
  // One pool for the program, as large as the first job that shared asked for.
  static Pool pool(std::min(threads, kMostThreads) - 1);
  if (pool.Helpers() == 0) {
    work(0, count);
    return;
  }
  pool.Run(count, work);
}

bool RunInBackground(std::function<void()> job) {
  static const size_t threads = UsefulThreads();
  if (threads <= 1) return false;
  static BackgroundQueue queue(threads);
  queue.Add(std::move(job));
  return true;
}

}  // namespace host
