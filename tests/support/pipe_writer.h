// A writer at the other end of a named pipe, on a thread of its own, for
// the tests of readers that must not block: it opens the pipe as soon as a
// reader does, writes some bytes, and then closes, stays silent, or sends
// zeros until it is stopped.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <utility>

namespace vundral::testing {

class PipeWriter {
 public:
  enum class After { kClose, kSilence, kZeros };

  PipeWriter(std::string fifo, std::string bytes, After after) : fifo_(std::move(fifo)) {
    previous_ = std::signal(SIGPIPE, SIG_IGN);
    thread_ = std::thread([this, bytes = std::move(bytes), after] {
      int fd = -1;
      while (!stop_ && (fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (fd < 0) return;
      [[maybe_unused]] const ssize_t ignored = ::write(fd, bytes.data(), bytes.size());
      const std::string zeros(65536, '\0');
      while (after != After::kClose && !stop_) {
        if (after == After::kSilence || ::write(fd, zeros.data(), zeros.size()) < 0) {
          if (after == After::kZeros && errno != EAGAIN) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      ::close(fd);
    });
  }
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;
  ~PipeWriter() {
    stop_ = true;
    thread_.join();
    std::signal(SIGPIPE, previous_);
  }

 private:
  std::string fifo_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  void (*previous_)(int) = nullptr;
};

}  // namespace vundral::testing
