/*
 * Advances the MINSTD state, and builds draws on it: two steps make each fraction, which the real
 * and integer draws scale onto their ranges.
 */
#include "engine/random_source.h"

#include <cassert>

namespace vundral {

void RandomSource::SetState(std::int32_t state) {
  assert(ValidState(state));
  state_ = state;
}

std::int32_t RandomSource::Step() {
  // Schrage's method keeps 48271 * s mod (2^31 - 1) within 32 bits.
  constexpr std::int32_t a = 48271, q = 44488, r = 3399;
  std::int32_t s = a * (state_ % q) - r * (state_ / q);
  // Schrage's sum lies strictly between -kModulus and kModulus, so one addition brings it back
  // into 1..2147483646.
  if (s < 0) s += kModulus;
  state_ = s;
  return s;
}

double RandomSource::UnitDraw() {
  const std::int32_t s1 = Step();
  const std::int32_t s2 = Step();
  // 27 bits of the first step over 2^29, plus 26 bits of the second over 2^56, give a multiple of
  // 2^-53 below 1.
  return (double(s1 & 0x1FFFFFFC) + double(s2 & 0x1FFFFFF8) / 134217728.0) / 536870912.0;
}

double RandomSource::RealDraw(double a, double b) {
  const double u = UnitDraw();
  if (b > a) return a + u * (b - a);
  return b + u * (a - b);
}

std::int32_t RandomSource::IntegerDraw(std::int32_t a, std::int32_t b) {
  // 64-bit so that no pair of 32-bit bounds overflows the difference.
  const std::int64_t d = std::int64_t(b) - a;
  const double u = UnitDraw();
  // For a = 1 and b = 6, u * 6 truncates to 0..5, so the result is 1..6.
  if (d > 0) return std::int32_t(a + std::int64_t(u * double(d + 1)));
  return std::int32_t(b + std::int64_t(u * double(1 - d)));
}

}  // namespace vundral
