// vundral-cli: the desktop program's pipeline without a window, for batch
// export.
#include <unistd.h>

#include <cstdio>
#include <iostream>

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
  using vundral::cli::ParsedCommandLine;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedCommandLine parsed = vundral::cli::ParseCommandLine(args);
  switch (parsed.What) {
    case ParsedCommandLine::Kind::kPrint:
      std::cout << parsed.Text;
      return 0;
    case ParsedCommandLine::Kind::kUsageError:
      std::cerr << parsed.Text << '\n';
      return 2;
    case ParsedCommandLine::Kind::kRun:
      break;
  }

  TerminalProgress terminal;
  const bool showProgress = !parsed.Options.Quiet && isatty(STDERR_FILENO);
  const auto result = vundral::cli::Run(parsed.Options, showProgress ? &terminal : nullptr);
  if (!result.Outcome) {
    std::cerr << "vundral-cli: " << result.Outcome.Message() << '\n';
    return 1;
  }
  for (const std::string& path : result.Written) std::cout << path << '\n';
  return 0;
}
