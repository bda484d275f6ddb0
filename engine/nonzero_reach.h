// Which texels of a field have a non-zero texel within a given distance, with
// wrap-around: exactly the texels where a disc filter whose positive weights
// lie at the offsets dx^2 + dy^2 <= reach can give a non-zero mean of heights
// that are 0 or more. Everywhere else that mean is exactly 0.
//
// Integer arithmetic throughout, so the answer is exact; the work is a few
// passes over the field, whatever the reach:
//   1. every texel's vertical distance to the nearest non-zero texel of its
//      column, wrapping, capped just beyond the reach (two sweeps);
//   2. per row, every texel q with vertical distance g covers the columns
//      q - a .. q + a, a = floor(sqrt(reach - g^2)); a difference array
//      adds up the intervals.
#pragma once

#include <cstdint>
#include <vector>

namespace vundral {

class NonZeroReach {
 public:
  // field: width x height values, row by row. reach >= 0. Throws
  // std::bad_alloc when memory does not suffice (4 bytes per texel).
  NonZeroReach(const double* field, int width, int height, std::int64_t reach);

  // covered[x] becomes 1 where texel (x, y) has a non-zero texel at some
  // offset (dx, dy) with dx^2 + dy^2 <= reach, 0 elsewhere; `width` entries.
  // Safe to call from several threads at once with their own rows.
  void Row(int y, std::uint8_t* covered) const;

 private:
  int width_;
  std::uint32_t cap_;                 // a vertical distance that reaches nothing
  std::vector<std::uint32_t> halfWidth_;  // a(g) for g = 0 .. cap_ - 1
  std::vector<std::uint32_t> vertical_;   // capped vertical distances, row by row
};

}  // namespace vundral
