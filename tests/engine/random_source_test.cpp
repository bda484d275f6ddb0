#include "engine/random_source.h"

#include <gtest/gtest.h>

namespace vundral {
namespace {

class RandomSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { random_source::Reset(); }
};

TEST_F(RandomSourceTest, FirstStepsFromTheInitialState) {
  const std::int32_t expected[] = {224942860, 539475828, 650989866, 1951098782, 1446483090};
  for (std::int32_t e : expected) EXPECT_EQ(random_source::Step(), e);
}

TEST_F(RandomSourceTest, FirstUnitDraw) {
  EXPECT_EQ(random_source::UnitDraw(), 0.4189887270692887);
  EXPECT_EQ(random_source::State(), 539475828);
}

// Schrage's method must agree with the plain 64-bit product everywhere,
// including the states next to the modulus.
TEST_F(RandomSourceTest, StepEqualsExactProduct) {
  const std::int32_t states[] = {1, 2, 44487, 44488, 44489, 1073741823, 2147483645, 2147483646};
  for (std::int32_t s : states) {
    random_source::SetState(s);
    const auto expected = std::int32_t((std::int64_t(s) * 48271) % 2147483647);
    EXPECT_EQ(random_source::Step(), expected) << "state " << s;
  }
}

struct DrawCase {
  std::int32_t a, b, lo, hi;
};

TEST_F(RandomSourceTest, IntegerDrawStaysInTheClosedRangeAndUsesTwoSteps) {
  const DrawCase cases[] = {{5, 2, 2, 5}, {2, 5, 2, 5}, {7, 7, 7, 7}, {0, 0, 0, 0},
                            {-360, 360, -360, 360}, {360, -360, -360, 360}, {0, 1, 0, 1}};
  for (const auto& c : cases) {
    bool seenLo = false, seenHi = false;
    for (int i = 0; i < 2000; ++i) {
      random_source::Reset();
      for (int k = 0; k < i; ++k) random_source::Step();
      const std::int32_t before = random_source::State();
      const std::int32_t v = random_source::IntegerDraw(c.a, c.b);
      random_source::SetState(before);
      random_source::Step();
      random_source::Step();
      const std::int32_t twoStepsLater = random_source::State();
      random_source::SetState(before);
      random_source::IntegerDraw(c.a, c.b);
      ASSERT_EQ(random_source::State(), twoStepsLater);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      seenLo |= v == c.lo;
      seenHi |= v == c.hi;
    }
    EXPECT_TRUE(seenLo && seenHi) << c.a << ".." << c.b;
  }
}

TEST_F(RandomSourceTest, RealDrawBounds) {
  EXPECT_EQ(random_source::RealDraw(1.0, 1.0), 1.0);
  for (int i = 0; i < 1000; ++i) {
    const double v = random_source::RealDraw(2.0, 1.0);
    ASSERT_GE(v, 1.0);
    ASSERT_LT(v, 2.0);
  }
}

}  // namespace
}  // namespace vundral
