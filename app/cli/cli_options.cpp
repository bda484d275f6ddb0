/*
 * Turns the tool's arguments into a ParsedCommandLine. CLI11 collects every value as text into a
 * map keyed by long name. Then the settings file named by --from is read into the options, the
 * texture parameters given on the command line are parsed and set over it, and --threads,
 * conflicts, the blend report's model and the output name are checked in that order. Each failure
 * returns at once with its kind and a one-line message; a run carries the filled CliOptions.
 */
#include "app/cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <map>

#include <sys/stat.h>

#include "app/cli/error_text.h"
#include "model/parameters.h"
#include "export/settings_file.h"

namespace vundral::cli {
namespace {

constexpr const char* kHelpHint = " (see --help)";

// RangeError("--threads", "an integer from 1 to 1024", "0") gives: vundral-cli: --threads takes an
// integer from 1 to 1024, not "0" (see --help).
std::string RangeError(const std::string& option, const std::string& accepts, const std::string& got) {
  return "vundral-cli: " + option + " takes " + accepts + ", not \"" + got + "\"" + kHelpHint;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const CancelToken& cancel) {
  ParsedCommandLine result;
  CliOptions& o = result.Options;

  CLI::App app{"Makes a seamless, seamlessly looping animated water texture and saves it as PNG.",
               "vundral-cli"};
  app.set_help_flag("-h,--help", "Print this help and exit");
  bool version = false;
  app.add_flag("--version", version, "Print the version and exit");

  // Every value is taken as text and checked after parsing, so every
  // malformed or out-of-range value gets the same kind of one-line message.
  std::map<std::string, std::string> values;
  std::map<std::string, const CLI::Option*> options;
  auto value = [&](const std::string& names, const std::string& type, const std::string& description) {
    // "-o,--output" is keyed "--output"; a name without a comma gives npos, and npos + 1 wraps to
    // 0, so the whole name is kept.
    const std::string key = names.substr(names.rfind(',') + 1);  // the long name
    CLI::Option* option = app.add_option(names, values[key], description)->type_name(type);
    options[key] = option;
  };
  std::map<std::string, bool> switches;
  for (const settings::Parameter& p : settings::Parameters()) {
    if (p.Kind == settings::ValueKind::kSwitch) {
      // Switches go into options as well, so that given() sees them like valued options.
      options[p.Flag] = app.add_flag(p.Flag, switches[p.Flag], settings::HelpLine(p));
    } else {
      value(p.Flag, p.ValueName, settings::HelpLine(p));
    }
  }
  value("--from", "FILE.json", "Settings file (as --metadata writes); options given here override its values");
  value("--threads", "N", "Threads to use, 1..1024 (all cores)");
  value("-o,--output", "OUT.png", "Output file; \".png\" (\".exr\" with --format exr) is appended when missing");
  app.add_flag("-q,--quiet", o.Quiet, "No progress display");
  app.add_flag("--blend-report", o.BlendReport,
               "Write no file; print the mean error of each blend at b = 1/2 from the true in-between frames, as a "
               "fraction of the largest height: none X, crossfade X, motion X (the motion vectors of --motion-kind)");

  // CLI11 wants argv in reverse order of parsing.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    // CLI11 reports --help as CallForHelp and a malformed argument as ParseError; either one ends
    // the parse before any value is checked.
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
  // Looked at only after a successful parse, so a malformed argument or --help wins over
  // --version.
  if (version) {
    result.What = ParsedCommandLine::Kind::kPrint;
    result.Text = "vundral-cli 1.0 (Vundral v1.0)\n";
    return result;
  }

  // Returns a copy of result with the usage error set, for "return fail(...)".
  auto fail = [&](std::string message) {
    result.What = ParsedCommandLine::Kind::kUsageError;
    result.Text = std::move(message);
    return result;
  };
  // Asked of the option itself: CLI::App::count looks the name up in a
  // noexcept function that allocates, and would end the process when memory
  // runs out.
  auto given = [&](const std::string& name) {
    const auto found = options.find(name);
    return found != options.end() && found->second->count() > 0;
  };

  // The settings file first; the command line's values go over it.
  if (given("--from")) {
    const std::string& path = values["--from"];
    // An empty --from is refused before any read; the message shows it as "".
    if (path.empty()) return fail(RangeError("--from", "a file name", ""));
    if (const Status read = settings::ReadSettingsFile(path, o, cancel); !read) {
      // A cancel gets its own kind, so that RunCommandLine exits with kExitCancelled rather than a
      // usage status.
      if (read.Code() == ErrorCode::kCancelled) {
        result.What = ParsedCommandLine::Kind::kCancelled;
        result.Text = "vundral-cli: cancelled; no file was changed";
        return result;
      }
      // A file that cannot be read whole (missing, a folder, too large, no
      // memory) is a runtime failure; one whose content is wrong a usage error.
      const ErrorCode code = read.Code();
      const bool unreadable = code == ErrorCode::kSettingsUnreadable || code == ErrorCode::kSettingsTooLarge ||
                              code == ErrorCode::kOutOfMemory;
      // Unreadable gives kFailure (status 1, no help hint); bad content gives kUsageError (status
      // 2, with the hint).
      result.What = unreadable ? ParsedCommandLine::Kind::kFailure : ParsedCommandLine::Kind::kUsageError;
      result.Text = "vundral-cli: " + EnglishText(read) + (unreadable ? "" : kHelpHint);
      return result;
    }
  }
  for (const settings::Parameter& p : settings::Parameters()) {
    if (!given(p.Flag)) continue;
    // A switch carries no text, so FromText gets the empty string for it.
    const std::string text = p.Kind == settings::ValueKind::kSwitch ? std::string() : values[p.Flag];
    const auto v = settings::FromText(p, text);
    // The table is walked in order and the first bad value stops it, so only one message is shown.
    if (!v) return fail(RangeError(p.Flag, settings::Accepts(p), text));
    p.Set(o, *v);
  }

  if (given("--threads")) {
    const std::string& text = values["--threads"];
    const auto v = ParseInteger(text);
    // Text that is no integer gives nothing; 0 and 1025 are both refused. Without --threads,
    // Threads stays 0.
    if (!v || *v < 1 || *v > 1024) return fail(RangeError("--threads", "an integer from 1 to 1024", text));
    o.Threads = int(*v);
  }
  // FindConflict sees the merged values, so a conflict may come from the settings file; the suffix
  // then names that file.
  if (const auto conflict = settings::FindConflict(o)) {
    const std::string from = given("--from") ? " (with the settings of " + values["--from"] + ")" : "";
    return fail("vundral-cli: " + conflict->Reason + from + kHelpHint);
  }

  if (o.BlendReport && o.Pipeline.Model == WaterModel::kOcean && o.Export.MotionVectorKind == MotionKind::kSteps)
    return fail(std::string("vundral-cli: --blend-report with --motion-kind steps needs --model waves: steps exist "
                            "only for circular waves (the ocean's motion vectors are fitted: --motion-kind fit)") +
                kHelpHint);
  // The blend report writes no file, so it needs no -o and skips the output checks.
  if (o.BlendReport) return result;
  if (!given("--output") || values["--output"].empty())
    return fail(std::string("vundral-cli: the output file is missing: -o OUT.png") + kHelpHint);
  o.Output = values["--output"];
  // A folder would get a hidden file named after the extension alone.
  {
    const std::string& out = o.Output;
    const std::size_t slash = out.rfind('/');
    const std::string last = slash == std::string::npos ? out : out.substr(slash + 1);
    struct stat info {};
    // "renders/" has an empty last part and "renders" may be an existing folder; both get the
    // suggestion "renders/water.png". A path that does not exist fails stat and passes.
    if (last.empty() || last == "." || last == ".." || (::stat(out.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
      return fail("vundral-cli: -o names a folder, not a file: \"" + out + "\"; give a file name such as \"" +
                  (last.empty() ? out : out + "/") + "water.png\"" + kHelpHint);
  }
  // Appended only when missing: "out" becomes "out.png", "out.png" stays; with --format exr,
  // "out.png" becomes "out.png.exr". The size check keeps compare off names shorter than the
  // extension, such as "a".
  const std::string extension = o.Export.Format == PictureFormat::kExr ? ".exr" : ".png";
  if (o.Output.size() < extension.size() ||
      o.Output.compare(o.Output.size() - extension.size(), extension.size(), extension) != 0)
    o.Output += extension;
  return result;
}

}  // namespace vundral::cli
