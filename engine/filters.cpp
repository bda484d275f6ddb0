#include "engine/disc_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "engine/fft_correlation.h"
#include "engine/nonzero_reach.h"
#include "engine/plateaus.h"

namespace vundral {

std::int64_t DiscWeight(DiscKernel kernel, int radius, int dx, int dy) {
  // A radius below 1 filters nothing, so no offset has a weight.
  if (radius < 1) return 0;
  const std::int64_t r2 = std::int64_t(radius) * radius;
  const std::int64_t k = std::int64_t(dx) * dx + std::int64_t(dy) * dy;
  if (k > r2) return 0;
  // Exact integer arithmetic: evaluating R * (1 - k / R^2) in floating point
  // and truncating makes some weights one too low.
  return kernel == DiscKernel::kGauss ? (r2 - k) / radius : 1;
}

namespace {

// (n + (v rem n)) rem n: the mathematical v mod n for any v.
int Wrap(std::int64_t v, int n) { return int((n + v % n) % n); }

// One tap of a disc row: its column offset, already wrapped into 0..W-1,
// and its weight.
struct Tap {
  int WrappedDx;
  double Weight;
};

// The taps of one row dy of the disc, in increasing dx.
struct TapRow {
  int WrappedDy;
  std::vector<Tap> Taps;
};

// The disc's rows with a positive weight, in increasing dy, and the sum of
// all weights.
std::vector<TapRow> DiscRows(int radius, DiscKernel kernel, int width, int height,
                             std::int64_t& weightSum) {
  std::vector<TapRow> rows;
  weightSum = 0;
  for (int dy = -radius; dy <= radius; ++dy) {
    TapRow row{Wrap(dy, height), {}};
    for (int dx = -radius; dx <= radius; ++dx) {
      const std::int64_t w = DiscWeight(kernel, radius, dx, dy);
      weightSum += w;
      // A zero weight adds exactly 0.0 to the sum of finite heights.
      if (w != 0) row.Taps.push_back({Wrap(dx, width), double(w)});
    }
    if (!row.Taps.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::int64_t DiscTapCount(DiscKernel kernel, int radius) {
  if (radius < 1) return 0;
  std::int64_t taps = 0;
  const std::int64_t reach = SupportReach(kernel, radius);
  std::int64_t dx = radius;
  for (std::int64_t dy = 0; dy <= radius; ++dy) {
    while (dx >= 0 && dx * dx + dy * dy > reach) --dx;
    if (dx < 0) break;
    taps += (dy == 0 ? 1 : 2) * (2 * dx + 1);
  }
  return taps;
}

std::int64_t SupportReach(DiscKernel kernel, int radius) {
  if (radius < 1) return 0;
  const std::int64_t r2 = std::int64_t(radius) * radius;
  // Gaussian weights are 0 where R^2 - k < R.
  return kernel == DiscKernel::kGauss ? r2 - radius : r2;
}

DiscFilterMethod ChooseDiscFilterMethod(int width, int height, int radius, DiscKernel kernel) {
  if (radius < 1) return DiscFilterMethod::kDirect;
  const double texels = double(width) * double(height);
  const double fftPerTexel = kFftCostInTapsPerLog2Texels * std::log2(std::fmax(texels, 2.0));
  return double(DiscTapCount(kernel, radius)) > fftPerTexel ? DiscFilterMethod::kFft
                                                            : DiscFilterMethod::kDirect;
}

namespace {

HeightField FilterDirect(const HeightField& raw, int width, int height, int radius,
                         DiscKernel kernel, const std::function<void(double)>& progress) {
  if (radius < 1) return raw;
  std::int64_t weightSum = 0;
  const std::vector<TapRow> rows = DiscRows(radius, kernel, width, height, weightSum);
  // With a radius of 1 or more the centre always weighs at least 1, so the
  // sum of weights is positive and the same for every texel.
  const double n = double(weightSum);
  const std::size_t w = std::size_t(width);

  // A whole row of texels advances through the taps together: every texel
  // still adds its taps in the disc's order, starting from 0.0, so each sum
  // is the plain loops' to the last bit, while the inner loop runs over
  // consecutive columns without a remainder.
  // The result grows row by row: no zero-filled field ahead of the sums.
  HeightField out;
  out.reserve(raw.size());
  std::vector<double> sums(w);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0);
    double* s = sums.data();
    for (const TapRow& row : rows) {
      int sy = y + row.WrappedDy;
      if (sy >= height) sy -= height;
      const double* source = raw.data() + std::size_t(sy) * w;
      for (const Tap& tap : row.Taps) {
        const double weight = tap.Weight;
        // Columns x < W - dx read x + dx, the rest wrap to x + dx - W.
        const std::size_t split = w - std::size_t(tap.WrappedDx);
        const double* right = source + tap.WrappedDx;
        const double* wrapped = right - w;
        for (std::size_t x = 0; x < split; ++x) s[x] += weight * right[x];
        for (std::size_t x = split; x < w; ++x) s[x] += weight * wrapped[x];
      }
    }
    out.resize(out.size() + w);
    double* target = out.data() + std::size_t(y) * w;
    for (std::size_t x = 0; x < w; ++x) target[x] = s[x] / n;
    if (progress) progress(double(y + 1) / double(height));
  }
  return out;
}

}  // namespace

HeightField DiscFilterDirect(const HeightField& raw, int width, int height, int radius,
                             DiscKernel kernel) {
  return FilterDirect(raw, width, height, radius, kernel, {});
}

namespace {

// The disc's rows sorted by the texture row they wrap onto. As a kernel of
// the texture's size, offsets beyond the texture add up on the same texel,
// just as their wrapped samples repeat.
struct WrappedDisc {
  std::int64_t WeightSum;  // set by DiscRows, so declared first
  std::vector<TapRow> Rows;

  WrappedDisc(int width, int height, int radius, DiscKernel kernel)
      : WeightSum(0), Rows(DiscRows(radius, kernel, width, height, WeightSum)) {
    std::stable_sort(Rows.begin(), Rows.end(),
                     [](const TapRow& a, const TapRow& b) { return a.WrappedDy < b.WrappedDy; });
  }

  // Row `row` of the wrapped kernel, `width` values.
  void KernelRow(int row, int width, double* values) const {
    std::fill(values, values + width, 0.0);
    auto first = std::lower_bound(Rows.begin(), Rows.end(), row,
                                  [](const TapRow& r, int y) { return r.WrappedDy < y; });
    for (auto it = first; it != Rows.end() && it->WrappedDy == row; ++it)
      for (const Tap& tap : it->Taps) values[tap.WrappedDx] += tap.Weight;
  }
};

}  // namespace

// The FFT method: the wrapped disc's spectrum, made once per plan.
struct DiscFilterPlan::Fft {
  Fft(const WrappedDisc& disc, int width, int height, const std::function<void(double)>& progress)
      : WeightSum(disc.WeightSum),
        Correlation(
            width, height,
            [&disc, width](int row, double* values) { disc.KernelRow(row, width, values); },
            progress) {}

  std::int64_t WeightSum;
  FftCircularCorrelation Correlation;
};

DiscFilterPlan::DiscFilterPlan(int width, int height, int radius, DiscKernel kernel,
                               const std::function<void(double)>& progress)
    : DiscFilterPlan(width, height, radius, kernel,
                     ChooseDiscFilterMethod(width, height, radius, kernel), progress) {}

DiscFilterPlan::DiscFilterPlan(int width, int height, int radius, DiscKernel kernel,
                               DiscFilterMethod method, const std::function<void(double)>& progress)
    : width_(width), height_(height), radius_(radius), kernel_(kernel), method_(method) {
  if (radius < 1) method_ = DiscFilterMethod::kDirect;
  if (method_ == DiscFilterMethod::kFft)
    fft_ = std::make_unique<Fft>(WrappedDisc(width, height, radius, kernel), width, height, progress);
}

DiscFilterPlan::~DiscFilterPlan() = default;

HeightField DiscFilterPlan::Apply(const HeightField& raw,
                                  const std::function<void(double)>& progress) const {
  if (method_ == DiscFilterMethod::kDirect)
    return FilterDirect(raw, width_, height_, radius_, kernel_, progress);
  const double n = double(fft_->WeightSum);
  // Where no non-zero height lies under a positive weight the mean is
  // exactly 0; the transforms' rounding would leave noise of either sign
  // there, which truncation turns into wrong pixels on flat water. That noise
  // stays below 1e-13 of the largest height, so a mean of 1e-8 of it or more
  // is certainly not such a texel: only rows with smaller means need the
  // exact test, and fields without any (dense waves) skip it.
  const double tiny = 1e-8 * (raw.empty() ? 0.0 : *std::max_element(raw.begin(), raw.end()));
  std::optional<NonZeroReach> reach;
  std::vector<std::uint8_t> covered(static_cast<std::size_t>(width_));
  // Grows row batch by row batch: no zero-filled field ahead of the results.
  HeightField out;
  out.reserve(raw.size());
  fft_->Correlation.Correlate(
      raw.data(),
      [&](const double* sums, int first, int rows) {
        for (int y = first; y < first + rows; ++y) {
          const double* rowSums = sums + std::size_t(y - first) * std::size_t(width_);
          const std::size_t start = out.size();
          bool doubtful = false;
          for (std::size_t x = 0; x < covered.size(); ++x) {
            // A weighted mean of heights that are 0 or more is 0 or more.
            const double h = rowSums[x] / n;
            out.push_back(h > 0.0 ? h : 0.0);
            doubtful = doubtful || h < tiny;
          }
          if (!doubtful) continue;
          if (!reach) reach.emplace(raw.data(), width_, height_, SupportReach(kernel_, radius_));
          reach->Row(y, covered.data());
          for (std::size_t x = 0; x < covered.size(); ++x)
            if (covered[x] == 0) out[start + x] = 0.0;
        }
      },
      progress);
  JoinPlateaus(out, width_, height_);
  return out;
}

HeightField DiscFilter(const HeightField& raw, int width, int height, int radius, DiscKernel kernel) {
  return DiscFilterPlan(width, height, radius, kernel).Apply(raw);
}

HeightField DiscFilterFft(const HeightField& raw, int width, int height, int radius,
                          DiscKernel kernel) {
  return DiscFilterPlan(width, height, radius, kernel, DiscFilterMethod::kFft).Apply(raw);
}

}  // namespace vundral
