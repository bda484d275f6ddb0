/*
 * Tests for RandomSource: the exact first values of Step from the initial state, agreement of Step
 * with the product by 48271 modulo 2147483647, and the ranges and step counts of the integer, unit
 * and real draws.
 */
#include "engine/random_source.h"

#include <gtest/gtest.h>

namespace vundral {
namespace {

// Each test gets a newly built source, so each one starts from the initial state.
class RandomSourceTest : public ::testing::Test {
 protected:
  RandomSource random;
};

TEST_F(RandomSourceTest, FirstStepsFromTheInitialState) {
  const std::int32_t expected[] = {224942860, 539475828, 650989866, 1951098782, 1446483090};
  for (std::int32_t e : expected) EXPECT_EQ(random.Step(), e);
}

TEST_F(RandomSourceTest, FirstUnitDraw) {
  EXPECT_EQ(random.UnitDraw(), 0.4189887270692887);
  // This state is the second value in the list above, so one UnitDraw uses two steps.
  EXPECT_EQ(random.State(), 539475828);
}

// Schrage's method must agree with the plain 64-bit product everywhere,
// including the states next to the modulus.
TEST_F(RandomSourceTest, StepEqualsExactProduct) {
  const std::int32_t states[] = {1, 2, 44487, 44488, 44489, 1073741823, 2147483645, 2147483646};
  for (std::int32_t s : states) {
    random.SetState(s);
    const auto expected = std::int32_t((std::int64_t(s) * 48271) % 2147483647);
    EXPECT_EQ(random.Step(), expected) << "state " << s;
  }
}

struct DrawCase {
  std::int32_t a, b, lo, hi;
};

TEST_F(RandomSourceTest, IntegerDrawStaysInTheClosedRangeAndUsesTwoSteps) {
  // Bounds come in either order, and lo and hi give the sorted pair: {5, 2} expects values from 2
  // to 5.
  const DrawCase cases[] = {{5, 2, 2, 5}, {2, 5, 2, 5}, {7, 7, 7, 7}, {0, 0, 0, 0},
                            {-360, 360, -360, 360}, {360, -360, -360, 360}, {0, 1, 0, 1}};
  for (const auto& c : cases) {
    bool seenLo = false, seenHi = false;
    for (int i = 0; i < 2000; ++i) {
      // Rebuilding and stepping i times gives 2000 different starting states.
      random = RandomSource();
      for (int k = 0; k < i; ++k) random.Step();
      const std::int32_t before = random.State();
      const std::int32_t v = random.IntegerDraw(c.a, c.b);
      // The draw is repeated from the same start and compared with two plain steps, so any draw
      // that uses more or fewer steps fails.
      random.SetState(before);
      random.Step();
      random.Step();
      const std::int32_t twoStepsLater = random.State();
      random.SetState(before);
      random.IntegerDraw(c.a, c.b);
      ASSERT_EQ(random.State(), twoStepsLater);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      seenLo |= v == c.lo;
      seenHi |= v == c.hi;
    }
    EXPECT_TRUE(seenLo && seenHi) << c.a << ".." << c.b;
  }
}

TEST_F(RandomSourceTest, RealDrawBounds) {
  // With the bounds reversed, (2.0, 1.0) still stays in [1, 2): the upper end is never returned.
  EXPECT_EQ(random.RealDraw(1.0, 1.0), 1.0);
  for (int i = 0; i < 1000; ++i) {
    const double v = random.RealDraw(2.0, 1.0);
    ASSERT_GE(v, 1.0);
    ASSERT_LT(v, 2.0);
  }
}

}  // namespace
}  // namespace vundral
