// The process-wide random source: MINSTD with multiplier 48271 and modulus
// 2^31 - 1, state 4660 at program start. The desktop program never reseeds it,
// so the first texture after start is the same in every run; the command-line
// tool may choose another starting state, and tests reset it.
#pragma once

#include <cstdint>

namespace vundral::random_source {

constexpr std::int32_t kInitialState = 4660;
constexpr std::int32_t kModulus = 2147483647;

std::int32_t State();
// state must lie in 1..2147483646.
void SetState(std::int32_t state);
inline void Reset() { SetState(kInitialState); }

// Sets the state for a scope (a command-line run, a benchmark, a test) and
// puts the previous one back at its end.
class ScopedState {
 public:
  explicit ScopedState(std::int32_t state = kInitialState) : previous_(State()) { SetState(state); }
  ~ScopedState() { SetState(previous_); }
  ScopedState(const ScopedState&) = delete;
  ScopedState& operator=(const ScopedState&) = delete;

 private:
  std::int32_t previous_;
};

// One generator step: the new state.
std::int32_t Step();
// A multiple of 2^-53 in [0, 1); two steps.
double UnitDraw();
// From the half-open range between a and b (either order); two steps.
double RealDraw(double a, double b);
// From the closed range between a and b (either order); two steps.
std::int32_t IntegerDraw(std::int32_t a, std::int32_t b);

}  // namespace vundral::random_source
