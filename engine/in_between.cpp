/*
 * Builds, for every frame k, the heights at the real index k + b. An ocean texture gets all
 * frames' raw sums from one call; any other adds each frame's waves on that frame's thread. Either
 * way, one plan built up front filters each frame when the radius is at least 1.
 */
#include "engine/in_between.h"

#include <memory>

#include "engine/ocean.h"
#include "engine/parallel.h"

namespace vundral {

std::vector<HeightField> InBetweenFrames(const TWaterTexture& t, double b, const ExecutionContext& context) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  std::unique_ptr<DiscFilterPlan> plan;
  // Below radius 1 there is no plan and the heights stay unfiltered. The plan's progress callback
  // throws JobCancelled once the context is cancelled.
  if (t.FilterRadius >= 1)
    plan = std::make_unique<DiscFilterPlan>(t.Width, t.Height, t.FilterRadius, t.FilterKernel, t.FilterMethod,
                                            [&](double) { ThrowIfCancelled(context); });
  std::vector<HeightField> frames(std::size_t(t.Frames));
  if (t.Ocean) {
    // The ocean's sums at k + b, all frames' spectra made as the frames'
    // are, then filtered.
    std::vector<double> times;
    std::vector<double*> out;
    for (int k = 0; k < t.Frames; ++k) {
      frames[std::size_t(k)] = HeightField(texels);
      times.push_back(double(k) + b);
      out.push_back(frames[std::size_t(k)].data());
    }
    // One call fills every frame, so each frame's buffer must already be sized and listed in out.
    OceanRawHeightsAt(*t.Ocean, t.Width, t.Height, t.Frames, times, out, context);
    if (plan)
      ParallelFor(
          t.Frames, [&](std::int64_t k) { frames[std::size_t(k)] = plan->Apply(frames[std::size_t(k)]); }, context);
    return frames;
  }
  ParallelFor(
      t.Frames,
      [&](std::int64_t k) {
        HeightField raw(texels);
        AddWavesAt(t, double(k) + b, raw, context);
        // Without a plan the raw heights move in as they are.
        frames[std::size_t(k)] = plan ? plan->Apply(raw) : std::move(raw);
      },
      context);
  return frames;
}

}  // namespace vundral
