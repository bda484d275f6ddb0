#include "engine/plateaus.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vundral {
namespace {

constexpr double kRelativeTolerance = 1.0 / 1099511627776.0;  // 2^-40

bool Equalish(double a, double b) {
  if (!(a > 0.0 && b > 0.0)) return false;
  return std::abs(a - b) <= kRelativeTolerance * std::max(a, b);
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

}  // namespace

void JoinPlateaus(std::vector<double>& field, int width, int height) {
  const std::size_t w = std::size_t(width), h = std::size_t(height), n = w * h;
  // Indices must fit the 32-bit parents; fields beyond 4 G texels are far
  // beyond any memory this program would be given.
  if (n == 0 || n > 0xFFFFFFFFu) return;
  Groups groups(n);
  bool joined = false;
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t row = y * w, below = ((y + 1) % h) * w;
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t i = row + x;
      const std::size_t right = row + (x + 1) % w;
      if (right != i && Equalish(field[i], field[right])) {
        groups.Join(std::uint32_t(i), std::uint32_t(right));
        joined = true;
      }
      const std::size_t down = below + x;
      if (down != i && Equalish(field[i], field[down])) {
        groups.Join(std::uint32_t(i), std::uint32_t(down));
        joined = true;
      }
    }
  }
  if (!joined) return;
  // In index order every root comes before the rest of its group.
  for (std::size_t i = 0; i < n; ++i) field[i] = field[groups.Root(std::uint32_t(i))];
}

}  // namespace vundral
