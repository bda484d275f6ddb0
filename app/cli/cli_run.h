// One run of the command-line tool: the pipeline the three dialogs run, on
// the same engine, from parsed options.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "core/execution_context.h"

namespace vundral::cli {

// Shows how far a stage is; Stage starts a new one.
class StageProgress {
 public:
  virtual ~StageProgress() = default;
  virtual void Stage(const std::string& name) = 0;
  virtual Progress Sink() = 0;
  virtual void Done() = 0;
};

struct RunResult {
  Status Outcome;
  std::vector<std::string> Written;
};

RunResult Run(const CliOptions& options, StageProgress* progress, const CancelToken& cancel = {});

// The whole command: parses args (without the program name), prints help or
// version to out, or runs and prints the written paths to out, one per line;
// every error is one line on err. Returns the exit status: 0 done, 1 runtime
// failure, 2 usage error. Running out of memory anywhere is a runtime
// failure, never an abort. progress (may be null) is used unless --quiet.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   StageProgress* progress);

// The files a run writes, in order.
std::vector<std::string> OutputFiles(const CliOptions& options);

}  // namespace vundral::cli
