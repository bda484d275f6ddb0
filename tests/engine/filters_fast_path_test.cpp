// The FFT method of the height filters against the direct one, and the
// texture filters' independence of the thread count.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/disc_filter.h"
#include "engine/fft_correlation.h"
#include "engine/parallel.h"
#include "engine/water_texture.h"
#include "texture_fixture.h"

namespace vundral {
namespace {

HeightField Bumpy(int w, int h, unsigned seed) {
  HeightField f(std::size_t(w) * std::size_t(h));
  // Non-negative, mostly small with some tall spikes and exact zeros, so
  // that rounding near 0 shows.
  for (double& v : f) {
    seed = seed * 1103515245u + 12345u;
    const unsigned r = (seed >> 16) & 0x7FFF;
    v = r % 5 == 0 ? 0.0 : r % 17 == 0 ? 50.0 * r / 32768.0 : r / 32768.0;
  }
  return f;
}

TEST(FftCorrelation, ReadsTheKernelOffsetsForwardAndHandsOverEveryRowOnce) {
  // A kernel of one weight at offset (1, 2) picks the texel one column right
  // and two rows down, wrapping at the edges. 600 rows of 300 go in several
  // batches.
  const int w = 300, h = 600;
  HeightField in(std::size_t(w) * h);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = double(i % 1000);
  const FftCircularCorrelation correlation(w, h, [&](int row, double* values) {
    std::fill(values, values + w, 0.0);
    if (row == 2) values[1] = 4.0;
  });
  HeightField out(in.size(), -1.0);
  int nextRow = 0;
  std::vector<double> fractions;
  correlation.Correlate(
      in.data(),
      [&](const double* values, int first, int count) {
        EXPECT_EQ(first, nextRow);
        std::copy(values, values + std::size_t(count) * w, out.begin() + std::ptrdiff_t(first) * w);
        nextRow = first + count;
      },
      [&](double f) { fractions.push_back(f); });
  EXPECT_EQ(nextRow, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_NEAR(testing::At(out, w, x, y), 4.0 * testing::At(in, w, (x + 1) % w, (y + 2) % h), 1e-9)
          << x << "," << y;
  ASSERT_GT(fractions.size(), 4u);
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

TEST(DiscTapCount, CountsTheOffsetsWithAPositiveWeight) {
  for (DiscKernel kernel : {DiscKernel::kGauss, DiscKernel::kAverage})
    for (int radius : {0, 1, 2, 3, 4, 7, 10, 33, 100}) {
      std::int64_t expected = 0;
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) expected += DiscWeight(kernel, radius, dx, dy) > 0;
      EXPECT_EQ(DiscTapCount(kernel, radius), expected) << "radius " << radius;
    }
}

TEST(DiscFilterFft, EqualsTheDirectMethodAndIsNeverNegative) {
  const struct {
    int w, h, r;
  } cases[] = {
      {64, 64, 10},   // powers of two
      {13, 7, 3},     // odd
      {101, 37, 12},  // primes
      {1, 23, 5},     // one column: every dx lands on it
      {29, 1, 6},     // one row
      {8, 8, 9},      // disc wider than the texture
      {3, 5, 40},     // much wider
      {1, 1, 2},      // a single texel
      {48, 30, 1},    // Gaussian radius 1 reproduces the field
  };
  unsigned seed = 7;
  for (const auto& c : cases)
    for (DiscKernel kernel : {DiscKernel::kGauss, DiscKernel::kAverage}) {
      const HeightField raw = Bumpy(c.w, c.h, ++seed);
      const HeightField direct = DiscFilterDirect(raw, c.w, c.h, c.r, kernel);
      const HeightField fft = DiscFilterFft(raw, c.w, c.h, c.r, kernel);
      const double largest = *std::max_element(direct.begin(), direct.end());
      ASSERT_EQ(fft.size(), direct.size());
      for (std::size_t i = 0; i < fft.size(); ++i) {
        ASSERT_NEAR(fft[i], direct[i], 1e-12 * largest)
            << c.w << "x" << c.h << " r" << c.r << " texel " << i;
        ASSERT_GE(fft[i], 0.0) << c.w << "x" << c.h << " r" << c.r << " texel " << i;
      }
    }
}

TEST(DiscFilterFft, ZeroFieldStaysExactlyZero) {
  const HeightField zero(std::size_t(31 * 17), 0.0);
  for (double h : DiscFilterFft(zero, 31, 17, 20, DiscKernel::kGauss)) EXPECT_EQ(h, 0.0);
}

TEST(DiscFilterPlan, OnePlanServesManyFieldsAndThreads) {
  const int w = 45, h = 32, r = 15;
  const DiscFilterPlan plan(w, h, r, DiscKernel::kAverage, DiscFilterMethod::kFft);
  std::vector<HeightField> raw, once(6), twice(6);
  for (unsigned i = 0; i < 6; ++i) raw.push_back(Bumpy(w, h, 100 + i));
  ExecutionContext twoThreads;
  twoThreads.Threads = 2;
  ParallelFor(6, [&](std::int64_t i) { once[std::size_t(i)] = plan.Apply(raw[std::size_t(i)]); }, twoThreads);
  for (std::size_t i = 0; i < 6; ++i) {
    twice[i] = plan.Apply(raw[i]);
    EXPECT_EQ(once[i], twice[i]) << "field " << i;
    EXPECT_EQ(once[i], DiscFilterFft(raw[i], w, h, r, DiscKernel::kAverage)) << "field " << i;
  }
}

// Texture filters on the FFT path give the same bits for any thread count and
// on every run.
TEST(TextureFilters, FftPathIsTheSameForAnyThreadCount) {
  const int radius = 20;
  auto first = testing::DefaultTexture();
  ASSERT_EQ(ChooseDiscFilterMethod(first->Width, first->Height, radius, DiscKernel::kGauss),
            DiscFilterMethod::kFft);
  ASSERT_EQ(ChooseDiscFilterMethod(first->Width, first->Height, radius, DiscKernel::kAverage),
            DiscFilterMethod::kFft);

  for (int kernel = 0; kernel < 2; ++kernel) {
    auto run = [&](int threads) {
      ExecutionContext context;
      context.Threads = threads;
      auto t = testing::DefaultTexture();
      EXPECT_TRUE(kernel == 0 ? t->BlurGauss(radius, context) : t->BlurAV(radius, context));
      return t;
    };
    auto one = run(1);
    auto two = run(2);
    auto again = run(2);
    for (std::size_t f = 0; f < one->Frame.size(); ++f) {
      EXPECT_EQ(*one->Frame[f].Heightmap, *two->Frame[f].Heightmap) << "frame " << f;
      EXPECT_EQ(*two->Frame[f].Heightmap, *again->Frame[f].Heightmap) << "frame " << f;
    }
    EXPECT_EQ(one->MinHeight, two->MinHeight);
    EXPECT_EQ(one->MaxHeight, two->MaxHeight);
    EXPECT_GE(one->MinHeight, 0.0);
  }
}

}  // namespace
}  // namespace vundral
