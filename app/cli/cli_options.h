// The command line of vundral-cli: options into a pipeline description.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/pipeline.h"

namespace vundral::cli {

enum class Layout { kStrip, kFrames };

struct CliOptions {
  PipelineSettings Pipeline;
  std::string ReferencePath;
  Layout OutputLayout = Layout::kStrip;
  std::string Output;  // always ends in ".png"
  std::optional<std::int32_t> Seed;
  int Threads = 0;  // 0: all cores
  bool Quiet = false;
};

// What the command line asks for: a run, a text to print (help, version), or
// a usage error with its one-line message.
struct ParsedCommandLine {
  enum class Kind { kRun, kPrint, kUsageError } What = Kind::kRun;
  CliOptions Options;
  std::string Text;
};

// args excludes the program name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// Strict number and colour parsers used for the options; nullopt when the
// whole text is not one such value.
std::optional<long long> ParseInteger(const std::string& text);
std::optional<double> ParseReal(const std::string& text);
std::optional<Argb> ParseColor(const std::string& text);

}  // namespace vundral::cli
