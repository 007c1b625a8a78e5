// The pool: threads started once, each taking the next slice of the current job until none
// is left; the caller takes slices too and waits for the last one to end.
#include "foundations/host/worker_pool.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace host {
namespace {

// A slice is small enough to even out threads that start late, big enough that taking one
// costs little beside its work.
constexpr size_t kSliceSize = 32;
constexpr size_t kMostThreads = 8;

class Pool {
 public:
  explicit Pool(size_t helpers) {
    // Signals go to the main thread, which waits for them; the helpers must never take one.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    for (size_t i = 0; i < helpers; ++i) threads_.emplace_back([this] { Serve(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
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

}  // namespace

size_t UsefulThreads() {
  const size_t processors = std::thread::hardware_concurrency();
  return std::clamp<size_t>(processors, 1, kMostThreads);
}

void ShareOut(size_t count, size_t threads, const std::function<void(size_t, size_t)>& work) {
  if (threads <= 1 || count <= kSliceSize) {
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

}  // namespace host
