#include "app/cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "engine/random_source.h"

namespace vundral::cli {

std::optional<long long> ParseInteger(const std::string& text) {
  long long value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

std::optional<double> ParseReal(const std::string& text) {
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  // from_chars reads decimal text the same in every locale.
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error != std::errc() || end != last || first == last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<Argb> ParseColor(const std::string& text) {
  std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (hex.size() != 6) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(hex.data(), hex.data() + 6, value, 16);
  if (error != std::errc() || end != hex.data() + 6) return std::nullopt;
  return 0xFF000000u | value;
}

namespace {

constexpr const char* kHelpHint = " (see --help)";

// Each option's text is checked after parsing, so every malformed or
// out-of-range value gets the same kind of one-line message.
struct IntegerOption {
  const char* Name;
  long long Min, Max;
  std::function<void(CliOptions&, long long)> Store;
};
struct RealOption {
  const char* Name;
  double Min, Max;
  const char* RangeText;
  std::function<void(CliOptions&, double)> Store;
};

std::string RangeError(const std::string& option, const std::string& accepts, const std::string& got) {
  return "vundral-cli: " + option + " takes " + accepts + ", not \"" + got + "\"" + kHelpHint;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine result;
  CliOptions& o = result.Options;

  CLI::App app{"Makes a seamless, seamlessly looping animated water texture and saves it as PNG.",
               "vundral-cli"};
  app.set_help_flag("-h,--help", "Print this help and exit");
  bool version = false;
  app.add_flag("--version", version, "Print the version and exit");

  std::map<std::string, std::string> values;
  std::map<std::string, const CLI::Option*> options;
  auto value = [&](const std::string& names, const char* type, const char* description) {
    const std::string key = names.substr(names.rfind(',') + 1);  // the long name
    CLI::Option* option = app.add_option(names, values[key], description)->type_name(type);
    options[key] = option;
    return option;
  };

  value("--width", "N", "Texels per row, 1..4096 (128)");
  value("--height", "N", "Rows, 1..4096 (128)");
  value("--frames", "N", "Animation frames, 1..256 (8)");
  value("--waves", "N", "Number of waves, 1..99999 (50)");
  value("--size-min", "N", "Wave diameter bound, 1..4096 (32)");
  value("--size-max", "N", "Other wave diameter bound, 1..4096 (64)");
  value("--speed-min", "X", "Wave speed bound in texels per frame, 0..100 (1.0)");
  value("--speed-max", "X", "Other wave speed bound, 0..100 (2.0)");
  value("--direction-min", "N", "Direction bound in degrees, -360..360 (0)");
  value("--direction-max", "N", "Other direction bound, -360..360 (360)");
  value("--blur", "KIND", "none, average or gauss (none)");
  value("--radius", "N", "Filter radius, 1..100 (4)");
  value("--mode", "MODE", "heightmap, normalmap, texture or reference (texture)");
  value("--strength", "X", "Max. height (heightmap) or max. deviation (other modes), 0..1 (1.0)");
  value("--light-x", "X", "Light position along x, -1..1 (0.2)");
  value("--light-y", "X", "Light position along y, -1..1 (0.2)");
  value("--intensity", "X", "Inverted light intensity, 0.1..20 (4.0)");
  value("--ambient", "RRGGBB", "Ambient colour (0088FF)");
  value("--light-color", "RRGGBB", "Light colour (FFFFFF)");
  value("--reference", "FILE", "Reference picture (BMP, PNG or JPEG); needed by --mode reference");
  value("--layout", "strip|frames", "One strip of all frames, or one file per frame (strip)");
  value("--seed", "S", "Starting state of the random source, 1..2147483646 (4660)");
  value("--threads", "N", "Threads to use, 1..1024 (all cores)");
  value("-o,--output", "OUT.png", "Output file; \".png\" is appended when missing");
  app.add_flag("-q,--quiet", o.Quiet, "No progress display");

  // CLI11 wants argv in reverse order of parsing.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    result.What = ParsedCommandLine::Kind::kPrint;
    result.Text = app.help();
    return result;
  } catch (const CLI::ParseError& e) {
    result.What = ParsedCommandLine::Kind::kUsageError;
    result.Text = std::string("vundral-cli: ") + e.what() + kHelpHint;
    return result;
  }
  if (version) {
    result.What = ParsedCommandLine::Kind::kPrint;
    result.Text = "vundral-cli 1.0 (Vundral v1.0)\n";
    return result;
  }

  auto fail = [&](std::string message) {
    result.What = ParsedCommandLine::Kind::kUsageError;
    result.Text = std::move(message);
    return result;
  };
  // Asked of the option itself: CLI::App::count looks the name up in a
  // noexcept function that allocates, and would end the process when memory
  // runs out.
  auto given = [&](const char* name) {
    const auto found = options.find(name);
    return found != options.end() && found->second->count() > 0;
  };

  DrawSettings& d = o.Pipeline.Draw;
  const IntegerOption integers[] = {
      {"--width", 1, 4096, [](CliOptions& c, long long v) { c.Pipeline.Water.Width = int(v); }},
      {"--height", 1, 4096, [](CliOptions& c, long long v) { c.Pipeline.Water.Height = int(v); }},
      {"--frames", 1, 256, [](CliOptions& c, long long v) { c.Pipeline.Water.Frames = int(v); }},
      {"--waves", 1, 99999, [](CliOptions& c, long long v) { c.Pipeline.Water.Waves = int(v); }},
      {"--size-min", 1, 4096, [](CliOptions& c, long long v) { c.Pipeline.Water.WaveSizeMin = int(v); }},
      {"--size-max", 1, 4096, [](CliOptions& c, long long v) { c.Pipeline.Water.WaveSizeMax = int(v); }},
      {"--direction-min", -360, 360, [](CliOptions& c, long long v) { c.Pipeline.Water.WaveDirectionMin = int(v); }},
      {"--direction-max", -360, 360, [](CliOptions& c, long long v) { c.Pipeline.Water.WaveDirectionMax = int(v); }},
      {"--radius", 1, 100, [](CliOptions& c, long long v) { c.Pipeline.Radius = int(v); }},
      {"--seed", 1, random_source::kModulus - 1, [](CliOptions& c, long long v) { c.Seed = std::int32_t(v); }},
      {"--threads", 1, 1024, [](CliOptions& c, long long v) { c.Threads = int(v); }},
  };
  for (const IntegerOption& opt : integers) {
    if (!given(opt.Name)) continue;
    const std::string& text = values[opt.Name];
    const auto v = ParseInteger(text);
    if (!v || *v < opt.Min || *v > opt.Max)
      return fail(RangeError(opt.Name, "an integer from " + std::to_string(opt.Min) + " to " +
                                           std::to_string(opt.Max), text));
    opt.Store(o, *v);
  }

  // The draw dialog's intensity field starts at 0.1 held in single precision;
  // 0.1 itself is accepted and raised to that bound, as the field does.
  const double intensityMin = double(0.1f);
  const RealOption reals[] = {
      {"--speed-min", 0, 100, "0 to 100", [](CliOptions& c, double v) { c.Pipeline.Water.WaveSpeedMin = v; }},
      {"--speed-max", 0, 100, "0 to 100", [](CliOptions& c, double v) { c.Pipeline.Water.WaveSpeedMax = v; }},
      {"--strength", 0, 1, "0 to 1", [](CliOptions& c, double v) { c.Pipeline.Draw.Strength = v; }},
      {"--light-x", -1, 1, "-1 to 1", [](CliOptions& c, double v) { c.Pipeline.Draw.LightX = v; }},
      {"--light-y", -1, 1, "-1 to 1", [](CliOptions& c, double v) { c.Pipeline.Draw.LightY = v; }},
      {"--intensity", 0.1, 20, "0.1 to 20",
       [intensityMin](CliOptions& c, double v) { c.Pipeline.Draw.LightIntensity = std::max(v, intensityMin); }},
  };
  for (const RealOption& opt : reals) {
    if (!given(opt.Name)) continue;
    const std::string& text = values[opt.Name];
    const auto v = ParseReal(text);
    if (!v || *v < opt.Min || *v > opt.Max)
      return fail(RangeError(opt.Name, std::string("a number from ") + opt.RangeText, text));
    opt.Store(o, *v);
  }

  const struct {
    const char* Name;
    Argb* Target;
  } colors[] = {{"--ambient", &d.Ambient}, {"--light-color", &d.Light}};
  for (const auto& c : colors) {
    if (!given(c.Name)) continue;
    const auto v = ParseColor(values[c.Name]);
    if (!v) return fail(RangeError(c.Name, "a colour as six hex digits RRGGBB", values[c.Name]));
    *c.Target = *v;
  }

  if (given("--blur")) {
    const std::string& b = values["--blur"];
    if (b == "none") o.Pipeline.Blur = BlurKind::kNone;
    else if (b == "average") o.Pipeline.Blur = BlurKind::kAverage;
    else if (b == "gauss") o.Pipeline.Blur = BlurKind::kGauss;
    else return fail(RangeError("--blur", "none, average or gauss", b));
  }
  if (given("--mode")) {
    const std::string& m = values["--mode"];
    if (m == "heightmap") d.Mode = DrawMode::kHeightmap;
    else if (m == "normalmap") d.Mode = DrawMode::kNormalMap;
    else if (m == "texture") d.Mode = DrawMode::kTexture;
    else if (m == "reference") d.Mode = DrawMode::kReference;
    else return fail(RangeError("--mode", "heightmap, normalmap, texture or reference", m));
  }
  if (given("--layout")) {
    const std::string& l = values["--layout"];
    if (l == "strip") o.OutputLayout = Layout::kStrip;
    else if (l == "frames") o.OutputLayout = Layout::kFrames;
    else return fail(RangeError("--layout", "strip or frames", l));
  }
  if (given("--reference")) {
    o.ReferencePath = values["--reference"];
    if (o.ReferencePath.empty()) return fail(RangeError("--reference", "a file name", ""));
  }
  if (d.Mode == DrawMode::kReference && o.ReferencePath.empty())
    return fail(std::string("vundral-cli: --mode reference needs --reference FILE") + kHelpHint);

  if (!given("--output") || values["--output"].empty())
    return fail(std::string("vundral-cli: the output file is missing: -o OUT.png") + kHelpHint);
  o.Output = values["--output"];
  const std::string png = ".png";
  if (o.Output.size() < png.size() || o.Output.compare(o.Output.size() - png.size(), png.size(), png) != 0)
    o.Output += png;
  return result;
}

}  // namespace vundral::cli
