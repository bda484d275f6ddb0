#include "engine/plateaus.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vundral {
namespace {

constexpr double kRelativeTolerance = 1.0 / 1099511627776.0;  // 2^-40

// Without branches, so that the search for a first pair runs vectorised.
inline bool Equalish(double a, double b) {
  const double bound = kRelativeTolerance * (a > b ? a : b);
  const double d = a - b;
  return (a > 0.0) & (b > 0.0) & (d <= bound) & (-d <= bound);
}

// Union-find over texel indices; the smaller index becomes the root, so every
// group's root is its first texel.
class Groups {
 public:
  explicit Groups(std::size_t count) : parent_(count) {
    for (std::size_t i = 0; i < count; ++i) parent_[i] = std::uint32_t(i);
  }
  std::uint32_t Root(std::uint32_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];  // path halving
      i = parent_[i];
    }
    return i;
  }
  void Join(std::uint32_t a, std::uint32_t b) {
    a = Root(a);
    b = Root(b);
    if (a < b) parent_[b] = a;
    else if (b < a) parent_[a] = b;
  }

 private:
  std::vector<std::uint32_t> parent_;
};

// Calls pair(i, j) for every pair of 4-neighbours, wrapping, each once
// (none for a texel with itself in a texture one texel wide or high).
template <class Pair>
void ForEachNeighbourPair(std::size_t w, std::size_t h, const Pair& pair) {
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t row = y * w, below = (y + 1 == h ? 0 : y + 1) * w;
    if (w > 1) {
      for (std::size_t x = 0; x + 1 < w; ++x) pair(row + x, row + x + 1);
      if (w > 2) pair(row + w - 1, row);
    }
    if (h > 1 && (h > 2 || y == 0))
      for (std::size_t x = 0; x < w; ++x) pair(row + x, below + x);
  }
}

// Whether any pair of neighbours is Equalish: the same pairs, in plain loops
// over the rows that the compiler vectorises.
bool AnyEqualishNeighbours(const double* f, std::size_t w, std::size_t h) {
  for (std::size_t y = 0; y < h; ++y) {
    const double* row = f + y * w;
    const double* below = f + (y + 1 == h ? 0 : y + 1) * w;
    bool found = false;
    if (w > 1) {
      for (std::size_t x = 0; x + 1 < w; ++x) found |= Equalish(row[x], row[x + 1]);
      if (w > 2) found |= Equalish(row[w - 1], row[0]);
    }
    if (h > 1 && (h > 2 || y == 0))
      for (std::size_t x = 0; x < w; ++x) found |= Equalish(row[x], below[x]);
    if (found) return true;
  }
  return false;
}

}  // namespace

void JoinPlateaus(double* field, int width, int height) {
  const std::size_t w = std::size_t(width), h = std::size_t(height), n = w * h;
  // Indices must fit the 32-bit parents; fields beyond 4 G texels are far
  // beyond any memory this program would be given.
  if (n == 0 || n > 0xFFFFFFFFu) return;
  const double* f = field;
  // Most fields have no such pair at all: look before building the groups.
  if (!AnyEqualishNeighbours(f, w, h)) return;
  Groups groups(n);
  ForEachNeighbourPair(w, h, [&](std::size_t i, std::size_t j) {
    if (Equalish(f[i], f[j])) groups.Join(std::uint32_t(i), std::uint32_t(j));
  });
  // In index order every root comes before the rest of its group.
  for (std::size_t i = 0; i < n; ++i) field[i] = field[groups.Root(std::uint32_t(i))];
}

}  // namespace vundral
