#include "engine/nonzero_reach.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vundral {
namespace {

// floor(sqrt(v)) for v >= 0, exact.
std::int64_t IntegerSquareRoot(std::int64_t v) {
  std::int64_t r = std::int64_t(std::sqrt(double(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

}  // namespace

NonZeroReach::NonZeroReach(const double* field, int width, int height, std::int64_t reach)
    : width_(width) {
  // Vertical distances beyond the reach all mean "nothing within reach"; a
  // cyclic distance never exceeds the height.
  const std::int64_t farthest = std::min<std::int64_t>(IntegerSquareRoot(reach), height);
  cap_ = std::uint32_t(farthest + 1);
  halfWidth_.resize(cap_);
  for (std::int64_t g = 0; g < std::int64_t(cap_); ++g)
    halfWidth_[std::size_t(g)] = std::uint32_t(std::min<std::int64_t>(IntegerSquareRoot(reach - g * g), width));

  const std::size_t w = std::size_t(width);
  vertical_.resize(w * std::size_t(height));
  std::vector<std::uint32_t> run(w, cap_);
  auto step = [&](int y) {
    const double* row = field + std::size_t(y) * w;
    for (std::size_t x = 0; x < w; ++x) run[x] = row[x] != 0.0 ? 0 : std::min(run[x] + 1, cap_);
  };
  // Downward: the rows that wrap from the bottom first, then every row.
  for (int y = std::max<int>(0, height - int(cap_)); y < height; ++y) step(y);
  for (int y = 0; y < height; ++y) {
    step(y);
    std::copy(run.begin(), run.end(), vertical_.begin() + std::ptrdiff_t(std::size_t(y) * w));
  }
  // Upward, likewise, keeping the nearer of the two.
  std::fill(run.begin(), run.end(), cap_);
  for (int y = std::min<int>(height, int(cap_)) - 1; y >= 0; --y) step(y);
  for (int y = height - 1; y >= 0; --y) {
    step(y);
    std::uint32_t* v = vertical_.data() + std::size_t(y) * w;
    for (std::size_t x = 0; x < w; ++x) v[x] = std::min(v[x], run[x]);
  }
}

void NonZeroReach::Row(int y, std::uint8_t* covered) const {
  const std::int64_t w = width_;
  const std::uint32_t* v = vertical_.data() + std::size_t(y) * std::size_t(w);
  // starts[x] - ends[x]: intervals opening minus closing at column x.
  std::vector<std::int32_t> change(std::size_t(w) + 1, 0);
  auto mark = [&](std::int64_t from, std::int64_t to) {  // 0 <= from <= to < w
    ++change[std::size_t(from)];
    --change[std::size_t(to + 1)];
  };
  for (std::int64_t q = 0; q < w; ++q) {
    if (v[q] >= cap_) continue;
    const std::int64_t a = halfWidth_[v[q]];
    if (2 * a + 1 >= w) {
      std::fill(covered, covered + w, std::uint8_t(1));
      return;
    }
    const std::int64_t lo = q - a, hi = q + a;
    if (lo < 0) {
      mark(lo + w, w - 1);
      mark(0, hi);
    } else if (hi >= w) {
      mark(lo, w - 1);
      mark(0, hi - w);
    } else {
      mark(lo, hi);
    }
  }
  std::int32_t open = 0;
  for (std::int64_t x = 0; x < w; ++x) {
    open += change[std::size_t(x)];
    covered[x] = open > 0;
  }
}

}  // namespace vundral
