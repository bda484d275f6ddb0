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
#include "engine/water_texture.h"

namespace vundral {

// The raw heights of one frame as the definition gives them: the direct sum
// over the kept modes less Hmin. The modes are computed once per call and
// shared by its texels, so a caller asks for many texels at once where it
// can, and from outside a parallel loop where it can (ExactOn: then the
// sums run on the context's threads); nothing is kept between calls. A call
// at 1024 x 1024 costs about 0.15 s of one thread for the modes, plus about
// 25 ms per texel.
class OceanExactHeights final : public ExactHeightSource {
 public:
  // settled: the frame's texels that hold the direct sum's raw heights,
  // which lie within settledBound (OceanResult::Bound) of the exact sum
  // less Hmin, not within the certificate's bound.
  OceanExactHeights(std::shared_ptr<const OceanModes> modes, int frame, double hmin,
                    std::vector<std::size_t> settled = {}, double settledBound = 0.0)
      : modes_(std::move(modes)),
        frame_(frame),
        hmin_(hmin),
        settled_(std::move(settled)),
        settledBound_(settledBound) {}
  void Exact(const std::size_t* texels, std::size_t count, double* heights) const override;
  void ExactOn(const std::size_t* texels, std::size_t count, double* heights,
               const ExecutionContext& context) const override;
  bool Batched() const override { return true; }
  // How many texels have been summed so far, and in how many calls: what
  // the certificate cost (the benchmark reports it).
  std::int64_t Summed() const { return summed_.load(std::memory_order_relaxed); }
  std::int64_t Calls() const { return calls_.load(std::memory_order_relaxed); }
  const std::shared_ptr<const OceanModes>& Modes() const { return modes_; }
  int Frame() const { return frame_; }
  double Hmin() const { return hmin_; }
  const std::vector<std::size_t>& Settled() const { return settled_; }
  // Counts texels summed for it elsewhere (OceanExactAcrossFrames) as one call.
  void Count(std::size_t texels) const {
    summed_.fetch_add(std::int64_t(texels), std::memory_order_relaxed);
    calls_.fetch_add(1, std::memory_order_relaxed);
  }
  double SettledBound() const { return settledBound_; }

 private:
  std::shared_ptr<const OceanModes> modes_;
  int frame_;
  double hmin_;
  std::vector<std::size_t> settled_;
  double settledBound_;
  mutable std::atomic<std::int64_t> summed_{0}, calls_{0};
};

// The exact heights of texels of several frames at once (texels[i] of frame
// certificates[i], into heights[i]) when every certificate's source is the
// ocean's raw heights' with the same modes, or every one the ocean's
// filtered heights' with the same modes and disc (one transfer for all):
// one pass over the modes for all of them, on the context's threads (call
// it from outside a parallel loop).
// False, and nothing made, otherwise. Throws std::bad_alloc and
// JobCancelled.
bool OceanExactAcrossFrames(const std::vector<const HeightCertificate*>& certificates,
                            const std::vector<std::vector<std::size_t>>& texels,
                            std::vector<std::vector<double>>& heights, const ExecutionContext& context);

// The heights of one frame of the ocean filtered by a disc: each kept mode's
// coefficients times the disc's transfer G(n, m) = sum over taps of weight
// e^(2 pi i (n dx / W + m dy / H)) / weight sum, summed over the modes in
// the definition's order, less Hmin. The filter of the definition's heights
// is the same real value (the weights are a correlation, each mode a plane
// wave): this is one more correct summation order of it, one pass over the
// modes per texel instead of one per tap. G comes from a forward transform
// of the disc's weights, made per call (nothing is kept between calls).
class OceanFilteredExactHeights final : public ExactHeightSource {
 public:
  OceanFilteredExactHeights(std::shared_ptr<const OceanModes> modes, int frame, double hmin,
                            std::shared_ptr<const DiscSums> sums)
      : modes_(std::move(modes)), frame_(frame), hmin_(hmin), sums_(std::move(sums)) {}
  void Exact(const std::size_t* texels, std::size_t count, double* heights) const override;
  void ExactOn(const std::size_t* texels, std::size_t count, double* heights,
               const ExecutionContext& context) const override;
  bool Batched() const override { return true; }
  std::int64_t Summed() const { return summed_.load(std::memory_order_relaxed); }
  std::int64_t Calls() const { return calls_.load(std::memory_order_relaxed); }
  const std::shared_ptr<const OceanModes>& Modes() const { return modes_; }
  const std::shared_ptr<const DiscSums>& Sums() const { return sums_; }
  int Frame() const { return frame_; }
  double Hmin() const { return hmin_; }
  void Count(std::size_t texels) const {
    summed_.fetch_add(std::int64_t(texels), std::memory_order_relaxed);
    calls_.fetch_add(1, std::memory_order_relaxed);
  }

 private:
  std::shared_ptr<const OceanModes> modes_;
  int frame_;
  double hmin_;
  std::shared_ptr<const DiscSums> sums_;
  mutable std::atomic<std::int64_t> summed_{0}, calls_{0};
};

// For a filter (by either method) of ocean raw heights that the texture's
// ocean certifies, per frame: the source of exact filtered heights
// (OceanFilteredExactHeights) and the bound of the filtered heights: the
// filter's own distance from the real filter of the raw heights it read
// (fields[i].Bound as the FFT method leaves it, which covers the direct
// method's rounding; (1.01 T + 2) u of the largest raw height for the
// direct method, T its taps) + the raw heights' bound (the weights are
// positive and sum to 1, so the filtered heights of the exact sum lie no
// further from the stored ones' filter). A texel whose disc covers a
// settled raw height (the direct sum's, within its own larger bound of the
// exact sum) is wide: its bound adds, per settled texel of the frame, the
// largest weight's share of that bound. fields[i].Bound becomes the wide
// bound where there are wide texels (the ranges are settled with the
// largest). Empty when the raw heights are not the ocean's certified ones.
// Throws std::bad_alloc.
struct OceanFiltered {
  std::shared_ptr<const ExactHeightSource> Source;
  double Bound = 0.0;
  std::vector<std::uint64_t> Wide;
  double WideBound = 0.0;
};
std::vector<OceanFiltered> OceanFilteredSources(const TWaterTexture& texture,
                                                const std::shared_ptr<const DiscSums>& sums,
                                                std::vector<BoundedField>& fields);

// The certificates of the frames' raw heights as OceanRawHeights made them
// (frames[f] the heights of frame f), one per frame; none (an empty list)
// when made has no bound (the direct method, flat water). The bound is
// made.RealBound raised to leastBound where that is larger: the tests raise
// it to put many texels in doubt. Throws std::bad_alloc.
std::vector<std::shared_ptr<const HeightCertificate>> OceanCertificates(
    const OceanResult& made, const std::vector<std::shared_ptr<const HeightField>>& frames,
    double leastBound = 0.0);

}  // namespace vundral
