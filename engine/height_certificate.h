// How the pixels after an FFT filter are made those of the direct filter,
// and the ocean's transformed heights those of its direct sum
// (engine/ocean_certificate.h: the same certificate with another source of
// exact heights, ExactHeightSource).
//
// The FFT method's heights lie within a proven bound B of the direct
// method's (DiscFilterPlan::ErrorBound); a height of exactly 0 is exact. A
// pixel is a truncation (or a look-up index) of a value computed from one
// height or from two forward slopes. For every pixel a shading computes how
// far that value can move while each height it reads moves within its bound
// (a Lipschitz bound of the formula times the height's bound, plus a margin
// for the rounding of the formula itself); when no truncation step lies in
// that reach the pixel is certainly the direct path's, otherwise the heights
// it reads are summed directly over the disc (a few thousand taps each) and
// the pixel is made from those. Which pixels are in doubt depends on the
// shading's own parameters (strength, light, picture size), so the check is
// made where the pixels are made, for every shading and export alike.
//
// The ranges that every pixel of a shading reads (MinHeight, MaxHeight,
// MaxDeviation) are made exact at filter time: every texel whose height
// could be the lowest or highest, or whose slope could be the steepest, is
// summed directly before the ranges are taken (SettleRanges).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/execution_context.h"
#include "engine/disc_filter.h"

namespace vundral {

// Where the exact heights of the texels in doubt come from: for a filter,
// the disc's sums over the raw heights (DiscExactHeights); for the ocean,
// the definition's direct sum over its modes (engine/ocean_certificate.h).
// A source may be asked from several threads at once.
class ExactHeightSource {
 public:
  virtual ~ExactHeightSource() = default;
  // The exact heights of `count` texels (indices x + y * width) into
  // heights. Sources that share work between texels (the ocean's modes)
  // are much cheaper asked for many texels at once. Throws std::bad_alloc.
  virtual void Exact(const std::size_t* texels, std::size_t count, double* heights) const = 0;
  // The same on the context's threads, for a caller outside a parallel loop
  // (inside one, nested loops run on the calling thread alone); may also
  // throw JobCancelled.
  virtual void ExactOn(const std::size_t* texels, std::size_t count, double* heights,
                       const ExecutionContext& context) const {
    (void)context;
    Exact(texels, count, heights);
  }
  // Whether a request costs far more than its texels (the ocean's sums
  // make every mode's draw again): then the passes ask it once, after their
  // frames' loop, for every texel in doubt (engine/deferred_heights.h).
  virtual bool Batched() const { return false; }
};

// The direct filter's heights: the disc's taps summed over the raw heights
// in the direct method's order, up to DiscSums::kMaxMeans texels at a time.
class DiscExactHeights final : public ExactHeightSource {
 public:
  DiscExactHeights(std::shared_ptr<const DiscSums> sums, std::shared_ptr<const HeightField> raw)
      : sums_(std::move(sums)), raw_(std::move(raw)), columns_(raw_->data(), sums_->Width(), sums_->Height()) {}
  void Exact(const std::size_t* texels, std::size_t count, double* heights) const override {
    const std::size_t w = std::size_t(sums_->Width());
    for (std::size_t first = 0; first < count; first += DiscSums::kMaxMeans) {
      const int n = int(std::min<std::size_t>(DiscSums::kMaxMeans, count - first));
      int xs[DiscSums::kMaxMeans], ys[DiscSums::kMaxMeans];
      for (int k = 0; k < n; ++k) {
        xs[k] = int(texels[first + std::size_t(k)] % w);
        ys[k] = int(texels[first + std::size_t(k)] / w);
      }
      sums_->Means(raw_->data(), xs, ys, n, heights + first, &columns_);
    }
  }

 private:
  std::shared_ptr<const DiscSums> sums_;
  std::shared_ptr<const HeightField> raw_;
  NonZeroColumns columns_;
};

// What makes a frame's heights certain: the bound of the stored heights,
// the texels known to hold their exact height, and the source of the exact
// height of any other.
class HeightCertificate {
 public:
  // exact: one bit per texel known to hold its exact height
  // (BoundedField::Exact); empty when there are none besides the 0s.
  HeightCertificate(std::shared_ptr<const ExactHeightSource> source, const HeightField* heights, double bound,
                    std::vector<std::uint64_t> exact)
      : source_(std::move(source)), heights_(heights), bound_(bound), exact_(std::move(exact)) {}
  // After an FFT filter: the direct filter's heights from the disc's sums.
  HeightCertificate(std::shared_ptr<const DiscSums> sums, std::shared_ptr<const HeightField> raw,
                    const HeightField* heights, double bound, std::vector<std::uint64_t> exact)
      : HeightCertificate(std::make_shared<const DiscExactHeights>(std::move(sums), std::move(raw)), heights,
                          bound, std::move(exact)) {}
  // For heights that others own and may free (the ocean's raw heights): it
  // covers them only while they live, so an array made later at the same
  // address is not taken for them.
  HeightCertificate(std::shared_ptr<const ExactHeightSource> source, const std::shared_ptr<const HeightField>& heights,
                    double bound, std::vector<std::uint64_t> exact)
      : HeightCertificate(std::move(source), heights.get(), bound, std::move(exact)) {
    alive_ = heights;
    watched_ = true;
  }

  // Whether it certifies these heights (a frame's heights may have been
  // replaced since the filter).
  bool Covers(const HeightField* heights) const {
    return heights == heights_ && bound_ > 0.0 && (!watched_ || !alive_.expired());
  }
  // The largest distance of any texel's stored height from the exact one.
  double Bound() const { return std::max(bound_, wideBound_); }
  const ExactHeightSource& Source() const { return *source_; }
  // Texels whose stored height may lie further, within wideBound (one bit
  // each, none Known): after a filter of the ocean's heights, those whose
  // disc covers a raw height summed directly (engine/ocean_certificate.h).
  void SetWide(std::vector<std::uint64_t> wide, double wideBound) {
    wide_ = std::move(wide);
    wideBound_ = wide_.empty() ? 0.0 : wideBound;
  }
  // Whether texel i's stored height is known to be the exact one: a 0, or
  // one summed directly after it was made.
  bool Known(std::size_t i, double stored) const {
    return stored == 0.0 || (!exact_.empty() && (exact_[i / 64] >> (i % 64) & 1u) != 0);
  }
  // How far texel i's stored height may lie from the exact one.
  double ErrorOf(std::size_t i, double stored) const {
    if (Known(i, stored)) return 0.0;
    return !wide_.empty() && (wide_[i / 64] >> (i % 64) & 1u) != 0 ? wideBound_ : bound_;
  }
  // Texel i's exact height; stored is its height.
  double Exact(std::size_t i, double stored) const {
    if (Known(i, stored)) return stored;
    double exact = 0.0;
    source_->Exact(&i, 1, &exact);
    return exact;
  }
  // The exact heights of count texels at once (none of them Known, or
  // their stored height comes back).
  void Exact(const std::size_t* texels, std::size_t count, double* heights) const {
    source_->Exact(texels, count, heights);
  }
  void ExactOn(const std::size_t* texels, std::size_t count, double* heights, const ExecutionContext& context) const {
    source_->ExactOn(texels, count, heights, context);
  }

 private:
  std::shared_ptr<const ExactHeightSource> source_;
  const HeightField* heights_;
  std::weak_ptr<const HeightField> alive_;
  bool watched_ = false;
  double bound_;
  std::vector<std::uint64_t> exact_;
  std::vector<std::uint64_t> wide_;
  double wideBound_ = 0.0;
};

namespace certain {

inline constexpr double kUnitRoundoff = 1.0 / 9007199254740992.0;  // 2^-53

// How far a formula's value can move: `move` from its input's spread, plus a
// margin for the formula's own rounding at both ends. The formulas round a
// handful of times, each by at most 2^-53 of the magnitudes involved, whose
// sum `scale` bounds; 1e-13 of it is fifty times more. An input without
// spread is the direct path's own, and so is the value made from it.
inline double Reach(double move, double scale) {
  if (move == 0.0) return 0.0;
  return move * (1.0 + 1e-9) + 1e-13 * (1.0 + std::fabs(scale));
}

// Whether truncation toward zero gives one integer for every real within
// `reach` of y; false for a value that is not a number or too large, where
// the pixel is made the exact way.
inline bool SameTruncation(double y, double reach) {
  const double lo = y - reach, hi = y + reach;
  if (!(std::fabs(lo) < 9.2e18) || !(std::fabs(hi) < 9.2e18)) return false;
  return std::int64_t(lo) == std::int64_t(hi);
}

// How far the slope here - there can lie from the direct one: both heights'
// bounds plus the rounding of the difference on both paths.
inline double SlopeSpread(const HeightCertificate& c, std::size_t i, double here, std::size_t j, double there) {
  const double e = c.ErrorOf(i, here) + c.ErrorOf(j, there);
  if (e == 0.0) return 0.0;
  return e * (1.0 + 4.0 * kUnitRoundoff) + 4.0 * kUnitRoundoff * (std::fabs(here) + std::fabs(there));
}

// The heightmap rule (levels 255 or 65535): whether the sample is the same
// for every height within e of h, Min and Max exact.
inline bool HeightSampleSettled(double h, double e, double minHeight, double maxHeight, double s,
                                double levels) {
  if (e == 0.0) return true;
  double v = (h - minHeight) / (maxHeight - minHeight);
  if (!(v >= 0)) v = 0;
  if (v > 1) v = 1;
  const double y = (v * s) * levels;
  // v is (h - Min) / (Max - Min) clamped to 0..1, which moves at most as far.
  const double move = std::fabs(s) * levels / (maxHeight - minHeight) * e;
  return SameTruncation(y, Reach(move, y));
}

}  // namespace certain

// Makes exact (sums directly) every texel of the fields whose height could be
// the lowest or the highest of all fields, or whose slope toward its right or
// lower neighbour could be the steepest, so that the ranges taken from the
// heights afterwards are the direct path's. fields[i] was filtered from
// raw[i] with a plan whose taps are sums; a field with bound 0 is exact and
// stays as it is. With sources (one per field), the exact heights come from
// those instead of the disc's sums over raw (the ocean's, after a filter).
// Throws std::bad_alloc when memory does not suffice and JobCancelled once
// the context is cancelled.
void SettleRanges(std::vector<BoundedField>& fields, const std::vector<const HeightField*>& raw,
                  const DiscSums& sums, const ExecutionContext& context,
                  const std::vector<std::shared_ptr<const ExactHeightSource>>& sources = {});

}  // namespace vundral
