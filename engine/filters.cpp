#include "engine/disc_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "engine/fft_correlation.h"
#include "engine/nonzero_reach.h"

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

using Tap = DiscSums::Tap;
using TapRow = DiscSums::TapRow;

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

DiscSums::DiscSums(int width, int height, int radius, DiscKernel kernel)
    : width_(width), height_(height), rows_(DiscRows(radius, kernel, width, height, weightSum_)) {
  for (const TapRow& row : rows_) taps_ += std::int64_t(row.Taps.size());
}

double DiscSums::Mean(const double* raw, int x, int y) const {
  double mean = 0.0;
  const int xs[1] = {x}, ys[1] = {y};
  Means(raw, xs, ys, 1, &mean);
  return mean;
}

NonZeroColumns::NonZeroColumns(const double* raw, int width, int height)
    : First(std::size_t(height), width), Last(std::size_t(height), -1) {
  for (int y = 0; y < height; ++y) {
    const double* row = raw + std::size_t(y) * std::size_t(width);
    int x = 0;
    while (x < width && row[x] == 0.0) ++x;
    if (x == width) continue;
    First[std::size_t(y)] = x;
    int last = width - 1;
    while (row[last] == 0.0) --last;
    Last[std::size_t(y)] = last;
  }
}

namespace {

// ceil(p / q) for q > 0.
int CeilDiv(int p, int q) { return p >= 0 ? (p + q - 1) / q : -((-p) / q); }

}  // namespace

void DiscSums::Means(const double* raw, const int* xs, const int* ys, int count, double* means,
                     const NonZeroColumns* columns) const {
  const std::size_t w = std::size_t(width_);
  if (rows_.empty()) {
    for (int k = 0; k < count; ++k) means[k] = raw[std::size_t(ys[k]) * w + std::size_t(xs[k])];
    return;
  }
  if (columns != nullptr) {
    // A row of the disc holds the taps dx = -a .. a in that order (the
    // positive weights of a row are one run). Of those, the ones whose
    // column x + dx - j W lies in the row's non-zero columns [first, last]
    // form one run of dx for each lap j; the laps in increasing j keep dx
    // increasing, so the additions come in the direct method's order.
    for (int k = 0; k < count; ++k) {
      const int x = xs[k];
      double sum = 0.0;
      for (const TapRow& row : rows_) {
        int sy = ys[k] + row.WrappedDy;
        if (sy >= height_) sy -= height_;
        const int first = columns->First[std::size_t(sy)], last = columns->Last[std::size_t(sy)];
        if (first > last) continue;
        const double* source = raw + std::size_t(sy) * w;
        const int a = int(row.Taps.size() - 1) / 2;
        for (int j = CeilDiv(x - a - last, width_); first - x + j * width_ <= a; ++j) {
          const int lo = std::max(-a, first - x + j * width_);
          const int hi = std::min(a, last - x + j * width_);
          for (int dx = lo; dx <= hi; ++dx) {
            const double v = source[x + dx - j * width_];
            if (v != 0.0) sum += row.Taps[std::size_t(dx + a)].Weight * v;
          }
        }
      }
      means[k] = sum / double(weightSum_);
    }
    return;
  }
  // The direct method's order for each texel: rows of the disc outside, taps
  // inside, from 0.0; the same products and additions, so the same bits.
  // The texels advance through the taps together: their sums are
  // independent chains of additions, which the processor overlaps.
  double sums[kMaxMeans] = {};
  const double* sources[kMaxMeans];
  for (const TapRow& row : rows_) {
    for (int k = 0; k < count; ++k) {
      int sy = ys[k] + row.WrappedDy;
      if (sy >= height_) sy -= height_;
      sources[k] = raw + std::size_t(sy) * w;
    }
    for (const Tap& tap : row.Taps) {
      for (int k = 0; k < count; ++k) {
        int sx = xs[k] + tap.WrappedDx;
        if (sx >= width_) sx -= width_;
        // A height of 0 adds exactly +0.0 to a sum of products >= 0, which
        // leaves it as it is: skipping it keeps the bits and, on flat
        // water, the chain of additions short.
        const double v = sources[k][sx];
        if (v != 0.0) sums[k] += tap.Weight * v;
      }
    }
  }
  for (int k = 0; k < count; ++k) means[k] = sums[k] / double(weightSum_);
}

namespace {

HeightField FilterDirect(const HeightField& raw, const DiscSums& disc,
                         const std::function<void(double)>& progress) {
  const std::vector<TapRow>& rows = disc.Rows();
  if (rows.empty()) return raw;
  const int width = disc.Width();
  const int height = disc.Height();
  // With a radius of 1 or more the centre always weighs at least 1, so the
  // sum of weights is positive and the same for every texel.
  const double n = double(disc.WeightSum());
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

HeightField DiscSums::Field(const HeightField& raw) const { return FilterDirect(raw, *this, {}); }

HeightField DiscFilterDirect(const HeightField& raw, int width, int height, int radius,
                             DiscKernel kernel) {
  return FilterDirect(raw, DiscSums(width, height, radius, kernel), {});
}

namespace {

// The disc's rows sorted by the texture row they wrap onto. As a kernel of
// the texture's size, offsets beyond the texture add up on the same texel,
// just as their wrapped samples repeat.
struct WrappedDisc {
  std::vector<TapRow> Rows;

  explicit WrappedDisc(const DiscSums& sums) : Rows(sums.Rows()) {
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

int CeilLog2(int v) {
  int bits = 0;
  while ((std::int64_t(1) << bits) < v) ++bits;
  return bits;
}

}  // namespace

// The FFT method: the wrapped disc's spectrum, made once per plan, and the
// constants of the error bound.
//
// The bound on |FFT mean - direct mean|. Notation: u = 2^-53 (the unit
// roundoff of double), N = W x H texels, L = ceil(log2 W) + ceil(log2 H) + 2,
// x the raw field (every value >= 0, given exactly to the transforms), w the
// wrapped kernel (integer weights >= 0, exact in double), n = sum of w (the
// weight sum), T the disc's taps.
//  1. The FFT path: a transform of length m rounds in log2(m) stages, each
//     adding a relative error of a few u of the magnitudes it combines
//     (Higham, Accuracy and Stability of Numerical Algorithms, 2nd ed.,
//     ch. 24: about 6.7 u per radix-2 stage with accurate twiddle factors, as
//     FFTW's are; FFTW's mixed radices, Rader's algorithm for large primes
//     and its direct codelets for small primes stay within a few times
//     that). Row and column passes, the forward and the backward transform,
//     the kernel's spectrum and the products add up to L stages of c u
//     each, and FFTW's measured accuracy (errors growing like u log2 N
//     times the field's scale, and so do ours: the tests compare) puts every
//     texel's error at
//       |s_fft - s| <= c u L sum(w) max x,   c = 32,
//     where s is the exact correlation sum. (The worst case over all fields
//     that the norm-wise theorem allows is sqrt(N) times larger; taking it
//     would put a few per cent of the slope-based pixels in doubt, each a
//     direct sum of T taps, several times the filter's own cost.)
//  2. The direct method's own sum is a recursive sum of T products, each at
//     most w max x, with partial sums below s: |s_direct - s| <= 1.01 T u n
//     max x (for T u < 0.01). This part is a theorem.
//  3. Both divide by n = sum(w), each adding a relative u of a mean <= max x.
// Together, with a safety factor of 8 on the transforms' part:
//   bound = (8 c L + 1.01 T + 2) u max x.
// The tests check it against the differences actually seen (it is more than
// ten times larger), and it stays far below the spacing of pixel values, so
// the texels it leaves in doubt are few.
struct DiscFilterPlan::Fft {
  Fft(const DiscSums& sums, int width, int height, const std::function<void(double)>& progress)
      : WeightSum(sums.WeightSum()),
        Correlation(
            width, height,
            [disc = WrappedDisc(sums), width](int row, double* values) { disc.KernelRow(row, width, values); },
            progress) {
    constexpr double u = 1.0 / 9007199254740992.0;  // 2^-53
    constexpr double c = 32.0;
    constexpr double safety = 8.0;
    const double stages = double(CeilLog2(width) + CeilLog2(height) + 2);
    PerLargest = (safety * c * stages + 1.01 * double(sums.TapCount()) + 2.0) * u;
  }

  // The bound for a field whose largest value is `largest`.
  double Bound(double largest) const { return PerLargest * largest; }

  std::int64_t WeightSum;
  FftCircularCorrelation Correlation;
  double PerLargest = 0.0;
};

DiscFilterPlan::DiscFilterPlan(int width, int height, int radius, DiscKernel kernel,
                               const std::function<void(double)>& progress)
    : DiscFilterPlan(width, height, radius, kernel,
                     ChooseDiscFilterMethod(width, height, radius, kernel), progress) {}

DiscFilterPlan::DiscFilterPlan(int width, int height, int radius, DiscKernel kernel,
                               DiscFilterMethod method, const std::function<void(double)>& progress)
    : width_(width),
      height_(height),
      radius_(radius),
      kernel_(kernel),
      method_(method),
      sums_(std::make_shared<const DiscSums>(width, height, radius, kernel)) {
  if (radius < 1) method_ = DiscFilterMethod::kDirect;
  if (method_ == DiscFilterMethod::kFft) fft_ = std::make_unique<Fft>(*sums_, width, height, progress);
}

DiscFilterPlan::~DiscFilterPlan() = default;

namespace {

// Heights are 0 or more, so the largest is the largest absolute value.
double LargestOf(const HeightField& raw) {
  double largest = 0.0;
  for (double v : raw) largest = v > largest ? v : largest;
  return largest;
}

}  // namespace

void DiscFilterPlan::PrepareFor(int concurrent) const {
  if (fft_) fft_->Correlation.Reserve(concurrent);
}

double DiscFilterPlan::ErrorBound(const HeightField& raw) const {
  if (method_ == DiscFilterMethod::kDirect) return 0.0;
  return fft_->Bound(LargestOf(raw));
}

HeightField DiscFilterPlan::Apply(const HeightField& raw,
                                  const std::function<void(double)>& progress) const {
  return ApplyBounded(raw, progress).Heights;
}

BoundedField DiscFilterPlan::ApplyBounded(const HeightField& raw,
                                          const std::function<void(double)>& progress) const {
  if (method_ == DiscFilterMethod::kDirect) return {FilterDirect(raw, *sums_, progress), 0.0, {}};
  const double n = double(fft_->WeightSum);
  const double largest = LargestOf(raw);
  const double bound = fft_->Bound(largest);
  // Where no non-zero height lies under a positive weight the mean is
  // exactly 0; the transforms' rounding leaves noise of either sign there,
  // within the bound. A mean above the bound (and above 1e-8 of the largest
  // height) is certainly not such a texel: only rows with smaller means need
  // the exact test, and fields without any (dense waves) skip it. It is not
  // needed for exactness (the bound covers those texels too), but it makes
  // flat water exact at once, which the shadings then need not look at.
  const double low = std::max(1e-8 * largest, 2.0 * bound);
  std::optional<NonZeroReach> reach;
  std::vector<std::uint8_t> covered(static_cast<std::size_t>(width_));
  // Grows row batch by row batch: no zero-filled field ahead of the results.
  BoundedField out;
  out.Bound = bound;
  HeightField& heights = out.Heights;
  heights.reserve(raw.size());
  fft_->Correlation.Correlate(
      raw.data(),
      [&](const double* sums, int first, int rows) {
        for (int y = first; y < first + rows; ++y) {
          const double* rowSums = sums + std::size_t(y - first) * std::size_t(width_);
          const std::size_t start = heights.size();
          bool doubtful = false;
          for (std::size_t x = 0; x < covered.size(); ++x) {
            // A weighted mean of heights that are 0 or more is 0 or more.
            const double h = rowSums[x] / n;
            heights.push_back(h > 0.0 ? h : 0.0);
            doubtful = doubtful || h <= low;
          }
          if (!doubtful) continue;
          if (!reach) reach.emplace(raw.data(), width_, height_, SupportReach(kernel_, radius_));
          reach->Row(y, covered.data());
          for (std::size_t x = 0; x < covered.size(); ++x) {
            double& h = heights[start + x];
            if (covered[x] == 0)
              h = 0.0;
            else if (h == 0.0)
              // A covered mean is above 0; one that the rounding took to 0
              // is summed directly, so that 0 always means exactly 0.
              h = sums_->Mean(raw.data(), int(x), y);
          }
        }
      },
      progress);
  return out;
}

// The bound's derivation above holds for signed values with max |x| in
// place of max x: the transforms' error grows with the magnitudes they
// combine, and the direct sum's partial sums stay below the sum of the
// products' magnitudes, at most n max |x|.
BoundedField DiscFilterPlan::ApplySigned(const HeightField& raw, const std::function<void(double)>& progress) const {
  if (method_ == DiscFilterMethod::kDirect) return {FilterDirect(raw, *sums_, progress), 0.0, {}};
  const double n = double(fft_->WeightSum);
  double largest = 0.0;
  for (double v : raw) largest = std::fabs(v) > largest ? std::fabs(v) : largest;
  BoundedField out;
  out.Bound = fft_->Bound(largest);
  HeightField& means = out.Heights;
  means.reserve(raw.size());
  fft_->Correlation.Correlate(
      raw.data(),
      [&](const double* sums, int first, int rows) {
        const std::size_t count = std::size_t(rows) * std::size_t(width_);
        for (std::size_t i = 0; i < count; ++i) means.push_back(sums[i] / n);
        (void)first;
      },
      progress);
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
