// One run of the command-line tool: the pipeline the three dialogs run, on
// the same engine, from parsed options.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "core/execution_context.h"
#include "engine/blend_report.h"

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
  // The written paths that existed before.
  std::vector<std::string> Replaced;
  // With motion vectors: their scale S in texels per frame.
  std::optional<double> MotionScale;
  // With --blend-report: its three lines.
  std::string BlendReport;
};

// cancel stops the run between its stages and inside the export; the
// outcome is then Cancelled() and no file has changed.
// "none X\ncrossfade X\nmotion X\n", six decimals each.
std::string BlendReportText(const BlendFigures& figures);

RunResult Run(const CliOptions& options, StageProgress* progress, const CancelToken& cancel = {});

// RunCommandLine's exit status when cancelled: SIGINT's (128 + 2); the
// program's main turns it into 128 + the signal that came.
constexpr int kExitCancelled = 130;

// The whole command: parses args (without the program name), prints help or
// version to out, or runs and prints the written paths to out, one per line;
// every error is one line on err, and so is every file that was replaced
// ("vundral-cli: replaced <path>"), and so is the motion vectors' scale
// ("vundral-cli: motion vectors: S = <S> texels per frame"). With
// --blend-report it writes no file and prints the report's three lines
// ("none X", "crossfade X", "motion X") to out. Returns the exit status: 0 done, 1
// runtime failure, 2 usage error, kExitCancelled when cancel was used.
// Running out of memory anywhere is a runtime failure, never an abort.
// progress (may be null) is used unless --quiet.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   StageProgress* progress, const CancelToken& cancel = {});

// The files a run writes, in order.
std::vector<std::string> OutputFiles(const CliOptions& options);

}  // namespace vundral::cli
