#include "core/waiting_read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vundral {
namespace {

// How often a wait looks at the cancel token.
constexpr int kPollMilliseconds = 50;

}  // namespace

int OpenForReading(const char* path, const CancelToken& cancel) {
  int fd;
  while ((fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) < 0 && errno == EINTR) {
  }
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fd;
  if (S_ISREG(info.st_mode)) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  } else if (S_ISFIFO(info.st_mode)) {
    // A pipe opened for reading shows nothing until a writer has come: it
    // then has bytes (POLLIN) or has gone again (POLLHUP).
    for (int waited = 0; waited < kWriterWaitMilliseconds && !cancel.Cancelled(); waited += kPollMilliseconds) {
      pollfd wait{fd, POLLIN, 0};
      const int ready = ::poll(&wait, 1, kPollMilliseconds);
      if (ready > 0 || (ready < 0 && errno != EINTR)) break;
    }
  }
  return fd;
}

ssize_t ReadWaiting(int fd, void* data, std::size_t size, const CancelToken& cancel) {
  for (;;) {
    if (cancel.Cancelled()) {
      errno = ECANCELED;
      return -1;
    }
    const ssize_t got = ::read(fd, data, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, kPollMilliseconds) < 0 && errno != EINTR) return -1;
  }
}

}  // namespace vundral
