// Fuzzes the command line of vundral-cli: the input is split at NUL bytes
// into arguments. Whatever they are, the parser answers with a run whose
// every value is in its documented range, a text to print, or a one-line
// usage error; it never throws.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "engine/random_source.h"

namespace {

using namespace vundral;
using vundral::cli::ParsedCommandLine;

// Splits the fuzz input into an argument list, passes it to the command-line parser, and checks
// that each kind of result keeps its properties. A run's options go through CheckRun's range
// checks, a print must have text, and usage errors and failures must begin with the tool's name.
// Each argument is then passed to ParseReal, ParseColor and ParseInteger on its own. Require
// aborts on the first broken property, so the fuzzer records the input that caused it.
void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

// Inclusive at both ends; all three arguments must have one type T, which is why callers write
// double(0.1f) and Within<std::int32_t>.
template <class T>
bool Within(T value, T low, T high) {
  return value >= low && value <= high;
}

void CheckRun(const cli::CliOptions& o) {
  const WaterParameters& w = o.Pipeline.Water;
  Require(Within(w.Width, 1, 4096) && Within(w.Height, 1, 4096), "size in range");
  Require(Within(w.Frames, 1, 256) && Within(w.Waves, 1, 99999), "frames and waves in range");
  Require(Within(w.WaveSizeMin, 1, 4096) && Within(w.WaveSizeMax, 1, 4096), "wave sizes in range");
  Require(Within(w.WaveSpeedMin, 0.0, 100.0) && Within(w.WaveSpeedMax, 0.0, 100.0), "speeds in range");
  Require(Within(w.WaveDirectionMin, -360, 360) && Within(w.WaveDirectionMax, -360, 360), "directions in range");
  Require(Within(o.Pipeline.Radius, 1, 100), "radius in range");
  const DrawSettings& d = o.Pipeline.Draw;
  Require(Within(d.Strength, 0.0, 1.0), "strength in range");
  Require(Within(d.LightX, -1.0, 1.0) && Within(d.LightY, -1.0, 1.0), "light in range");
  // The lower bound is float 0.1 widened to double, so an intensity stored from the float 0.1
  // still passes.
  Require(Within(d.LightIntensity, double(0.1f), 20.0), "intensity in range");
  // The top byte is alpha; both colours must have it at 0xFF.
  Require((d.Ambient >> 24) == 0xFF && (d.Light >> 24) == 0xFF, "colours opaque");
  Require(d.Mode != DrawMode::kReference || !o.ReferencePath.empty(), "reference mode has a picture");
  // The seed is checked only when one was given.
  Require(!o.Seed || Within<std::int32_t>(*o.Seed, 1, RandomSource::kModulus - 1), "seed in range");
  // 0 is allowed as well as 1 to 1024 threads.
  Require(o.Threads == 0 || Within(o.Threads, 1, 1024), "threads in range");
  const char* extension = o.Export.Format == PictureFormat::kExr ? ".exr" : ".png";
  Require(o.Output.size() >= 4 && o.Output.compare(o.Output.size() - 4, 4, extension) == 0,
          "output ends in the format's extension");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Starts with one empty argument; each NUL byte begins a new one, e.g. "-o\0x.png" gives {"-o",
  // "x.png"}. The loop stops once the list holds 65 entries.
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() <= 64; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(char(data[i]));
    }
  }
  // Empty input means no arguments at all, not a single empty argument.
  if (size == 0) args.clear();

  const ParsedCommandLine parsed = cli::ParseCommandLine(args);
  switch (parsed.What) {
    case ParsedCommandLine::Kind::kRun:
      CheckRun(parsed.Options);
      break;
    case ParsedCommandLine::Kind::kPrint:
      Require(!parsed.Text.empty(), "something to print");
      break;
    case ParsedCommandLine::Kind::kUsageError:
      // rfind with position 0 is a prefix test.
      Require(parsed.Text.rfind("vundral-cli: ", 0) == 0, "usage errors name the tool");
      Require(parsed.Text.find("--help") != std::string::npos, "usage errors point to --help");
      break;
    case ParsedCommandLine::Kind::kFailure:  // e.g. --from with a file that cannot be read
      Require(parsed.Text.rfind("vundral-cli: ", 0) == 0, "failures name the tool");
      break;
  }
  // The value parsers on their own.
  for (const std::string& a : args) {
    if (auto r = cli::ParseReal(a)) Require(std::isfinite(*r), "reals are finite");
    if (auto c = cli::ParseColor(a)) Require((*c >> 24) == 0xFF, "colours are opaque");
    // Integers must survive a round trip: printing the parsed value and parsing it again gives the
    // same result.
    if (auto i = cli::ParseInteger(a)) Require(cli::ParseInteger(std::to_string(*i)) == i, "integers read back");
  }
  return 0;
}
