/*
 * Builds the animated preview's image: each frame, as written or lit by LightFrame, is repeated
 * tiles x tiles times in a new image. Memory is checked before anything is made, and frames are
 * filled in parallel. Running out of memory or a cancelled job comes back as a status. The delay
 * functions round 1000 / fps and 100 / fps to the nearest whole unit.
 */
#include "engine/preview_frames.h"

#include <cstring>
#include <new>

#include "core/available_memory.h"
#include "engine/parallel.h"

namespace vundral {

LitLight PreviewLight(const ExportSettings& settings) {
  LitLight base;
  base.Base = settings.LitColor;
  return LitLight::Towards(settings.LitX, settings.LitY, base);
}

Expected<std::shared_ptr<const TImage>> PreviewFrames(const TImage& image,
                                                      const ExportSettings& settings, NormalConvention convention,
                                                      const ExecutionContext& context) {
  const bool lit = settings.PreviewShows == PreviewView::kLit;
  const int tiles = settings.PreviewTiles;
  // Nothing to change, so the null image tells the caller to show image itself.
  if (!lit && tiles == 1) return std::shared_ptr<const TImage>();
  const int w = image.Width(), h = image.Height(), frames = image.Frames();
  // Each factor is widened first, so large sizes cannot overflow.
  const std::uint64_t bytes = std::uint64_t(w) * std::uint64_t(tiles) * std::uint64_t(h) * std::uint64_t(tiles) *
                              std::uint64_t(frames) * TPixmap::kBytesPerPixel;
  if (Status s = CheckAvailableMemory(bytes, MemoryUse::kExportImage, std::int64_t(w) * tiles,
                                      std::int64_t(h) * tiles, frames);
      !s)
    return s;
  try {
    auto preview = std::make_shared<TImage>(w * tiles, h * tiles, frames);
    const LitLight light = PreviewLight(settings);
    ParallelFor(
        frames,
        [&](std::int64_t i) {
          const int frame = int(i);
          TPixmap& out = preview->LockFrame(frame);
          // The frame lit (or as it is) in the first tile, then copied.
          TPixmap one;
          const TPixmap* source = &image.Frame(frame);
          if (lit) {
            one = TPixmap(w, h);
            LightFrame(image.Frame(frame), convention, light, one);
            // one lives until the copying below is done, so source stays valid.
            source = &one;
          }
          const std::size_t row = std::size_t(w) * TPixmap::kBytesPerPixel;
          // Output row y takes source row y mod h, copied tiles times side by side. With w 4 and
          // tiles 3, each output row holds three 4-pixel copies.
          for (int y = 0; y < h * tiles; ++y)
            for (int t = 0; t < tiles; ++t) std::memcpy(out.Row(y) + std::size_t(t) * row, source->Row(y % h), row);
          preview->UnlockFrame(frame);
        },
        context);
    return std::shared_ptr<const TImage>(std::move(preview));
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kExportImage);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

// Adding fps / 2 rounds to nearest: 60 fps gives 1030 / 60 = 17.
int WebpFrameMilliseconds(int fps) { return (1000 + fps / 2) / fps; }

int GifFrameCentiseconds(int fps) { return (100 + fps / 2) / fps; }

}  // namespace vundral
