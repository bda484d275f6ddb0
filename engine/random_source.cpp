#include "engine/random_source.h"

#include <cassert>

namespace vundral::random_source {
namespace {
std::int32_t g_state = kInitialState;
}

std::int32_t State() { return g_state; }

void SetState(std::int32_t state) {
  assert(state >= 1 && state < kModulus);
  g_state = state;
}

std::int32_t Step() {
  // Schrage's method keeps 48271 * s mod (2^31 - 1) within 32 bits.
  constexpr std::int32_t a = 48271, q = 44488, r = 3399;
  std::int32_t s = a * (g_state % q) - r * (g_state / q);
  if (s < 0) s += kModulus;
  g_state = s;
  return s;
}

double UnitDraw() {
  const std::int32_t s1 = Step();
  const std::int32_t s2 = Step();
  return (double(s1 & 0x1FFFFFFC) + double(s2 & 0x1FFFFFF8) / 134217728.0) / 536870912.0;
}

double RealDraw(double a, double b) {
  const double u = UnitDraw();
  if (b > a) return a + u * (b - a);
  return b + u * (a - b);
}

std::int32_t IntegerDraw(std::int32_t a, std::int32_t b) {
  // 64-bit so that no pair of 32-bit bounds overflows the difference.
  const std::int64_t d = std::int64_t(b) - a;
  const double u = UnitDraw();
  if (d > 0) return std::int32_t(a + std::int64_t(u * double(d + 1)));
  return std::int32_t(b + std::int64_t(u * double(1 - d)));
}

}  // namespace vundral::random_source
