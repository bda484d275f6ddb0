// The two height filters: a mean over the disc of offsets (dx, dy) with
// dx^2 + dy^2 <= R^2 around every texel, with wrap-around at the edges.
//   kGauss:   integer weights (R^2 - k) div R, k = dx^2 + dy^2, falling off
//             from R at the centre to 0 at the rim
//   kAverage: weight 1 everywhere on the disc
// A radius below 1 leaves every height as it is.
//
// Two methods compute the same means:
//   direct: texel by texel over the disc, rows of the disc in the outer loop,
//           the weighted sum divided by the sum of weights; its results are
//           the plain loops' bit for bit. Work: taps x texels.
//   FFT:    the wrap-around makes the filter a circular correlation, which
//           transforms of exactly the field's size compute for any radius.
//           Work: about c x texels x log2(texels), whatever the radius; the
//           results differ from the direct ones in the last bits only, by at
//           most a proven bound (ErrorBound), and are never negative; where
//           no non-zero height lies under a positive weight they are exactly
//           0, as the direct ones are (an exact integer test, nonzero_reach.h),
//           and every other mean the transforms put within the bound of 0 is
//           summed directly, so that a height of exactly 0 is always exact.
//           What the bound leaves open is settled where pixels are made
//           (height_certificate.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/big_buffer.h"

namespace vundral {

using HeightField = BigArray<double>;

enum class DiscKernel { kGauss, kAverage };
enum class DiscFilterMethod { kDirect, kFft };

// The integer weight of offset (dx, dy); 0 outside the disc and for a
// radius below 1.
std::int64_t DiscWeight(DiscKernel kernel, int radius, int dx, int dy);

// The offsets with a weight above 0 are those with dx^2 + dy^2 <= this
// (R^2 for kAverage, R^2 - R for kGauss).
std::int64_t SupportReach(DiscKernel kernel, int radius);

// Offsets of the disc with a weight above 0.
std::int64_t DiscTapCount(DiscKernel kernel, int radius);

// The cost estimate's c: one texel of the FFT method costs about as much as
// c x log2(texels) taps of the direct method. The benchmark measures about 2
// up to 512 x 512, 3 to 6 at 1024 x 1024 and up to 17 for prime sizes; 4
// keeps the default radius 4 on the direct method at every common size.
inline constexpr double kFftCostInTapsPerLog2Texels = 4.0;

// The method that the cost estimate finds faster for this size and radius.
DiscFilterMethod ChooseDiscFilterMethod(int width, int height, int radius, DiscKernel kernel);

// Where a raw field's non-zero heights lie: per row, the first and the last
// column holding one (First > Last for a row of zeros).
struct NonZeroColumns {
  std::vector<int> First, Last;
  NonZeroColumns(const double* raw, int width, int height);
};

// The direct method's taps for one size, radius and kernel: the disc's rows
// with a positive weight in increasing dy, each row's taps in increasing dx,
// offsets already wrapped. Mean gives one texel's mean bit for bit as the
// direct method gives it, for the few texels whose exact mean is wanted.
class DiscSums {
 public:
  struct Tap {
    int WrappedDx;
    double Weight;
  };
  struct TapRow {
    int WrappedDy;
    std::vector<Tap> Taps;
  };

  DiscSums(int width, int height, int radius, DiscKernel kernel);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The sum of all weights (of every tap, wrapped or not); 0 for a radius
  // below 1.
  std::int64_t WeightSum() const { return weightSum_; }
  std::int64_t TapCount() const { return taps_; }
  const std::vector<TapRow>& Rows() const { return rows_; }
  // The filtered height of texel (x, y) of raw (width x height values): the
  // taps added from 0.0 in their order, then divided by the weight sum. For
  // a radius below 1 the raw height itself.
  double Mean(const double* raw, int x, int y) const;
  // Mean for `count` texels (xs[k], ys[k]) at once, count <= kMaxMeans: the
  // same bits, in about the time of one. With the raw field's non-zero
  // columns, only the taps that can meet a non-zero height are visited (the
  // others add exactly 0): on sparse waves a small part of the disc.
  static constexpr int kMaxMeans = 4;
  void Means(const double* raw, const int* xs, const int* ys, int count, double* means,
             const NonZeroColumns* columns = nullptr) const;
  // Every texel's mean: the direct method.
  HeightField Field(const HeightField& raw) const;

 private:
  int width_;
  int height_;
  std::int64_t weightSum_ = 0;
  std::int64_t taps_ = 0;
  std::vector<TapRow> rows_;
};

// A filtered field with the bound on how far any of its heights may lie from
// the direct method's; a height of exactly 0 is always exact.
struct BoundedField {
  HeightField Heights;
  double Bound = 0.0;  // 0: every height is the direct method's
  // Texels known to hold the direct method's height (summed directly after
  // the filter), one bit each; empty when there are none besides the 0s.
  std::vector<std::uint64_t> Exact;
};

// One filter of a given size, radius and kernel, prepared once (for the FFT
// method: the transform plans and the kernel's spectrum) and then applied to
// any number of fields of that size, also from several threads at once.
class DiscFilterPlan {
 public:
  // With the method the cost estimate picks. Preparing the FFT method costs
  // about half a field's filtering and reports to progress, if given. Throws
  // std::bad_alloc when memory does not suffice.
  DiscFilterPlan(int width, int height, int radius, DiscKernel kernel,
                 const std::function<void(double)>& progress = {});
  DiscFilterPlan(int width, int height, int radius, DiscKernel kernel, DiscFilterMethod method,
                 const std::function<void(double)>& progress = {});
  ~DiscFilterPlan();
  DiscFilterPlan(const DiscFilterPlan&) = delete;
  DiscFilterPlan& operator=(const DiscFilterPlan&) = delete;

  DiscFilterMethod Method() const { return method_; }
  // progress, if given, gets the done fraction of this field (0 to 1) as
  // the filter goes, many times for a big field.
  HeightField Apply(const HeightField& raw, const std::function<void(double)>& progress = {}) const;
  // The same heights with their bound: ErrorBound(raw) for the FFT method,
  // 0 for the direct one.
  BoundedField ApplyBounded(const HeightField& raw,
                            const std::function<void(double)>& progress = {}) const;

  // The same filter for a field of any sign (motion fields): the means as
  // the transforms give them, neither clamped nor tested for exact zeros,
  // with the bound for the field's largest absolute value (0 for the direct
  // method, whose means are exact).
  BoundedField ApplySigned(const HeightField& raw, const std::function<void(double)>& progress = {}) const;

  // Prepares for that many fields filtered at once (the FFT method's
  // scratch), so that filtering them allocates the same whichever threads
  // take them. Throws std::bad_alloc.
  void PrepareFor(int concurrent) const;

  // A bound on |FFT mean - direct mean| that holds for every texel of a field
  // filtered by this plan's FFT method; 0 for the direct method. Its
  // derivation is written beside the code.
  double ErrorBound(const HeightField& raw) const;

  // The direct method's taps, shared with whatever needs exact means later.
  const std::shared_ptr<const DiscSums>& Sums() const { return sums_; }

 private:
  struct Fft;
  int width_;
  int height_;
  int radius_;
  DiscKernel kernel_;
  DiscFilterMethod method_;
  std::shared_ptr<const DiscSums> sums_;
  std::unique_ptr<Fft> fft_;
};

// The filtered field, by whichever method is fastest for this size and radius.
HeightField DiscFilter(const HeightField& raw, int width, int height, int radius, DiscKernel kernel);

// The filtered field summed texel by texel over the disc, rows of the disc in
// the outer loop: the reference every faster method is measured against.
HeightField DiscFilterDirect(const HeightField& raw, int width, int height, int radius,
                             DiscKernel kernel);

// The filtered field by the FFT method, whatever the radius.
HeightField DiscFilterFft(const HeightField& raw, int width, int height, int radius,
                          DiscKernel kernel);

}  // namespace vundral
