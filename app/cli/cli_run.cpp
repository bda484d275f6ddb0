#include "app/cli/cli_run.h"

#include <charconv>
#include <cstdio>
#include <new>

#include "app/cli/error_text.h"
#include "engine/blend_report.h"
#include "export/frame_names.h"
#include "engine/memory_budget.h"
#include "engine/motion_vectors.h"
#include "engine/random_source.h"
#include "engine/stages.h"
#include "io/image_io.h"
#include "export/export_run.h"

namespace vundral::cli {
namespace {

// The stem that the GUI's save commands make of the chosen file: the last
// four characters (".png", ".exr") cut off.
std::string Stem(const CliOptions& o) { return WithoutExtension(o.Output); }

std::string Figure(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

}  // namespace

std::string BlendReportText(const BlendFigures& f) {
  return "none " + Figure(f.None) + "\ncrossfade " + Figure(f.Crossfade) + "\nmotion " + Figure(f.Motion) + "\n";
}

std::vector<std::string> OutputFiles(const CliOptions& o) { return settings::ExportFiles(o, Stem(o)); }

RunResult Run(const CliOptions& o, StageProgress* progress, const CancelToken& cancel) {
  RunResult result;
  ExecutionContext context;
  context.Threads = o.Threads;
  context.Cancel = cancel;
  auto stage = [&](const char* name) -> ExecutionContext {
    if (!progress) return context;
    progress->Stage(name);
    return context.WithProgress(progress->Sink());
  };
  auto fail = [&](Status s) {
    if (progress) progress->Done();
    result.Outcome = std::move(s);
    return result;
  };
  // Between the stages; the export looks more often.
  const auto stopped = [&cancel] { return cancel.Cancelled(); };

  // Without a seed, the state of a fresh desktop program: the tool makes its
  // first texture. The settings file records the state either way.
  RandomSource random(o.Seed.value_or(RandomSource::kInitialState));
  TextureSettings made = o;
  made.Seed = random.State();

  // Every stage's memory is known now: a run that cannot fit is refused
  // before its first step, not after the ones that fit.
  {
    memory_budget::RunStages stages;
    stages.Filter = o.Pipeline.Blur != BlurKind::kNone;
    stages.Caustics = o.Pipeline.Draw.Mode == DrawMode::kCaustics;
    stages.Motion = o.Export.MotionVectors;
    stages.Floats = o.Export.Format == PictureFormat::kExr;
    stages.Fit = o.Export.MotionVectorKind == MotionKind::kFit;
    stages.Preview = o.Export.Preview != PreviewFormat::kNone;
    // The blend report ends the run after the filter.
    if (o.BlendReport) stages.Caustics = stages.Motion = stages.Preview = false;
    MemoryUse largest = MemoryUse::kTexture;
    const std::uint64_t need = memory_budget::RunPeakBytes(o.Pipeline.Water, stages, context.ThreadCount(), &largest);
    const WaterParameters& w = o.Pipeline.Water;
    if (Status s = CheckAvailableMemory(need, largest, w.Width, w.Height, w.Frames); !s) return fail(s);
  }

  // The picture is read first, so that an unreadable one fails at once.
  std::shared_ptr<const TImage> reference;
  if (o.Pipeline.Draw.Mode == DrawMode::kReference) {
    auto loaded = LoadImage(o.ReferencePath, cancel);
    if (!loaded && loaded.AsStatus().Code() == ErrorCode::kCancelled) return fail(Cancelled());
    if (!loaded) return fail(WithPath(ErrorCode::kReferencePicture, o.ReferencePath, loaded.AsStatus()));
    reference = std::move(loaded).Value();
  }
  if (stopped()) return fail(Cancelled());

  try {
    StageSettings settings;
    settings.Pipeline = o.Pipeline;
    settings.Seed = random.State();
    settings.Reference = reference;
    RecomputeOptions options;
    // The tool filters once.
    options.KeepRawHeights = false;
    options.StageContext = [&](Stage s) -> ExecutionContext {
      switch (s) {
        case Stage::kRawHeights:
          return stage("Synthesis");
        case Stage::kFilteredHeights:
          // No filter is instant and gets no stage of its own.
          return o.Pipeline.Blur == BlurKind::kNone ? context : stage("Filter");
        case Stage::kShadedFrames:
          return stage("Shading");
        case Stage::kWater:
        case Stage::kNone:
          break;
      }
      return context;
    };
    if (o.BlendReport) {
      // The figures read the filtered heights only.
      options.Through = Stage::kFilteredHeights;
      auto filtered = RecomputeStages(settings, StageValues{}, options, context);
      if (!filtered) return fail(filtered.AsStatus());
      auto figures = MeasureBlends(filtered.Value().Values.Filtered->Texture(), o.Export, stage("Blend report"));
      if (!figures) return fail(figures.AsStatus());
      result.BlendReport = BlendReportText(figures.Value());
      if (progress) progress->Done();
      return result;
    }
    // Drawn as the export wants it (normal convention included), so the
    // export writes the animation image as it is.
    auto stages = RecomputeStages(settings, StageValues{}, options, context);
    if (!stages) return fail(stages.AsStatus());
    auto madeTexture = TextureOf(*stages.Value().Values.Shaded);
    if (!madeTexture) return fail(madeTexture.AsStatus());
    std::unique_ptr<TWaterTexture> texture = std::move(madeTexture).Value();
    // From here on the texture holds all there is.
    stages = Recomputed{};
    if (stopped()) return fail(Cancelled());
    // Past the shading only a 16-bit or OpenEXR export or motion vectors
    // read the heights again; the strip gets their memory otherwise.
    if (o.Export.Depth != 16 && o.Export.Format != PictureFormat::kExr && !o.Export.MotionVectors) {
      reference.reset();
      settings.Reference.reset();
      texture->ReleaseFields();
    }

    auto written = settings::ExportWithSettings(*texture, o.Pipeline.Draw, made, reference.get(), Stem(o),
                                                stage("Export"), &result.Replaced);
    if (!written) return fail(written.AsStatus());
    result.Written = std::move(written).Value();
    if (o.Export.MotionVectors) result.MotionScale = MotionScale(*texture);
  } catch (const std::bad_alloc&) {
    return fail(OutOfMemory(MemoryUse::kUnnamed));
  }
  if (progress) progress->Done();
  return result;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   StageProgress* progress, const CancelToken& cancel) {
  try {
    const ParsedCommandLine parsed = ParseCommandLine(args, cancel);
    switch (parsed.What) {
      case ParsedCommandLine::Kind::kPrint:
        out << parsed.Text << std::flush;
        return 0;
      case ParsedCommandLine::Kind::kUsageError:
        err << parsed.Text << std::endl;
        return 2;
      case ParsedCommandLine::Kind::kFailure:
        err << parsed.Text << std::endl;
        return 1;
      case ParsedCommandLine::Kind::kCancelled:
        err << parsed.Text << std::endl;
        return kExitCancelled;
      case ParsedCommandLine::Kind::kRun:
        break;
    }
    const RunResult result = Run(parsed.Options, parsed.Options.Quiet ? nullptr : progress, cancel);
    if (!result.Outcome) {
      if (result.Outcome.Code() == ErrorCode::kCancelled) {
        err << "vundral-cli: cancelled; no file was changed" << std::endl;
        return kExitCancelled;
      }
      err << "vundral-cli: " << EnglishText(result.Outcome) << std::endl;
      // A library's own words (libwebp, libpng ...) on a line of their own.
      if (const std::string detail = EnglishDetail(result.Outcome); !detail.empty())
        err << "vundral-cli: " << detail << std::endl;
      return 1;
    }
    if (parsed.Options.BlendReport) {
      out << result.BlendReport << std::flush;
      return 0;
    }
    for (const std::string& path : result.Replaced) err << "vundral-cli: replaced " << path << '\n';
    if (result.MotionScale) {
      // The shortest text that reads back as the same double, as the
      // settings file writes it.
      char scale[32];
      const auto end = std::to_chars(scale, scale + sizeof scale, *result.MotionScale).ptr;
      std::string shown(scale, end);
      // A whole number keeps its ".0", as the settings file writes it.
      if (shown.find_first_of(".e") == std::string::npos && shown.find("inf") == std::string::npos) shown += ".0";
      err << "vundral-cli: motion vectors: S = " << shown << " texels per frame\n";
    }
    err << std::flush;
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
