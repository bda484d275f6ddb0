// The command line of vundral-cli: options into texture settings. The
// texture's parameters come from the parameter table (model/parameters.h);
// only the tool's own options (output, threads, quiet, --from) are declared
// here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/execution_context.h"
#include "model/texture_settings.h"
#include "model/value_text.h"

namespace vundral::cli {

struct CliOptions : TextureSettings {
  std::string Output;  // always ends in ".png" (".exr" for --format exr)
  int Threads = 0;     // 0: all cores
  bool Quiet = false;
  // Prints how well the blends show the true in-between frames instead of
  // writing files (engine/blend_report.h).
  bool BlendReport = false;
};

// What the command line asks for: a run, a text to print (help, version), a
// usage error with its one-line message, or a failure before the run (an
// unreadable settings file) with its one-line message, or a cancel that came
// while the settings file was read.
struct ParsedCommandLine {
  enum class Kind { kRun, kPrint, kUsageError, kFailure, kCancelled } What = Kind::kRun;
  CliOptions Options;
  std::string Text;
};

// args excludes the program name. cancel stops the reading of a settings
// file that is a pipe whose writer sends nothing. An output that names a
// folder (ends in "/" or is one) is a usage error.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const CancelToken& cancel = {});

using vundral::ParseColor;
using vundral::ParseInteger;
using vundral::ParseReal;

}  // namespace vundral::cli
