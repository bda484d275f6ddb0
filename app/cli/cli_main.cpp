// vundral-cli: the desktop program's pipeline without a window, for batch
// export.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <cstdio>
#include <iostream>
#include <new>
#include <thread>

#include "app/cli/cli_options.h"
#include "app/cli/cli_run.h"

namespace {

// A single updating line per stage on a terminal: "Filter  42%".
class TerminalProgress : public vundral::cli::StageProgress {
 public:
  void Stage(const std::string& name) override {
    EndLine();
    name_ = name;
    percent_ = -1;
    Show(0.0);
  }
  vundral::Progress Sink() override {
    return [this](double fraction) { Show(fraction); };
  }
  void Done() override { EndLine(); }

 private:
  void Show(double fraction) {
    const int percent = int(fraction * 100.0);
    if (percent == percent_) return;
    percent_ = percent;
    std::fprintf(stderr, "\r%-10s %3d%%", name_.c_str(), percent);
    std::fflush(stderr);
    open_ = true;
  }
  void EndLine() {
    if (open_) std::fputc('\n', stderr);
    open_ = false;
  }
  std::string name_;
  int percent_ = -1;
  bool open_ = false;
};

// SIGINT and SIGTERM cancel the run as the desktop program's cancel button
// does: the export stops, its temporary files are removed, no file changes.
// A handler may do next to nothing, so it only notes the signal and wakes a
// watcher thread through a pipe, which cancels the run's token. A second
// signal ends the program at once, as if there were no handler.
volatile std::sig_atomic_t g_signal = 0;
int g_wake[2] = {-1, -1};

extern "C" void OnSignal(int signal) {
  if (g_signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  g_signal = signal;
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(g_wake[1], &byte, 1);
  errno = saved;
}

class SignalWatcher {
 public:
  explicit SignalWatcher(vundral::CancelToken cancel) {
    if (::pipe2(g_wake, O_CLOEXEC) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a system call the signal comes in returns at once
    // (EINTR) rather than going on waiting; the readers wait in short steps
    // that look at the cancel token.
    action.sa_flags = 0;
    watcher_ = std::thread([cancel] {
      char byte = 0;
      while (::read(g_wake[0], &byte, 1) < 0 && errno == EINTR) {
      }
      if (g_signal != 0) cancel.Cancel();
    });
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
  }
  ~SignalWatcher() {
    if (!watcher_.joinable()) return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(g_wake[1], &byte, 1);
    watcher_.join();
  }
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;
  // The signal that cancelled the run, 0 when none came.
  int Signal() const { return g_signal; }

 private:
  std::thread watcher_;
};

}  // namespace

int main(int argc, char** argv) {
  // Past a file size limit (ulimit -f) a write should fail like on a full
  // disk, so that the half-written temporary file is removed and the error
  // reported; by default the process would be killed instead.
  std::signal(SIGXFSZ, SIG_IGN);

  TerminalProgress terminal;
  const bool terminalShowsProgress = isatty(STDERR_FILENO) != 0;
  try {
    const vundral::CancelToken cancel = vundral::CancelToken::Make();
    SignalWatcher signals(cancel);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = vundral::cli::RunCommandLine(args, std::cout, std::cerr,
                                                    terminalShowsProgress ? &terminal : nullptr, cancel);
    // 128 + the signal's number, as a shell reports a program it ended.
    if (status == vundral::cli::kExitCancelled && signals.Signal() != 0) return 128 + signals.Signal();
    return status;
  } catch (const std::bad_alloc&) {
    std::fputs("vundral-cli: not enough memory\n", stderr);
    return 1;
  } catch (const std::exception& e) {
    // Nothing is meant to get here; a message and status 1 rather than an abort.
    std::fprintf(stderr, "vundral-cli: unexpected failure: %s\n", e.what());
    return 1;
  } catch (...) {
    std::fputs("vundral-cli: unexpected failure\n", stderr);
    return 1;
  }
}
