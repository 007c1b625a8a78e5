// A few threads that share out the pieces of one large job and then wait, blocked, for the
// next: the listing of a big directory asks the filesystem about every file, and those
// questions are answered side by side. And a few more that take jobs one by one in the
// background: a walk lists the directories it will enter next while it counts the one it is
// in. The threads are started at the first job and take no signals; between jobs they use no
// CPU.
#pragma once

#include <cstddef>
#include <functional>

namespace host {

// Calls `work(begin, end)` on consecutive slices of [0, count) that together cover it, on
// the calling thread and up to `threads - 1` others, and returns when every slice is done.
// A `work` must not throw. With `threads` at most 1, or a count too small to share, the
// calling thread does it all.
void ShareOut(size_t count, size_t threads, const std::function<void(size_t, size_t)>& work);

// The threads worth using on this machine for such a job (1 where there is one processor).
size_t UsefulThreads();

// Runs `job` on a background thread, jobs in the order given, as threads come free; false
// (and nothing run) where the machine has one processor, so that the caller does the work
// itself. A job must not throw. On a background thread ShareOut does all its work itself.
bool RunInBackground(std::function<void()> job);

}  // namespace host
