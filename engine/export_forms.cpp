// The export's layers put together: frames in the wanted form, the layout's
// pictures, the preview.
#include <new>

#include "engine/export.h"
#include "engine/frame_names.h"
#include "core/available_memory.h"
#include "engine/parallel.h"
#include "engine/shading.h"
#include "platform/image/animation_io.h"
#include "platform/image/export_transaction.h"
#include "platform/image/image_io.h"

namespace vundral {
namespace {

constexpr int kCompressionLevel = 5;

// The stage's part of the whole bar.
Progress Part(const Progress& progress, double from, double to) {
  // An empty Progress stays empty so stages can test it. The callback holds progress by reference,
  // so the caller's Progress must outlive it; from 0.5 to 1.0 with f = 0.4 reports 0.7.
  if (!progress) return {};
  return [&progress, from, to](double f) { progress(from + (to - from) * f); };
}

Status SaveGrey16Sheet(const Grey16Frames& g, SheetShape shape, const std::string& path,
                       const ExecutionContext& context, ExportTransaction* transaction) {
  // Two bytes per sample over the whole Columns x Rows grid of frames, checked before the sheet is
  // built so that a sheet too large fails with a message.
  const std::uint64_t bytes = std::uint64_t(g.Width) * std::uint64_t(shape.Columns) * std::uint64_t(g.Height) *
                              std::uint64_t(shape.Rows) * 2;
  if (Status s = CheckAvailableMemory(bytes, MemoryUse::kGrey16Sheet); !s) return s;
  try {
    // The whole sheet is arranged in memory first; a bad_alloc here becomes an out-of-memory
    // failure that names the path.
    const std::vector<std::uint16_t> sheet = ArrangeSheet<std::uint16_t>(
        g.Width, g.Height, g.Frames, shape, [&g](int i) { return g.Frame(i); });
    return SaveGrey16AsPng(sheet.data(), g.Width * shape.Columns, g.Height * shape.Rows, path, kCompressionLevel,
                           context, transaction);
  } catch (const std::bad_alloc&) {
    return Status::Failure(Error(ErrorCode::kOutOfMemory).For(MemoryUse::kGrey16Sheet).At(path));
  }
}

Status SaveGrey16Frames(const Grey16Frames& g, const std::string& prefix, const ExecutionContext& context,
                        ExportTransaction* transaction) {
  // The per-file saves get no progress callback; only the outer context is handed to
  // SaveEachFrame.
  const ExecutionContext each = context.WithProgress({});
  return WriteThrough(transaction, [&](ExportTransaction& t) {
    return SaveEachFrame(
        g.Frames, prefix,
        [&](int index, const std::string& file) {
          return SaveGrey16AsPng(g.Frame(index), g.Width, g.Height, file, kCompressionLevel, each, &t);
        },
        context);
  });
}

// The draw settings as far as they change pixels: the convention matters to
// the normal map alone.
DrawSettings Effective(DrawSettings draw) {
  // The convention is reset for every other mode so that settings differing only in it compare
  // equal and the drawn image is reused.
  if (draw.Mode != DrawMode::kNormalMap) draw.Normals = NormalConvention::kClassic;
  return draw;
}

}  // namespace

Expected<ExportFrames> PrepareExportFrames(const TWaterTexture& texture, const DrawSettings& drawn,
                                           const DrawSettings& wanted, const ExportSettings& settings,
                                           const TImage* reference, const Progress& progress) {
  // Only 8 and 16 bits; 16 is accepted only for the heightmap, since the 16-bit samples come from
  // the heights alone.
  if (settings.Depth != 8 && settings.Depth != 16)
    return Status::Failure(Error(ErrorCode::kInvalidDepth).Counted(settings.Depth));
  if (settings.Depth == 16 && wanted.Mode != DrawMode::kHeightmap)
    return Fail(ErrorCode::kDepthOutsideHeightmap);
  ExportFrames frames;
  if (Effective(wanted) == Effective(drawn)) {
    if (!texture.Image) return Fail(ErrorCode::kNotDrawnYet);
    // The texture's drawn image is borrowed, not copied, so the texture must outlive the returned
    // frames.
    frames.image_ = texture.Image.get();
  } else {
    // The reshaded image is owned by frames; shading fills the first half of this stage's bar and
    // the 16-bit samples the second half.
    auto shaded = ShadeNewImage(texture, wanted, reference, Part(progress, 0.0, 0.5));
    if (!shaded) return shaded.AsStatus();
    frames.owned_ = std::move(shaded).Value();
    frames.image_ = frames.owned_.get();
  }
  if (settings.Depth == 16) {
    auto samples = HeightSamples16(texture, wanted.Strength, Part(progress, 0.5, 1.0));
    if (!samples) return samples.AsStatus();
    frames.grey16_ = std::move(samples).Value();
  }
  if (progress) progress(1.0);
  return frames;
}

std::vector<std::string> ExportPictureFiles(const ExportSettings& settings, int frames, const std::string& stem) {
  // A strip or grid layout gives one file; kFrames gives one name per frame, padded to the digits
  // of frames - 1, e.g. 12 frames give stem_00.png to stem_11.png.
  if (settings.Layout != ExportLayout::kFrames) return {stem + ".png"};
  std::vector<std::string> files;
  for (int i = 0; i < frames; ++i) files.push_back(FrameFileName(stem + "_", i, frames));
  return files;
}

std::string PreviewFile(PreviewFormat preview, const std::string& stem) {
  // kNone gives the empty string, as does any value the switch does not name.
  switch (preview) {
    case PreviewFormat::kWebp:
      return stem + ".webp";
    case PreviewFormat::kGif:
      return stem + ".gif";
    case PreviewFormat::kNone:
      break;
  }
  return {};
}

std::string SettingsFileName(const std::string& stem) { return stem + ".json"; }

Status WriteExportPictures(const ExportFrames& frames, const ExportSettings& settings, const std::string& stem,
                           const ExecutionContext& context, ExportTransaction* transaction) {
  const TImage& image = frames.Image();
  const SheetShape shape = SheetShapeOf(settings, image.Frames());
  if (settings.Layout == ExportLayout::kFrames) {
    // 16-bit samples, when prepared, take precedence over the shaded image for the picture files.
    return frames.HasGrey16() ? SaveGrey16Frames(frames.Grey16(), stem + "_", context, transaction)
                              : SaveFramesAsPng(image, stem + "_", context, transaction);
  }
  const std::string path = stem + ".png";
  if (frames.HasGrey16()) {
    // The 16-bit sheet reports no progress of its own, so the bar jumps to the end of this stage
    // once it is written.
    Status saved = SaveGrey16Sheet(frames.Grey16(), shape, path, context.WithProgress({}), transaction);
    context.Report(1.0);
    return saved;
  }
  // The memory use tag only selects how a strip or a grid is named in memory messages.
  return SaveSheetAsPng(image, shape, path, settings.Layout == ExportLayout::kStrip ? MemoryUse::kStrip : MemoryUse::kGrid,
                        context, transaction);
}

Status WritePreview(const ExportFrames& frames, PreviewFormat preview, bool transparency, const std::string& stem,
                    const ExecutionContext& context, ExportTransaction* transaction) {
  switch (preview) {
    case PreviewFormat::kWebp:
      return SaveAnimationAsWebp(frames.Image(), PreviewFile(preview, stem), kPreviewFrameMilliseconds, context,
                                 transaction);
    case PreviewFormat::kGif:
      return SaveAnimationAsGif(frames.Image(), PreviewFile(preview, stem), kPreviewFrameMilliseconds,
                                transparency, context, transaction);
    case PreviewFormat::kNone:
      break;
  }
  return Status::Success();
}

Expected<std::vector<std::string>> ExportTexture(const TWaterTexture& texture, const DrawSettings& drawn,
                                                 const DrawSettings& wanted, const ExportSettings& settings,
                                                 const TImage* reference, const std::string& stem,
                                                 const ExecutionContext& context, ExportTransaction* transaction) {
  // Without a transaction the export runs once into a local one and commits it only when every
  // step succeeded and the job was not cancelled meanwhile; any failure returns before Commit.
  if (!transaction) {
    ExportTransaction own;
    auto written = ExportTexture(texture, drawn, wanted, settings, reference, stem, context, &own);
    if (!written) return written;
    if (context.Cancelled()) return Cancelled();
    if (Status s = own.Commit(); !s) return s;
    return written;
  }
  const Progress& progress = context.OnProgress;
  if (context.Cancelled()) return Cancelled();
  // Reshading (different effective settings or 16 bits) gives the preparation 40% of the bar. The
  // pictures end at 1.0 without a preview, otherwise halfway through the rest: reshading with a
  // preview gives 0 to 0.4, 0.4 to 0.7, then the unreported preview.
  const bool reshades = !(Effective(wanted) == Effective(drawn)) || settings.Depth == 16;
  const double prepared = reshades ? 0.4 : 0.0;
  const double pictures = settings.Preview == PreviewFormat::kNone ? 1.0 : prepared + (1.0 - prepared) * 0.5;
  auto frames = PrepareExportFrames(texture, drawn, wanted, settings, reference, Part(progress, 0.0, prepared));
  if (!frames) return frames.AsStatus();
  if (context.Cancelled()) return Cancelled();
  if (Status s = WriteExportPictures(frames.Value(), settings, stem,
                                     context.WithProgress(Part(progress, prepared, pictures)), transaction);
      !s)
    return s;
  // The names are derived from the settings again, the same way the pictures were named when
  // written.
  std::vector<std::string> written = ExportPictureFiles(settings, texture.Frames, stem);
  if (settings.Preview != PreviewFormat::kNone) {
    // Transparency is asked for only when drawing the reference.
    if (Status s = WritePreview(frames.Value(), settings.Preview, wanted.Mode == DrawMode::kReference, stem,
                                context.WithProgress({}), transaction);
        !s)
      return s;
    written.push_back(PreviewFile(settings.Preview, stem));
  }
  if (progress) progress(1.0);
  return written;
}

}  // namespace vundral
