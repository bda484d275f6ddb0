// The random source: MINSTD with multiplier 48271 and modulus 2^31 - 1. The
// desktop program keeps one, in state 4660 at start and never reseeded, so
// the first texture after start is the same in every run; a held seed, a
// settings file or the command line start one from another state. A source
// is a plain value: each job draws from its own.
#pragma once

#include <cstdint>

namespace vundral {

class RandomSource {
 public:
  static constexpr std::int32_t kInitialState = 4660;
  static constexpr std::int32_t kModulus = 2147483647;

  // state must lie in 1..2147483646.
  explicit RandomSource(std::int32_t state = kInitialState) { SetState(state); }

  std::int32_t State() const { return state_; }
  void SetState(std::int32_t state);
  static bool ValidState(std::int64_t state) { return state >= 1 && state < kModulus; }

  // One generator step: the new state.
  std::int32_t Step();
  // A multiple of 2^-53 in [0, 1); two steps.
  double UnitDraw();
  // From the half-open range between a and b (either order); two steps.
  double RealDraw(double a, double b);
  // From the closed range between a and b (either order); two steps.
  std::int32_t IntegerDraw(std::int32_t a, std::int32_t b);

  bool operator==(const RandomSource&) const = default;

 private:
  std::int32_t state_ = kInitialState;
};

}  // namespace vundral
