// What makes the written outputs of the ocean's transformed heights those of
// the direct sum (docs/ocean.md, "The certificate").
//
// The transform leaves every raw height within a proven bound of the exact
// (real-number) sum of the definition's terms (OceanResult::RealBound); the
// texels that settle the ranges hold the direct sum's raw heights already.
// Each frame gets a HeightCertificate with that bound, those texels known,
// and the direct sum as the source of any other texel's exact height: the
// shadings, the 16-bit samples, the float heights and the caustics then
// check every output against the bound, as they do after an FFT filter, and
// make the ones in doubt from the direct sum.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/height_certificate.h"
#include "engine/ocean.h"

namespace vundral {

// The raw heights of one frame as the definition gives them: the direct sum
// over the kept modes less Hmin. The modes are computed once per call and
// shared by its texels, so a caller asks for many texels at once where it
// can; nothing is kept between calls (a call at 1024 x 1024 costs about
// 0.1 s of one thread for the modes, plus a pass over them per texel).
class OceanExactHeights final : public ExactHeightSource {
 public:
  OceanExactHeights(std::shared_ptr<const OceanModes> modes, int frame, double hmin)
      : modes_(std::move(modes)), frame_(frame), hmin_(hmin) {}
  void Exact(const std::size_t* texels, std::size_t count, double* heights) const override;
  // How many texels have been summed so far, and in how many calls: what
  // the certificate cost (the benchmark reports it).
  std::int64_t Summed() const { return summed_.load(std::memory_order_relaxed); }
  std::int64_t Calls() const { return calls_.load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<const OceanModes> modes_;
  int frame_;
  double hmin_;
  mutable std::atomic<std::int64_t> summed_{0}, calls_{0};
};

// The certificates of the frames' raw heights as OceanRawHeights made them
// (frames[f] the heights of frame f), one per frame; none (an empty list)
// when made has no bound (the direct method, flat water). The bound is
// made.RealBound raised to leastBound where that is larger: the tests raise
// it to put many texels in doubt. Throws std::bad_alloc.
std::vector<std::shared_ptr<const HeightCertificate>> OceanCertificates(const OceanResult& made,
                                                                        const std::vector<std::shared_ptr<const HeightField>>& frames,
                                                                        double leastBound = 0.0);

}  // namespace vundral
