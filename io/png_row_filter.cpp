/*
 * Filters one PNG row by predicting each byte from the pixel bpp bytes to the left, the byte
 * above, or both, and storing the wrapped difference. AllowedFilters narrows the filter bit set
 * for a picture's size. FilterRow either runs the one allowed filter straight into out, or tries
 * each allowed filter in scratch and keeps the cheapest. Either way, the result goes after the
 * type byte.
 */
#include "io/png_row_filter.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace vundral::png {
namespace {

// libpng's measure of a filtered byte: its distance from zero as a signed byte.
inline std::size_t Cost(std::uint8_t v) { return v < 128 ? v : 256u - v; }

// Picks whichever of left a, above b or upper-left c is nearest to a + b - c, preferring a and
// then b on ties; for example, a=10, b=20, c=15 gives pa=5, pb=5, pc=0, so c wins.
inline std::uint8_t Paeth(int a, int b, int c) {
  const int p = b - c;
  const int q = a - c;
  const int pa = std::abs(p);
  const int pb = std::abs(q);
  const int pc = std::abs(p + q);
  return std::uint8_t((pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c);
}

// Each filter writes its bytes to out and returns their cost.
std::size_t None(const std::uint8_t* row, std::size_t n, std::uint8_t* out) {
  std::size_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += Cost(out[i] = row[i]);
  return sum;
}

std::size_t Sub(const std::uint8_t* row, std::size_t n, std::size_t bpp, std::uint8_t* out) {
  std::size_t sum = 0;
  // The first pixel has no left neighbour, so it counts as zero and these bytes pass unchanged; i
  // < n covers rows shorter than one pixel.
  for (std::size_t i = 0; i < bpp && i < n; ++i) sum += Cost(out[i] = row[i]);
  // The difference wraps mod 256: 5 - 10 stores 251, whose cost is 5.
  for (std::size_t i = bpp; i < n; ++i) sum += Cost(out[i] = std::uint8_t(row[i] - row[i - bpp]));
  return sum;
}

std::size_t Up(const std::uint8_t* row, const std::uint8_t* up, std::size_t n, std::uint8_t* out) {
  std::size_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += Cost(out[i] = std::uint8_t(row[i] - up[i]));
  return sum;
}

std::size_t Average(const std::uint8_t* row, const std::uint8_t* up, std::size_t n, std::size_t bpp,
                    std::uint8_t* out) {
  std::size_t sum = 0;
  // With no left pixel the left byte counts as zero, so the prediction is half the byte above.
  for (std::size_t i = 0; i < bpp && i < n; ++i) sum += Cost(out[i] = std::uint8_t(row[i] - (up[i] >> 1)));
  for (std::size_t i = bpp; i < n; ++i)
    sum += Cost(out[i] = std::uint8_t(row[i] - ((unsigned(up[i]) + row[i - bpp]) >> 1)));
  return sum;
}

std::size_t PaethFilter(const std::uint8_t* row, const std::uint8_t* up, std::size_t n,
                        std::size_t bpp, std::uint8_t* out) {
  std::size_t sum = 0;
  // With left and upper-left both zero, Paeth always picks the byte above, so these bytes match
  // Up.
  for (std::size_t i = 0; i < bpp && i < n; ++i) sum += Cost(out[i] = std::uint8_t(row[i] - up[i]));
  for (std::size_t i = bpp; i < n; ++i)
    sum += Cost(out[i] = std::uint8_t(row[i] - Paeth(row[i - bpp], up[i], up[i - bpp])));
  return sum;
}

}  // namespace

unsigned AllowedFilters(int width, int height) {
  unsigned filters = kAllFilters;
  // With a single row, Up, Average and Paeth (bits 2 to 4) are dropped; with a single column, Sub,
  // Average and Paeth.
  if (height == 1) filters &= ~((1u << 2) | (1u << 3) | (1u << 4));
  if (width == 1) filters &= ~((1u << 1) | (1u << 3) | (1u << 4));
  return filters == 0 ? 1u : filters;
}

void FilterRow(const std::uint8_t* row, const std::uint8_t* previous, std::size_t bytes,
               std::size_t bpp, unsigned allowed, std::uint8_t* scratch, std::uint8_t* out) {
  std::uint8_t* best = out + 1;
  // Clearing the lowest set bit leaves zero only when a single bit was set.
  if ((allowed & (allowed - 1)) == 0) {
    // One filter only: nothing to compare.
    const int type = __builtin_ctz(allowed);
    out[0] = std::uint8_t(type);
    switch (type) {
      case 0: None(row, bytes, best); break;
      case 1: Sub(row, bytes, bpp, best); break;
      case 2: Up(row, previous, bytes, best); break;
      case 3: Average(row, previous, bytes, bpp, best); break;
      default: PaethFilter(row, previous, bytes, bpp, best); break;
    }
    return;
  }
  // Each candidate is made in the spare buffer; a better one swaps places
  // with the best so far, which ends up copied to out once.
  std::uint8_t* spare = scratch;
  std::uint8_t* kept = scratch + bytes;
  std::size_t least = ~std::size_t(0);
  int chosen = -1;
  for (int type = 0; type < 5; ++type) {
    if (!(allowed & (1u << type))) continue;
    std::size_t cost = 0;
    switch (type) {
      case 0: cost = None(row, bytes, spare); break;
      case 1: cost = Sub(row, bytes, bpp, spare); break;
      case 2: cost = Up(row, previous, bytes, spare); break;
      case 3: cost = Average(row, previous, bytes, bpp, spare); break;
      default: cost = PaethFilter(row, previous, bytes, bpp, spare); break;
    }
    // Taking the first candidate unconditionally and replacing it only on a strictly lower cost
    // keeps the earlier filter on a tie.
    if (chosen < 0 || cost < least) {
      least = cost;
      chosen = type;
      // The new best moves into kept, and the old best's half of scratch becomes free for the next
      // candidate.
      std::swap(spare, kept);
    }
  }
  out[0] = std::uint8_t(chosen);
  std::memcpy(best, kept, bytes);
}

}  // namespace vundral::png
