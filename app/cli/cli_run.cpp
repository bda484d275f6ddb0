#include "app/cli/cli_run.h"

#include <new>

#include "app/cli/error_text.h"
#include "engine/frame_names.h"
#include "engine/parallel.h"
#include "engine/random_source.h"
#include "platform/image/image_io.h"

namespace vundral::cli {
namespace {

// The prefix that the GUI's save commands make of the chosen file: the last
// four characters (".png") cut off.
std::string Prefix(const CliOptions& o) { return o.Output.substr(0, o.Output.size() - 4); }

}  // namespace

std::vector<std::string> OutputFiles(const CliOptions& o) {
  if (o.OutputLayout == Layout::kStrip) return {o.Output};
  std::vector<std::string> files;
  const int frames = o.Pipeline.Water.Frames;
  for (int i = 0; i < frames; ++i) files.push_back(FrameFileName(Prefix(o) + "_", i, frames));
  return files;
}

RunResult Run(const CliOptions& o, StageProgress* progress) {
  RunResult result;
  auto stage = [&](const char* name) -> Progress {
    if (!progress) return {};
    progress->Stage(name);
    return progress->Sink();
  };
  auto fail = [&](Status s) {
    if (progress) progress->Done();
    result.Outcome = std::move(s);
    return result;
  };

  // Both are process-wide; a run sets them for itself only.
  ScopedThreadCount threads(o.Threads);
  random_source::ScopedState seed(o.Seed ? *o.Seed : random_source::State());

  // The picture is read first, so that an unreadable one fails at once.
  std::unique_ptr<TImage> reference;
  if (o.Pipeline.Draw.Mode == DrawMode::kReference) {
    auto loaded = LoadImage(o.ReferencePath);
    if (!loaded) return fail(WithPath(ErrorCode::kReferencePicture, o.ReferencePath, loaded.AsStatus()));
    reference = std::move(loaded).Value();
  }

  try {
    auto created = TWaterTexture::Create(o.Pipeline.Water);
    if (!created) return fail(created.AsStatus());
    std::unique_ptr<TWaterTexture> texture = std::move(created).Value();

    if (Status s = texture->RenderHeightmap(stage("Synthesis")); !s) return fail(s);
    // No filter is instant and gets no stage of its own.
    const Progress filterProgress = o.Pipeline.Blur == BlurKind::kNone ? Progress() : stage("Filter");
    if (Status s = ApplyBlur(*texture, o.Pipeline.Blur, o.Pipeline.Radius, filterProgress); !s)
      return fail(s);
    if (Status s = ApplyDraw(*texture, o.Pipeline.Draw, reference.get(), stage("Shading")); !s)
      return fail(s);
    // Neither the picture nor the heights are needed past the shading; the
    // strip gets their memory.
    reference.reset();
    texture->ReleaseFields();

    const Progress exportProgress = stage("Export");
    Status saved = o.OutputLayout == Layout::kStrip
                       ? texture->SaveStrip(Prefix(o), exportProgress)
                       : texture->SaveFrames(Prefix(o) + "_", exportProgress);
    if (!saved) return fail(saved);
  } catch (const std::bad_alloc&) {
    return fail(OutOfMemory(MemoryUse::kUnnamed));
  }
  if (progress) progress->Done();
  result.Written = OutputFiles(o);
  return result;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   StageProgress* progress) {
  try {
    const ParsedCommandLine parsed = ParseCommandLine(args);
    switch (parsed.What) {
      case ParsedCommandLine::Kind::kPrint:
        out << parsed.Text << std::flush;
        return 0;
      case ParsedCommandLine::Kind::kUsageError:
        err << parsed.Text << std::endl;
        return 2;
      case ParsedCommandLine::Kind::kRun:
        break;
    }
    const RunResult result = Run(parsed.Options, parsed.Options.Quiet ? nullptr : progress);
    if (!result.Outcome) {
      err << "vundral-cli: " << EnglishText(result.Outcome) << std::endl;
      return 1;
    }
    for (const std::string& path : result.Written) out << path << '\n';
    out << std::flush;
    return 0;
  } catch (const std::bad_alloc&) {
    // Parsing, messages and the list of paths allocate outside the engine's
    // own checks.
    err << "vundral-cli: not enough memory" << std::endl;
    return 1;
  }
}

}  // namespace vundral::cli
