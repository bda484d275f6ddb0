// One run of the command-line tool: the pipeline the three dialogs run, on
// the same engine, from parsed options.
#pragma once

#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "engine/progress.h"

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

RunResult Run(const CliOptions& options, StageProgress* progress);

// The files a run writes, in order.
std::vector<std::string> OutputFiles(const CliOptions& options);

}  // namespace vundral::cli
