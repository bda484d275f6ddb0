#include "engine/ocean_certificate.h"

#include <algorithm>

namespace vundral {

void OceanExactHeights::Exact(const std::size_t* texels, std::size_t count, double* heights) const {
  if (count == 0) return;
  const std::size_t w = std::size_t(modes_->Width());
  std::vector<OceanTexel> at(count);
  for (std::size_t k = 0; k < count; ++k) at[k] = OceanTexel{int(texels[k] % w), int(texels[k] / w), frame_};
  // On the calling thread: the callers run on the frames' or rows' threads
  // already. Nothing cancels it; it is short next to the pass it serves.
  ExecutionContext one;
  one.Threads = 1;
  const std::vector<double> ht = OceanDirectHeights(*modes_, at, one);
  // As OceanRawHeights stores a settled texel: ht - Hmin.
  for (std::size_t k = 0; k < count; ++k) heights[k] = ht[k] - hmin_;
  summed_.fetch_add(std::int64_t(count), std::memory_order_relaxed);
  calls_.fetch_add(1, std::memory_order_relaxed);
}

std::vector<std::shared_ptr<const HeightCertificate>> OceanCertificates(const OceanResult& made,
                                                                        const std::vector<std::shared_ptr<const HeightField>>& frames,
                                                                        double leastBound) {
  std::vector<std::shared_ptr<const HeightCertificate>> certificates;
  const double bound = std::max(made.RealBound, leastBound);
  if (!(made.Bound > 0.0) || !made.Modes || frames.empty()) return certificates;
  const std::size_t w = std::size_t(made.Modes->Width());
  const std::size_t texels = w * std::size_t(made.Modes->Height());
  // The settled texels hold the direct sum's raw heights; a frame without
  // any keeps no bits.
  std::vector<std::vector<std::uint64_t>> known(frames.size());
  for (const OceanTexel& t : made.Settled) {
    std::vector<std::uint64_t>& bits = known[std::size_t(t.F)];
    if (bits.empty()) bits.assign((texels + 63) / 64, 0);
    const std::size_t i = std::size_t(t.Y) * w + std::size_t(t.X);
    bits[i / 64] |= std::uint64_t(1) << (i % 64);
  }
  certificates.reserve(frames.size());
  for (std::size_t f = 0; f < frames.size(); ++f)
    certificates.push_back(std::make_shared<const HeightCertificate>(
        std::make_shared<const OceanExactHeights>(made.Modes, int(f), made.Hmin), frames[f], bound,
        std::move(known[f])));
  return certificates;
}

}  // namespace vundral
