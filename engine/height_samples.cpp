#include "engine/height_samples.h"

#include <new>

#include "core/available_memory.h"
#include "engine/height_certificate.h"
#include "engine/parallel.h"

namespace vundral {

Expected<Grey16Frames> HeightSamples16(const TWaterTexture& t, double s, const ExecutionContext& context) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  for (const TFrame& f : t.Frame)
    if (!f.Heightmap || f.Heightmap->size() != texels) return Fail(ErrorCode::kHeightsNotKept);
  if (Status st = CheckAvailableMemory(std::uint64_t(texels) * std::uint64_t(t.Frames) * 2,
                                       MemoryUse::kHeightSamples16);
      !st)
    return st;
  try {
    Grey16Frames frames;
    frames.Width = t.Width;
    frames.Height = t.Height;
    frames.Frames = t.Frames;
    frames.Samples.resize(texels * std::size_t(t.Frames));
    ParallelFor(
        t.Frames,
        [&](std::int64_t i) {
          const TFrame& frame = t.Frame[std::size_t(i)];
          const HeightField& heights = *frame.Heightmap;
          std::uint16_t* out = frames.Samples.data() + std::size_t(i) * texels;
          const HeightCertificate* c = frame.CertificateOfHeights();
          if (c == nullptr) {
            for (std::size_t k = 0; k < texels; ++k) out[k] = HeightSample16(heights[k], t.MinHeight, t.MaxHeight, s);
            return;
          }
          // After the FFT method: a sample that some height within the
          // bound would change comes from the direct method's height.
          for (std::size_t k = 0; k < texels; ++k) {
            double h = heights[k];
            if (!certain::HeightSampleSettled(h, c->ErrorOf(k, h), t.MinHeight, t.MaxHeight, s, 65535.0))
              h = c->Exact(k, h);
            out[k] = HeightSample16(h, t.MinHeight, t.MaxHeight, s);
          }
        },
        context);
    return frames;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kHeightSamples16);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

Expected<FloatFrames> HeightFloats(const TWaterTexture& t, const ExecutionContext& context) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  for (const TFrame& f : t.Frame)
    if (!f.Heightmap || f.Heightmap->size() != texels) return Fail(ErrorCode::kHeightsNotKept);
  if (Status st = CheckAvailableMemory(std::uint64_t(texels) * std::uint64_t(t.Frames) * 4, MemoryUse::kFloatSamples);
      !st)
    return st;
  try {
    FloatFrames frames;
    frames.Width = t.Width;
    frames.Height = t.Height;
    frames.Frames = t.Frames;
    frames.Channels = {"Y"};
    frames.Samples.resize(texels * std::size_t(t.Frames));
    ParallelFor(
        t.Frames,
        [&](std::int64_t i) {
          const TFrame& frame = t.Frame[std::size_t(i)];
          const HeightField& heights = *frame.Heightmap;
          float* out = frames.Channel(int(i), 0);
          const HeightCertificate* c = frame.CertificateOfHeights();
          if (c == nullptr) {
            for (std::size_t k = 0; k < texels; ++k) out[k] = float(heights[k]);
            return;
          }
          // After the FFT method: a float that some height within the bound
          // would round otherwise comes from the direct method's height.
          for (std::size_t k = 0; k < texels; ++k) {
            const double h = heights[k];
            const double e = c->ErrorOf(k, h);
            out[k] = float(h - e) == float(h + e) ? float(h) : float(c->Exact(k, h));
          }
        },
        context);
    return frames;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kFloatSamples);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

}  // namespace vundral
