// The two height filters: a mean over the disc of offsets (dx, dy) with
// dx^2 + dy^2 <= R^2 around every texel, with wrap-around at the edges.
//   kGauss:   integer weights (R^2 - k) div R, k = dx^2 + dy^2, falling off
//             from R at the centre to 0 at the rim
//   kAverage: weight 1 everywhere on the disc
// A radius below 1 leaves every height as it is.
#pragma once

#include <cstdint>
#include <vector>

namespace vundral {

using HeightField = std::vector<double>;

enum class DiscKernel { kGauss, kAverage };

// The integer weight of offset (dx, dy); 0 outside the disc.
std::int64_t DiscWeight(DiscKernel kernel, int radius, int dx, int dy);

// The filtered field, by whichever method is fastest for this size and radius.
HeightField DiscFilter(const HeightField& raw, int width, int height, int radius, DiscKernel kernel);

// The filtered field summed texel by texel over the disc, rows of the disc in
// the outer loop: the reference every faster method is measured against.
HeightField DiscFilterDirect(const HeightField& raw, int width, int height, int radius,
                             DiscKernel kernel);

}  // namespace vundral
