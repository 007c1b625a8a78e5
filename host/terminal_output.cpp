/*
 * Sends bytes to the terminal through a descriptor held in file-wide state, which
 * OpenTerminalOutput sets and WriteToTerminal uses. When the terminal takes no more bytes, the
 * writer waits in short polls that also watch for a request to end, then goes on from the first
 * unsent byte. Open before the first write; until then the bytes go to standard output.
 */
#include "host/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "host/signals.h"

namespace {

int output = STDOUT_FILENO;
bool ownDescriptor = false;

// Waits until the terminal takes bytes again; false when a request to end came first.
bool WaitUntilWritable() {
  for (;;) {
    if (TerminationSignal() != 0) return false;
    pollfd watched[2] = {{output, POLLOUT, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
    // The wake-up pipe is left full for the main loop; a slice keeps a resize from spinning.
    const int ready = poll(watched, watched[1].fd >= 0 ? 2 : 1, 100);
    if (ready < 0 && errno != EINTR) return false;
    if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    if ((watched[0].revents & POLLOUT) != 0) return true;
    if ((watched[1].revents & POLLIN) != 0 && TerminationSignal() == 0) {
      pollfd alone = {output, POLLOUT, 0};
      if (poll(&alone, 1, 100) > 0) return true;
    }
  }
}

}  // namespace

// Opening the terminal by name makes a new open file description. Setting O_NONBLOCK on the given
// descriptor would change it for every process that shares it. Once a private descriptor is open,
// later calls change nothing.
void OpenTerminalOutput(int descriptor) {
  if (ownDescriptor) return;
  output = descriptor;
  char name[PATH_MAX];
  if (ttyname_r(descriptor, name, sizeof name) != 0) return;
  const int own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return;
  output = own;
  ownDescriptor = true;
}

int TerminalOutputDescriptor() { return output; }

bool WriteToTerminal(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(output, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      if (!WaitUntilWritable()) return false;
      continue;
    }
    return false;
  }
  return true;
}
