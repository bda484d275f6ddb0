#include "engine/disc_filter.h"

#include <cstddef>

namespace vundral {

std::int64_t DiscWeight(DiscKernel kernel, int radius, int dx, int dy) {
  const std::int64_t r2 = std::int64_t(radius) * radius;
  const std::int64_t k = std::int64_t(dx) * dx + std::int64_t(dy) * dy;
  if (k > r2) return 0;
  // Exact integer arithmetic: evaluating R * (1 - k / R^2) in floating point
  // and truncating makes some weights one too low.
  return kernel == DiscKernel::kGauss ? (r2 - k) / radius : 1;
}

namespace {

// One tap of the disc: its weight and its offset.
struct Tap {
  int Dx;
  int Dy;
  double Weight;
};

std::vector<Tap> DiscTaps(int radius, DiscKernel kernel, std::int64_t& weightSum) {
  std::vector<Tap> taps;
  weightSum = 0;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      if (std::int64_t(dx) * dx + std::int64_t(dy) * dy > std::int64_t(radius) * radius) continue;
      const std::int64_t w = DiscWeight(kernel, radius, dx, dy);
      weightSum += w;
      // A zero weight adds exactly 0.0 to the sum of finite heights.
      if (w != 0) taps.push_back({dx, dy, double(w)});
    }
  return taps;
}

// (n + (v rem n)) rem n: the mathematical v mod n for any v.
int Wrap(std::int64_t v, int n) { return int((n + v % n) % n); }

}  // namespace

HeightField DiscFilterDirect(const HeightField& raw, int width, int height, int radius,
                             DiscKernel kernel) {
  if (radius < 1) return raw;
  std::int64_t weightSum = 0;
  const std::vector<Tap> taps = DiscTaps(radius, kernel, weightSum);
  // With a radius of 1 or more the centre always weighs at least 1, so the
  // sum of weights is positive and the same for every texel.
  const double n = double(weightSum);

  HeightField out(raw.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double s = 0.0;
      for (const Tap& tap : taps) {
        const std::size_t sx = std::size_t(Wrap(std::int64_t(x) + tap.Dx, width));
        const std::size_t sy = std::size_t(Wrap(std::int64_t(y) + tap.Dy, height));
        s += tap.Weight * raw[sx + sy * std::size_t(width)];
      }
      out[std::size_t(x) + std::size_t(y) * std::size_t(width)] = s / n;
    }
  }
  return out;
}

HeightField DiscFilter(const HeightField& raw, int width, int height, int radius, DiscKernel kernel) {
  return DiscFilterDirect(raw, width, height, radius, kernel);
}

}  // namespace vundral
