// vundral-cli: the desktop program's pipeline without a window, for batch
// export.
#include <unistd.h>

#include <csignal>
#include <exception>
#include <cstdio>
#include <iostream>
#include <new>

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

}  // namespace

int main(int argc, char** argv) {
  // Past a file size limit (ulimit -f) a write should fail like on a full
  // disk, so that the half-written temporary file is removed and the error
  // reported; by default the process would be killed instead.
  std::signal(SIGXFSZ, SIG_IGN);

  TerminalProgress terminal;
  const bool terminalShowsProgress = isatty(STDERR_FILENO) != 0;
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return vundral::cli::RunCommandLine(args, std::cout, std::cerr,
                                        terminalShowsProgress ? &terminal : nullptr);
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
