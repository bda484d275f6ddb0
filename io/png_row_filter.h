// PNG's per-row filter choice, made the way libpng makes it by default for
// pictures of 8 or 16 bits per sample: every allowed filter is tried and the
// one whose filtered bytes have the smallest sum of |signed byte| wins, the
// earlier filter on a tie. Choosing the same filters keeps the compressed
// data of a picture the same whichever encoder wrote it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vundral::png {

// Bit set of filter types: bit t allows filter type t (0 None, 1 Sub, 2 Up,
// 3 Average, 4 Paeth).
constexpr unsigned kAllFilters = 0x1F;

// libpng's set for a picture of this size: a single row leaves no row above
// to predict from, a single column no pixel to the left.
unsigned AllowedFilters(int width, int height);

// Writes the chosen filter type and the filtered row (bytes + 1 values) to
// out. previous is the unfiltered row above (zeros for the first row); bpp
// is the bytes per pixel, at least 1; scratch holds 2 x bytes values.
void FilterRow(const std::uint8_t* row, const std::uint8_t* previous, std::size_t bytes,
               std::size_t bpp, unsigned allowed, std::uint8_t* scratch, std::uint8_t* out);

}  // namespace vundral::png
