// Runs part of a test in a child process, for what must not touch the test process: lower
// privileges (root writes into read-only directories) or resource limits.
#pragma once

#include <functional>

// Runs `body` in a forked child and gives its result (0 to 255), or -1 when the child could
// not be run or did not end normally. With `unprivileged`, a child of root runs as nobody.
int RunForked(const std::function<int()>& body, bool unprivileged);
// The same with a bound against hanging: a child still running after `seconds` is killed, and
// the result is kForkedTimedOut.
inline constexpr int kForkedTimedOut = -2;
int RunForkedWithin(const std::function<int()>& body, bool unprivileged, int seconds);
