/*
 * Checks the disc filters and the texture's filter and slope passes against hand-worked values.
 * Gauss weights are compared ring by ring, impulse responses lay out each filter's normalized
 * kernel, and random fields must match the literal loops bit for bit through DiscFilterDirect and
 * within rounding through DiscFilter. The texture tests check that a filter starts again from
 * RawData, that MinHeight and MaxHeight equal a scan of the heights, that BlurNone shares the raw
 * array, and how the slope pass wraps and sets MaxDeviation.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/disc_filter.h"
#include "engine/water_texture.h"
#include "literal_reference.h"
#include "texture_fixture.h"

namespace vundral {
namespace {

using testing::At;
using testing::TextureWithHeights;

// The weight matches the literal (R*R - k) / R in integers, e.g. radius 3: k = 4 gives 5 / 3 = 1
// and k = 8 gives 1 / 3 = 0. Sum for radius 3: 3 + 4·2 + 4·2 + 4·1 + 8·1 = 31.
TEST(GaussWeights, RingsOfSmallRadii) {
  // radius -> (k -> weight) for every k on the disc, and the sum of weights.
  const struct {
    int radius;
    std::map<int, int> weightByK;
    int sum;
  } cases[] = {
      {1, {{0, 1}, {1, 0}}, 1},
      {2, {{0, 2}, {1, 1}, {2, 1}, {4, 0}}, 10},
      {3, {{0, 3}, {1, 2}, {2, 2}, {4, 1}, {5, 1}, {8, 0}, {9, 0}}, 31},
  };
  for (const auto& c : cases) {
    int sum = 0;
    for (int dy = -c.radius; dy <= c.radius; ++dy)
      for (int dx = -c.radius; dx <= c.radius; ++dx) {
        const int k = dx * dx + dy * dy;
        const auto w = DiscWeight(DiscKernel::kGauss, c.radius, dx, dy);
        sum += int(w);
        // at() throws on a missing key, so each map must list every k that occurs inside the disc;
        // offsets outside it must weigh 0.
        const int expected = k <= c.radius * c.radius ? c.weightByK.at(k) : 0;
        EXPECT_EQ(w, expected) << "radius " << c.radius << " k " << k;
      }
    EXPECT_EQ(sum, c.sum) << "radius " << c.radius;
  }
}

// Here the quotient is a whole number, (25 - 20) / 5 = 1 and (100 - 80) / 10 = 2, so a
// floating-point division truncated to int could land one below.
TEST(GaussWeights, ExactWhereFloatingPointTruncatesTooLow) {
  EXPECT_EQ(DiscWeight(DiscKernel::kGauss, 5, 4, 2), 1);
  EXPECT_EQ(DiscWeight(DiscKernel::kGauss, 10, 8, 4), 2);
}

// A single 1 at texel (0, 0): each output texel is then the normalized weight of the offset that
// reaches (0, 0), so the result is the kernel laid out around the origin with wrap-around.
HeightField Impulse(int w, int h) {
  HeightField f(std::size_t(w) * h, 0.0);
  f[0] = 1.0;
  return f;
}

struct FilterCase {
  const char* name;
  int size;
  DiscKernel kernel;
  int radius;
  std::map<std::pair<int, int>, double> nonZero;  // every other texel is 0
};

// In the 3x3 radius-2 average, texel (1, 0) reaches (0, 0) by dx = -1 and by dx = 2, both inside
// the disc, so it gets 2/13. Texel (1, 1) reaches it only by (-1, -1), since (2, -1) has k = 5, so
// it gets 1/13.
TEST(DiscFilter, ImpulseResponses) {
  const double a13 = 1.0 / 13, b13 = 2.0 / 13;
  const FilterCase cases[] = {
      {"5x5 average r1", 5, DiscKernel::kAverage, 1,
       {{{0, 0}, 0.2}, {{1, 0}, 0.2}, {{4, 0}, 0.2}, {{0, 1}, 0.2}, {{0, 4}, 0.2}}},
      {"5x5 gauss r2", 5, DiscKernel::kGauss, 2,
       {{{0, 0}, 0.2}, {{1, 0}, 0.1}, {{4, 0}, 0.1}, {{0, 1}, 0.1}, {{0, 4}, 0.1},
        {{1, 1}, 0.1}, {{4, 1}, 0.1}, {{1, 4}, 0.1}, {{4, 4}, 0.1}}},
      {"5x5 average r2", 5, DiscKernel::kAverage, 2,
       {{{0, 0}, a13}, {{1, 0}, a13}, {{2, 0}, a13}, {{3, 0}, a13}, {{4, 0}, a13},
        {{0, 1}, a13}, {{0, 2}, a13}, {{0, 3}, a13}, {{0, 4}, a13},
        {{1, 1}, a13}, {{4, 1}, a13}, {{1, 4}, a13}, {{4, 4}, a13}}},
      {"3x3 average r2, disc wider than the field", 3, DiscKernel::kAverage, 2,
       {{{0, 0}, a13}, {{1, 0}, b13}, {{2, 0}, b13}, {{0, 1}, b13}, {{0, 2}, b13},
        {{1, 1}, a13}, {{2, 1}, a13}, {{1, 2}, a13}, {{2, 2}, a13}}},
      {"3x3 gauss r2", 3, DiscKernel::kGauss, 2,
       {{{0, 0}, 0.2}, {{1, 0}, 0.1}, {{2, 0}, 0.1}, {{0, 1}, 0.1}, {{0, 2}, 0.1},
        {{1, 1}, 0.1}, {{2, 1}, 0.1}, {{1, 2}, 0.1}, {{2, 2}, 0.1}}},
      {"gauss r1 reproduces the field", 5, DiscKernel::kGauss, 1, {{{0, 0}, 1.0}}},
      {"radius below 1 reproduces the field", 5, DiscKernel::kAverage, 0, {{{0, 0}, 1.0}}},
  };
  for (const FilterCase& c : cases) {
    const HeightField out = DiscFilter(Impulse(c.size, c.size), c.size, c.size, c.radius, c.kernel);
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) {
        const auto it = c.nonZero.find({x, y});
        const double expected = it == c.nonZero.end() ? 0.0 : it->second;
        // The impulse results are single divisions of small integers, so almost no rounding is
        // allowed.
        EXPECT_NEAR(At(out, c.size, x, y), expected, 1e-15) << c.name << " at " << x << "," << y;
      }
  }
}

// The direct method is the plain loops to the last bit; whichever method
// DiscFilter picks stays within rounding of them.
TEST(DiscFilter, EqualsLiteralLoopsOnRandomFields) {
  const struct { int w, h, r; } sizes[] = {
      {13, 7, 3}, {8, 8, 9}, {1, 5, 2}, {6, 1, 4}, {17, 11, 5}, {40, 24, 1}, {37, 29, 12}};
  unsigned seed = 1;
  for (const auto& s : sizes) {
    HeightField raw(std::size_t(s.w) * s.h);
    // The upper 16 bits of the generator divided by 65536 give values in [0, 1), so an absolute
    // 1e-12 below is relative to heights under 1.
    for (double& v : raw) v = double((seed = seed * 1103515245u + 12345u) >> 16) / 65536.0;
    const HeightField litGauss = literal::BlurGauss(raw, s.w, s.h, s.r);
    const HeightField litAv = literal::BlurAV(raw, s.w, s.h, s.r);
    // The direct method must equal the literal loops exactly, so any reordering of its sums shows
    // here.
    EXPECT_EQ(DiscFilterDirect(raw, s.w, s.h, s.r, DiscKernel::kGauss), litGauss)
        << s.w << "x" << s.h << " r" << s.r;
    EXPECT_EQ(DiscFilterDirect(raw, s.w, s.h, s.r, DiscKernel::kAverage), litAv)
        << s.w << "x" << s.h << " r" << s.r;
    // DiscFilter may pick either method for these sizes, so only closeness is required, plus no
    // negative output from the FFT rounding.
    const HeightField gauss = DiscFilter(raw, s.w, s.h, s.r, DiscKernel::kGauss);
    const HeightField av = DiscFilter(raw, s.w, s.h, s.r, DiscKernel::kAverage);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      EXPECT_NEAR(gauss[i], litGauss[i], 1e-12) << s.w << "x" << s.h << " r" << s.r;
      EXPECT_NEAR(av[i], litAv[i], 1e-12) << s.w << "x" << s.h << " r" << s.r;
      EXPECT_GE(gauss[i], 0.0);
    }
  }
}

TEST(TextureFilters, DoNotCompoundAndSetTheRange) {
  auto t = testing::DefaultTexture();
  // Gauss 4 followed by average 2 must equal average 2 alone, which holds only if each filter
  // reads RawData rather than the previous Heightmap.
  ASSERT_TRUE(t->BlurGauss(4, ExecutionContext{}));
  ASSERT_TRUE(t->BlurAV(2, ExecutionContext{}));
  auto u = testing::DefaultTexture();
  ASSERT_TRUE(u->BlurAV(2, ExecutionContext{}));
  for (int f = 0; f < 8; ++f) EXPECT_EQ(*t->Frame[std::size_t(f)].Heightmap, *u->Frame[std::size_t(f)].Heightmap);
  EXPECT_EQ(t->MinHeight, u->MinHeight);
  EXPECT_EQ(t->MaxHeight, u->MaxHeight);
  // hi can start at 0 because the default texture's heights are non-negative.
  double lo = 1e300, hi = 0;
  for (const TFrame& f : t->Frame)
    for (double h : *f.Heightmap) lo = std::min(lo, h), hi = std::max(hi, h);
  EXPECT_EQ(t->MinHeight, lo);
  EXPECT_EQ(t->MaxHeight, hi);
}

TEST(TextureFilters, BlurNoneSharesTheRawArray) {
  auto t = testing::DefaultTexture();
  ASSERT_TRUE(t->BlurNone());
  // After BlurNone the Heightmap is the same object as RawData, not a copy.
  for (const TFrame& f : t->Frame) EXPECT_EQ(f.Heightmap.get(), f.RawData.get());
  double lo = 1e300, hi = 0;
  for (const TFrame& f : t->Frame)
    for (double h : *f.RawData) lo = std::min(lo, h), hi = std::max(hi, h);
  EXPECT_EQ(t->MinHeight, lo);
  EXPECT_EQ(t->MaxHeight, hi);
  // A later filter makes a new array and leaves the raw heights alone.
  const HeightField raw = *t->Frame[0].RawData;
  // Filtering after BlurNone must not write through the shared pointer into the raw heights.
  ASSERT_TRUE(t->BlurGauss(3, ExecutionContext{}));
  EXPECT_NE(t->Frame[0].Heightmap.get(), t->Frame[0].RawData.get());
  EXPECT_EQ(*t->Frame[0].RawData, raw);
}

TEST(TextureFilters, FlatFieldHasAZeroRange) {
  // A field of zeros must give a zero range and zero MaxDeviation, not an undefined one.
  auto t = TextureWithHeights(4, 3, {HeightField(12, 0.0), HeightField(12, 0.0)});
  ASSERT_TRUE(t->BlurAV(2, ExecutionContext{}));
  EXPECT_EQ(t->MinHeight, 0.0);
  EXPECT_EQ(t->MaxHeight, 0.0);
  ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  EXPECT_EQ(t->MaxDeviation, 0.0);
}

TEST(SlopeMap, ForwardDifferencesWrapAtTheSeam) {
  HeightField ramp;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) ramp.push_back(double(x));
  auto t = TextureWithHeights(4, 2, {ramp});
  ASSERT_TRUE(t->BlurNone());
  ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  // dX is h(x) - h(x + 1) with wrap-around: 0 - 1 = -1 for the first three texels and 3 - 0 = 3 at
  // the seam. Rows are equal, so dY is 0, and MaxDeviation is the largest magnitude, 3.
  const double expectedX[] = {-1, -1, -1, 3};
  for (int y = 0; y < 2; ++y) {
    double dX[4], dY[4];
    t->Frame[0].SlopesOfRow(y, dX, dY);
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(dX[x], expectedX[x]);
      EXPECT_EQ(dY[x], 0.0);
    }
  }
  EXPECT_EQ(t->MaxDeviation, 3.0);
}

TEST(SlopeMap, OneTexelWideOrHighHasNoSlopeAlongThatAxis) {
  const struct { int w, h; } shapes[] = {{1, 6}, {6, 1}};
  for (const auto& s : shapes) {
    // With a width or height of 1 the neighbour along that axis wraps onto the texel itself, so
    // that difference is 0. The values i*i % 7 vary along the other axis, which keeps MaxDeviation
    // above 0.
    HeightField f(std::size_t(s.w * s.h));
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = double(i * i % 7);
    auto t = TextureWithHeights(s.w, s.h, {f});
    ASSERT_TRUE(t->BlurNone());
    ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
    std::vector<double> dX(std::size_t(s.w)), dY(std::size_t(s.w));
    for (int y = 0; y < s.h; ++y) {
      t->Frame[0].SlopesOfRow(y, dX.data(), dY.data());
      for (int x = 0; x < s.w; ++x) EXPECT_EQ((s.w == 1 ? dX : dY)[std::size_t(x)], 0.0);
    }
    EXPECT_GT(t->MaxDeviation, 0.0);
  }
}

TEST(SlopeMap, FrameAloneOnlyRaisesTheTextureWideStartsAgain) {
  HeightField steep = {0, 10, 0, 10}, gentle = {0, 1, 0, 1};
  auto t = TextureWithHeights(2, 2, {steep, gentle});
  ASSERT_TRUE(t->BlurNone());
  ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  EXPECT_EQ(t->MaxDeviation, 10.0);
  // Rerunning one frame's pass on its own must not lower the texture-wide maximum from 10 to that
  // frame's 1.
  t->Frame[1].RenderDeviationmap();
  EXPECT_EQ(t->MaxDeviation, 10.0);
  *t->Frame[0].RawData = gentle;
  // After frame 0 is made gentle, the texture-wide pass recomputes the maximum from scratch, so it
  // drops to 1.
  ASSERT_TRUE(t->BlurNone());
  ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  EXPECT_EQ(t->MaxDeviation, 1.0);
}

}  // namespace
}  // namespace vundral
