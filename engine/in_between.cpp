#include "engine/in_between.h"

#include <memory>

#include "engine/parallel.h"

namespace vundral {

std::vector<HeightField> InBetweenFrames(const TWaterTexture& t, double b, const ExecutionContext& context) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  std::unique_ptr<DiscFilterPlan> plan;
  if (t.FilterRadius >= 1)
    plan = std::make_unique<DiscFilterPlan>(t.Width, t.Height, t.FilterRadius, t.FilterKernel, t.FilterMethod,
                                            [&](double) { ThrowIfCancelled(context); });
  std::vector<HeightField> frames(std::size_t(t.Frames));
  ParallelFor(
      t.Frames,
      [&](std::int64_t k) {
        HeightField raw(texels);
        AddWavesAt(t, double(k) + b, raw, context);
        frames[std::size_t(k)] = plan ? plan->Apply(raw) : std::move(raw);
      },
      context);
  return frames;
}

}  // namespace vundral
