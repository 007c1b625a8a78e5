// A gconv module as a user could write one: when the C library loads it, it leaves a file named
// "loaded" beside itself, so that a test sees whether a GCONV_PATH of the user's was read. It
// converts nothing.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

__attribute__((constructor)) void LeaveMarker() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&LeaveMarker), &self) == 0 || self.dli_fname == nullptr) return;
  std::string path = self.dli_fname;
  path = path.substr(0, path.rfind('/') + 1) + "loaded";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) close(fd);
}

}  // namespace

// What the C library looks for in a module; a step that fails, as no conversion is offered.
extern "C" int gconv(void*, void*, const unsigned char**, const unsigned char*, unsigned char**, size_t*, int, int) {
  return 1;  // __GCONV_NOCONV
}
