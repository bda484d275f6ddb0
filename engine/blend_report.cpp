/*
 * Reads the motion vectors back as an engine would and scores the three blends of engine/blend.h
 * at b = ½ against the true in-between heights. MeasureBlends writes the vectors at 16 bits,
 * decodes two frames' vectors per pair and sums absolute errors per pair in parallel. It then adds
 * the per-pair sums in order and normalises them. Progress runs 0 to 0.8 for the vectors, 0.8 to
 * 0.9 for the in-betweens and 0.9 to 1 for the measuring.
 */
#include "engine/blend_report.h"

#include <cmath>
#include <new>

#include "engine/blend.h"
#include "engine/in_between.h"
#include "engine/parallel.h"

namespace vundral {

// Float channels are taken as they are; otherwise each texel's two integer channels map from [0,
// levels] onto [−Scale, Scale], so a 16-bit 49151 gives (0.75 − 0.5)·2·Scale = 0.5·Scale.
MotionField DecodedMotion(const MotionFrames& m, int frame, MotionY yAxis) {
  const std::size_t texels = std::size_t(m.Width) * std::size_t(m.Height);
  MotionField out;
  out.X.assign(texels, 0.0);
  out.Y.assign(texels, 0.0);
  // Flips vectors stored with y upward so the result always has y downward, as the blends sample.
  const double up = yAxis == MotionY::kUp ? -1.0 : 1.0;
  if (!m.Floats.Samples.empty()) {
    const float* r = m.Floats.Channel(frame, 0);
    const float* g = m.Floats.Channel(frame, 1);
    for (std::size_t i = 0; i < texels; ++i) {
      out.X[i] = double(r[i]);
      out.Y[i] = up * double(g[i]);
    }
    return out;
  }
  // With no scale the field stays all zero.
  if (m.Scale == 0.0) return out;
  const double levels = m.Depth == 8 ? 255.0 : 65535.0;
  const std::uint16_t* c = m.Frame(frame);
  for (std::size_t i = 0; i < texels; ++i) {
    out.X[i] = (double(c[2 * i]) / levels - 0.5) * 2.0 * m.Scale;
    out.Y[i] = up * (double(c[2 * i + 1]) / levels - 0.5) * 2.0 * m.Scale;
  }
  return out;
}

Expected<BlendFigures> MeasureBlends(const TWaterTexture& t, const ExportSettings& settings,
                                     const ExecutionContext& context) {
  // The copy forces 16-bit PNG vectors, so the figures include that quantisation whatever depth
  // the caller chose.
  ExportSettings sixteen = settings;
  sixteen.Format = PictureFormat::kPng;
  sixteen.MotionDepth = 16;
  auto written = MotionVectorFrames(t, sixteen, context.Part(0.0, 0.8));
  if (!written) return written.AsStatus();
  const MotionFrames& m = written.Value();
  try {
    const std::vector<HeightField> between = InBetweenFrames(t, 0.5, context.Part(0.8, 0.9));
    const int frames = t.Frames, w = t.Width, h = t.Height;
    const std::size_t texels = std::size_t(w) * std::size_t(h);
    std::vector<BlendFigures> sums(static_cast<std::size_t>(frames));
    ParallelFor(
        frames,
        [&](std::int64_t index) {
          // The last frame blends into frame 0.
          const int k = int(index), next = (k + 1) % frames;
          const MotionField m0 = DecodedMotion(m, k, sixteen.MotionYAxis);
          const MotionField m1 = DecodedMotion(m, next, sixteen.MotionYAxis);
          const VectorView v0{m0.X.data(), m0.Y.data()}, v1{m1.X.data(), m1.Y.data()};
          const double* f0 = t.Frame[std::size_t(k)].Heightmap->data();
          const double* f1 = t.Frame[std::size_t(next)].Heightmap->data();
          const double* truth = between[std::size_t(k)].data();
          // Each index writes only its own slot, so the threads need no lock.
          BlendFigures& s = sums[std::size_t(k)];
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              const double want = truth[std::size_t(y) * std::size_t(w) + std::size_t(x)];
              s.None += std::fabs(BlendAt(BlendMode::kNone, f0, f1, v0, v1, w, h, x, y, 0.5) - want);
              s.Crossfade += std::fabs(BlendAt(BlendMode::kCrossfade, f0, f1, v0, v1, w, h, x, y, 0.5) - want);
              s.Motion += std::fabs(BlendAt(BlendMode::kMotion, f0, f1, v0, v1, w, h, x, y, 0.5) - want);
            }
        },
        context.Part(0.9, 1.0));
    // Summed frame after frame: the same figures on any number of threads.
    BlendFigures total;
    for (const BlendFigures& s : sums) {
      total.None += s.None;
      total.Crossfade += s.Crossfade;
      total.Motion += s.Motion;
    }
    // Mean over every texel of every pair; a MaxHeight that is not positive leaves the mean in raw
    // height units.
    const double n = double(texels) * double(frames);
    const double scale = t.MaxHeight > 0 ? t.MaxHeight : 1.0;
    total.None = total.None / n / scale;
    total.Crossfade = total.Crossfade / n / scale;
    total.Motion = total.Motion / n / scale;
    return total;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kMotionVectors);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

}  // namespace vundral
