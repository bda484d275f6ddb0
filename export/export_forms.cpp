// The export's layers put together: frames in the wanted form, the layout's
// pictures, the preview.
#include <new>

#include "engine/caustics.h"
#include "export/export.h"
#include "export/frame_names.h"
#include "engine/memory_budget.h"
#include "core/available_memory.h"
#include "engine/parallel.h"
#include "engine/preview_frames.h"
#include "engine/shading.h"
#include "io/animation_io.h"
#include "io/exr_writer.h"
#include "io/export_transaction.h"
#include "io/image_io.h"

namespace vundral {
namespace {

// The zlib level of every PNG written here, the same level the strip and single-frame writers of
// export.cpp use.
constexpr int kCompressionLevel = 5;

// Unlike the RGBA sheet, which is streamed row by row, the 16-bit grey sheet is assembled whole in
// memory first, so its size is checked before anything is allocated. It takes two bytes per texel:
// a 256 by 256 sheet needs 256 * 256 * 2 = 131072 bytes.
Status SaveGrey16Sheet(const Grey16Frames& g, SheetShape shape, int gutter, const std::string& path,
                       const ExecutionContext& context, ExportTransaction* transaction) {
  const SheetGeometry geometry{g.Width, g.Height, gutter, shape};
  const std::uint64_t bytes = std::uint64_t(geometry.SheetWidth()) * std::uint64_t(geometry.SheetHeight()) * 2;
  // A shortfall is reported as a failure for MemoryUse::kGrey16Sheet before the vector is made.
  if (Status s = CheckAvailableMemory(bytes, MemoryUse::kGrey16Sheet); !s) return s;
  // What the check cannot foresee, such as the encoder's own allocations, still comes back as
  // std::bad_alloc and is turned into the same kind of failure below.
  try {
    const std::vector<std::uint16_t> sheet = ArrangeSheet<std::uint16_t>(
        g.Width, g.Height, g.Frames, shape, [&g](int i) { return g.Frame(i); }, gutter);
    return SaveGrey16AsPng(sheet.data(), int(geometry.SheetWidth()), int(geometry.SheetHeight()), path,
                           kCompressionLevel, context, transaction);
  } catch (const std::bad_alloc&) {
    return Status::Failure(Error(ErrorCode::kOutOfMemory).For(MemoryUse::kGrey16Sheet).At(path));
  }
}

// The frames are compressed in parallel, so the per-file context carries no progress;
// SaveEachFrame reports progress for the loop as a whole through context. Every file is staged
// through the transaction t handed in by WriteThrough.
Status SaveGrey16Frames(const Grey16Frames& g, const std::string& prefix, const ExecutionContext& context,
                        ExportTransaction* transaction) {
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

// The rows of a sheet of float frames, every channel's row after the other
// (the OpenEXR writer's row form); cells without a frame are 0.
FloatRowSource FloatSheetRows(const FloatFrames& f, SheetShape shape, int gutter) {
  // The returned source captures f by reference, so the FloatFrames must outlive every call the
  // EXR writer makes for rows. Each channel's row of the sheet follows the previous one in out:
  // with 3 channels and a sheet width of 512, channel 2 starts at out + 1024.
  return [&f, shape, gutter](int y, float* out) {
    const SheetGeometry g{f.Width, f.Height, gutter, shape};
    const std::size_t sheetWidth = std::size_t(g.SheetWidth());
    for (std::size_t c = 0; c < f.Channels.size(); ++c) {
      float* channel = out + c * sheetWidth;
      ForSheetRow(
          g, f.Frames, 0, y,
          [&](int x, int i, int fx, int fy, int count) {
            // Frame i's channel c is stored row by row with the frame's own width, so texel [fx,
            // fy] sits at fy * Width + fx.
            const float* row = f.Channel(i, int(c)) + std::size_t(fy) * std::size_t(f.Width) + std::size_t(fx);
            std::copy(row, row + count, channel + x);
          },
          [&](int x, int count) { std::fill(channel + x, channel + x + count, 0.0f); });
    }
  };
}

// The EXR writer takes no execution context here, so progress and cancellation come only from
// SaveEachFrame's loop. The ".exr" extension passed to it gives names of the form prefix + number
// + ".exr".
Status SaveFloatFrames(const FloatFrames& f, const std::string& prefix, const ExecutionContext& context,
                       ExportTransaction* transaction) {
  return WriteThrough(transaction, [&](ExportTransaction& t) {
    return SaveEachFrame(
        f.Frames, prefix,
        [&](int index, const std::string& file) {
          return SaveFloatRowsAsExr(
              f.Width, f.Height, f.Channels,
              [&f, index](int y, float* out) {
                // Each call fills one row of the file: the row y of every channel of frame index,
                // channel after channel, w floats each.
                const std::size_t w = std::size_t(f.Width);
                for (std::size_t c = 0; c < f.Channels.size(); ++c) {
                  const float* row = f.Channel(index, int(c)) + std::size_t(y) * w;
                  std::copy(row, row + w, out + c * w);
                }
              },
              file, &t);
        },
        context, ".exr");
  });
}

// The draw settings as far as they change pixels: the convention matters to
// the normal map alone, the caustics' parameters to the caustics alone.
DrawSettings Effective(DrawSettings draw) {
  // Settings that differ only in fields the mode ignores compare equal once normalised. For
  // example, a heightmap drawn with kOpenGl and one wanted with kClassic both become kClassic, so
  // PrepareExportFrames reuses the texture's image instead of shading it again.
  const DrawSettings defaults;
  if (draw.Mode != DrawMode::kNormalMap) draw.Normals = NormalConvention::kClassic;
  if (draw.Mode != DrawMode::kCaustics) {
    draw.CausticDepth = defaults.CausticDepth;
    draw.CausticHeight = defaults.CausticHeight;
    draw.CausticClip = defaults.CausticClip;
    draw.CausticPhotons = defaults.CausticPhotons;
  }
  return draw;
}

// OpenEXR gets ".exr"; every other picture format is written as PNG.
std::string PictureExtension(PictureFormat format) { return format == PictureFormat::kExr ? ".exr" : ".png"; }

// The base name of the motion vectors' files.
std::string MotionStem(const std::string& stem) { return stem + "_motion"; }

// One picture of motion vectors: the frames from `first` on laid out as
// shape says with the gutter, cells without a frame zero (transparent black
// at 8 bits).
Status SaveMotionPicture(const MotionFrames& m, SheetShape shape, int gutter, int first, const std::string& path,
                         const ExecutionContext& context, ExportTransaction* transaction) {
  // A motion frame holds two 16-bit samples per texel, x then y. With Width 128, texel fx = 3 on
  // row fy = 1 starts at sample (1 * 128 + 3) * 2 = 262.
  const SheetGeometry g{m.Width, m.Height, gutter, shape};
  const std::size_t w = std::size_t(m.Width);
  // The count texels of frame i's row fy from fx on, two samples each.
  const auto source = [&m, w](int i, int fx, int fy) {
    return m.Frame(i) + (std::size_t(fy) * w + std::size_t(fx)) * 2;
  };
  // first shifts the frame numbering: with shape {1, 1} and first = index, the picture is that one
  // frame alone, as the per-frame files need.
  const int width = int(g.SheetWidth()), height = int(g.SheetHeight());
  // At 8 bits the two samples go to R and G through a narrowing cast. B is 0 and A is 255 so that
  // frames are opaque, while empty cells are all zero, i.e. transparent black.
  if (m.Depth == 8) {
    return SaveRgbaRowsAsPng(
        width, height,
        [&](int y, std::uint8_t* out) {
          ForSheetRow(
              g, m.Frames, first, y,
              [&](int x, int i, int fx, int fy, int count) {
                const std::uint16_t* row = source(i, fx, fy);
                std::uint8_t* texel = out + std::size_t(x) * 4;
                for (int k = 0; k < count; ++k, texel += 4) {
                  texel[0] = std::uint8_t(row[2 * k]);
                  texel[1] = std::uint8_t(row[2 * k + 1]);
                  texel[2] = 0;
                  texel[3] = 255;
                }
              },
              [&](int x, int count) { std::fill(out + std::size_t(x) * 4, out + std::size_t(x + count) * 4, 0); });
        },
        path, kCompressionLevel, context, transaction);
  }
  // At 16 bits the texels are RGB with B = 0. There is no alpha, so empty cells are plain black.
  return SaveRgb16RowsAsPng(
      width, height,
      [&](int y, std::uint16_t* out) {
        ForSheetRow(
            g, m.Frames, first, y,
            [&](int x, int i, int fx, int fy, int count) {
              const std::uint16_t* row = source(i, fx, fy);
              std::uint16_t* texel = out + std::size_t(x) * 3;
              for (int k = 0; k < count; ++k, texel += 3) {
                texel[0] = row[2 * k];
                texel[1] = row[2 * k + 1];
                texel[2] = 0;
              }
            },
            [&](int x, int count) {
              std::fill(out + std::size_t(x) * 3, out + std::size_t(x + count) * 3, std::uint16_t(0));
            });
      },
      path, kCompressionLevel, context, transaction);
}

// This mirrors WritePictures for the motion vectors, using the base name stem + "_motion". OpenEXR
// writes m.Floats; the frames layout writes one file per frame; strip and grid write a single
// sheet.
Status WriteMotionPictures(const MotionFrames& m, const ExportSettings& settings, const std::string& stem,
                           const ExecutionContext& context, ExportTransaction* transaction) {
  const std::string base = MotionStem(stem);
  if (settings.Format == PictureFormat::kExr) {
    const FloatFrames& f = m.Floats;
    if (settings.Layout == ExportLayout::kFrames) return SaveFloatFrames(f, base + "_", context, transaction);
    const SheetGeometry g = SheetGeometryOf(settings, f.Width, f.Height, m.Frames);
    Status saved = SaveFloatRowsAsExr(int(g.SheetWidth()), int(g.SheetHeight()), f.Channels,
                                      FloatSheetRows(f, g.Shape, g.Gutter), base + ".exr", transaction);
    // SaveFloatRowsAsExr takes no context, so progress jumps to complete once the sheet is
    // written.
    context.Report(1.0);
    return saved;
  }
  if (settings.Layout == ExportLayout::kFrames) {
    const ExecutionContext each = context.WithProgress({});
    return WriteThrough(transaction, [&](ExportTransaction& t) {
      return SaveEachFrame(
          m.Frames, base + "_",
          [&](int index, const std::string& file) {
            // Each file is a one-cell sheet of the frame index with no gutter.
            return SaveMotionPicture(m, SheetShape{1, 1}, 0, index, file, each, &t);
          },
          context);
    });
  }
  return SaveMotionPicture(m, SheetShapeOf(settings, m.Frames), SheetGutterOf(settings), 0, base + ".png", context,
                           transaction);
}

}  // namespace

Expected<ExportFrames> PrepareExportFrames(const TWaterTexture& texture, const DrawSettings& drawn,
                                           const DrawSettings& wanted, const ExportSettings& settings,
                                           const TImage* reference, const ExecutionContext& context) {
  // All checks that need no work come first, so a rejected export shades and allocates nothing.
  if (settings.Depth != 8 && settings.Depth != 16)
    return Status::Failure(Error(ErrorCode::kInvalidDepth).Counted(settings.Depth));
  // Only the heightmap and caustics modes have values beyond 8-bit colour (filtered heights,
  // intensities), so only they take depth 16 or OpenEXR.
  const bool floatMode = wanted.Mode == DrawMode::kHeightmap || wanted.Mode == DrawMode::kCaustics;
  if (settings.Depth == 16 && !floatMode) return Fail(ErrorCode::kDepthOutsideHeightmap);
  if (settings.Format == PictureFormat::kExr && !floatMode) return Fail(ErrorCode::kFormatOutsideFloatModes);
  if (settings.MotionVectors && settings.MotionDepth != 8 && settings.MotionDepth != 16)
    return Status::Failure(Error(ErrorCode::kInvalidDepth).Counted(settings.MotionDepth));
  // The motion vectors' memory is known before anything is shaded anew.
  if (settings.MotionVectors) {
    // The motion vectors' memory estimate depends on whether the heights went through the FFT
    // method, so it uses the recorded filter radius and method.
    const bool fft = texture.FilterRadius >= 1 && texture.FilterMethod == DiscFilterMethod::kFft;
    if (Status s = CheckAvailableMemory(
            memory_budget::MotionVectorsBytes(texture.Width, texture.Height, texture.Frames, fft, context.ThreadCount(),
                                              settings.Format == PictureFormat::kExr,
                                              settings.MotionVectorKind == MotionKind::kFit),
            MemoryUse::kMotionVectors);
        !s)
      return s;
  }
  ExportFrames frames;
  // With equal effective settings, image_ points straight at the texture's own image without a
  // copy. The texture must therefore keep that image for as long as the ExportFrames is used.
  if (Effective(wanted) == Effective(drawn)) {
    if (!texture.Image) return Fail(ErrorCode::kNotDrawnYet);
    frames.image_ = texture.Image.get();
  } else {
    // A fresh shading gets the first half of the progress, and owned_ keeps the new image alive
    // inside frames.
    auto shaded = ShadeNewImage(texture, wanted, reference, context.Part(0.0, 0.5));
    if (!shaded) return shaded.AsStatus();
    frames.owned_ = std::move(shaded).Value();
    frames.image_ = frames.owned_.get();
  }
  // The samples get 0.5 to 0.6 when motion vectors follow, otherwise 0.5 to 1.0.
  const ExecutionContext rest = context.Part(0.5, settings.MotionVectors ? 0.6 : 1.0);
  const bool caustics = wanted.Mode == DrawMode::kCaustics;
  // OpenEXR is tested before depth, so an OpenEXR export at depth 16 carries floats only and no
  // grey samples.
  if (settings.Format == PictureFormat::kExr) {
    auto floats = caustics ? CausticFloats(texture, CausticsOf(wanted), rest) : HeightFloats(texture, rest);
    if (!floats) return floats.AsStatus();
    frames.floats_ = std::move(floats).Value();
  } else if (settings.Depth == 16) {
    auto samples = caustics ? CausticSamples16(texture, CausticsOf(wanted), rest)
                            : HeightSamples16(texture, wanted.Strength, rest);
    if (!samples) return samples.AsStatus();
    frames.grey16_ = std::move(samples).Value();
  }
  if (settings.MotionVectors) {
    auto motion = MotionVectorFrames(texture, settings, context.Part(0.6, 1.0));
    if (!motion) return motion.AsStatus();
    frames.motion_ = std::move(motion).Value();
  }
  context.Report(1.0);
  return frames;
}

// Example: stem "sea", 12 frames, frames layout, PNG gives "sea_00.png" to "sea_11.png", since
// FrameFileName pads to the digit count of 11. With motion vectors, "sea_motion_00.png" and the
// rest follow in the same way, the order in which WriteExportPictures writes them.
std::vector<std::string> ExportPictureFiles(const ExportSettings& settings, int frames, const std::string& stem) {
  const std::string extension = PictureExtension(settings.Format);
  std::vector<std::string> files;
  const auto add = [&](const std::string& base) {
    if (settings.Layout != ExportLayout::kFrames) {
      files.push_back(base + extension);
      return;
    }
    for (int i = 0; i < frames; ++i) files.push_back(FrameFileName(base + "_", i, frames, extension));
  };
  add(stem);
  if (settings.MotionVectors) add(MotionStem(stem));
  return files;
}

// kNone, and any value not listed, gives the empty string.
std::string PreviewFile(PreviewFormat preview, const std::string& stem) {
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

// Float channels take precedence over grey samples, and grey samples over the RGBA image. The
// sheet's shape is derived from the image's frame count, which the samples share.
static Status WritePictures(const ExportFrames& frames, const ExportSettings& settings, const std::string& stem,
                            const ExecutionContext& context, ExportTransaction* transaction) {
  const TImage& image = frames.Image();
  const SheetShape shape = SheetShapeOf(settings, image.Frames());
  const int gutter = SheetGutterOf(settings);
  if (frames.HasFloats()) {
    const FloatFrames& f = frames.Floats();
    if (settings.Layout == ExportLayout::kFrames) return SaveFloatFrames(f, stem + "_", context, transaction);
    const SheetGeometry g{f.Width, f.Height, gutter, shape};
    Status saved = SaveFloatRowsAsExr(int(g.SheetWidth()), int(g.SheetHeight()), f.Channels,
                                      FloatSheetRows(f, shape, gutter), stem + ".exr", transaction);
    context.Report(1.0);
    return saved;
  }
  if (settings.Layout == ExportLayout::kFrames) {
    return frames.HasGrey16() ? SaveGrey16Frames(frames.Grey16(), stem + "_", context, transaction)
                              : SaveFramesAsPng(image, stem + "_", context, transaction);
  }
  const std::string path = stem + ".png";
  if (frames.HasGrey16()) {
    // The grey-sheet writer is given no progress, so progress goes straight to complete once the
    // file is written.
    Status saved = SaveGrey16Sheet(frames.Grey16(), shape, gutter, path, context.WithProgress({}), transaction);
    context.Report(1.0);
    return saved;
  }
  // The MemoryUse only names the export in an out-of-memory failure: kStrip for the strip layout,
  // kGrid otherwise.
  return SaveSheetAsPng(image, shape, path, settings.Layout == ExportLayout::kStrip ? MemoryUse::kStrip : MemoryUse::kGrid,
                        context, transaction, gutter);
}

Status WriteExportPictures(const ExportFrames& frames, const ExportSettings& settings, const std::string& stem,
                           const ExecutionContext& context, ExportTransaction* transaction) {
  // Without motion vectors the pictures take all the progress; with them, each half.
  if (!frames.HasMotion()) return WritePictures(frames, settings, stem, context, transaction);
  if (Status s = WritePictures(frames, settings, stem, context.Part(0.0, 0.5), transaction); !s) return s;
  // A cancel that arrives after the pictures are written keeps the motion files from being begun.
  if (context.Cancelled()) return Cancelled();
  return WriteMotionPictures(frames.Motion(), settings, stem, context.Part(0.5, 1.0), transaction);
}

Status WritePreview(const ExportFrames& frames, PreviewFormat preview, bool transparency, const std::string& stem,
                    const ExecutionContext& context, ExportTransaction* transaction) {
  // A default ExportSettings with only the format set, so the frame rate and the other preview
  // choices take their default values.
  ExportSettings settings;
  settings.Preview = preview;
  return WritePreview(frames, settings, NormalConvention::kClassic, transparency, stem, context, transaction);
}

Status WritePreview(const ExportFrames& frames, const ExportSettings& settings, NormalConvention convention,
                    bool transparency, const std::string& stem, const ExecutionContext& context,
                    ExportTransaction* transaction) {
  if (settings.Preview == PreviewFormat::kNone) return Status::Success();
  auto made = PreviewFrames(frames.Image(), settings, convention, context.WithProgress({}));
  if (!made) return made.AsStatus();
  // A null result from PreviewFrames means the frames are shown as they are, so the export's own
  // image is encoded.
  const TImage& shown = made.Value() ? *made.Value() : frames.Image();
  const std::string path = PreviewFile(settings.Preview, stem);
  if (settings.Preview == PreviewFormat::kWebp)
    return SaveAnimationAsWebp(shown, path, WebpFrameMilliseconds(settings.PreviewFps), context, transaction);
  // The GIF writer keeps whole hundredths of the milliseconds it is given.
  return SaveAnimationAsGif(shown, path, 10 * GifFrameCentiseconds(settings.PreviewFps), transparency, context,
                            transaction);
}

// Without a transaction, ExportTexture runs itself with a local one and commits it only when every
// file was written and no cancel came. On any early return the uncommitted transaction replaces no
// file, so either all targets change or none does.
Expected<std::vector<std::string>> ExportTexture(const TWaterTexture& texture, const DrawSettings& drawn,
                                                 const DrawSettings& wanted, const ExportSettings& settings,
                                                 const TImage* reference, const std::string& stem,
                                                 const ExecutionContext& context, ExportTransaction* transaction) {
  if (!transaction) {
    ExportTransaction own;
    auto written = ExportTexture(texture, drawn, wanted, settings, reference, stem, context, &own);
    if (!written) return written;
    // This check comes after the last write and before Commit, so a late cancel still leaves every
    // target as it was.
    if (context.Cancelled()) return Cancelled();
    if (Status s = own.Commit(); !s) return s;
    return written;
  }
  if (context.Cancelled()) return Cancelled();
  // When the drawn image is reused and no samples or motion vectors are made, preparing costs
  // almost nothing, so it gets no share of the progress.
  const bool reshades = !(Effective(wanted) == Effective(drawn)) || settings.Depth == 16 ||
                        settings.Format == PictureFormat::kExr || settings.MotionVectors;
  const double prepared = reshades ? 0.4 : 0.0;
  // Example: a reshading export with a WebP preview gives prepared = 0.4 and pictures = 0.4 + 0.6
  // * 0.5 = 0.7, leaving 0.7 to 1.0 for the preview. Without a preview the pictures run on to 1.0.
  const double pictures = settings.Preview == PreviewFormat::kNone ? 1.0 : prepared + (1.0 - prepared) * 0.5;
  auto frames = PrepareExportFrames(texture, drawn, wanted, settings, reference, context.Part(0.0, prepared));
  if (!frames) return frames.AsStatus();
  if (context.Cancelled()) return Cancelled();
  if (Status s = WriteExportPictures(frames.Value(), settings, stem, context.Part(prepared, pictures), transaction);
      !s)
    return s;
  // The list is built from the same naming rules the writers use, not collected from them, with
  // the frame count taken from the texture.
  std::vector<std::string> written = ExportPictureFiles(settings, texture.Frames, stem);
  if (settings.Preview != PreviewFormat::kNone) {
    // Only the reference mode's transparency is cut out in a GIF, and the preview is lit in the
    // wanted normal convention.
    if (Status s = WritePreview(frames.Value(), settings, wanted.Normals, wanted.Mode == DrawMode::kReference, stem,
                                context.Part(pictures, 1.0), transaction);
        !s)
      return s;
    written.push_back(PreviewFile(settings.Preview, stem));
  }
  context.Report(1.0);
  return written;
}

}  // namespace vundral
