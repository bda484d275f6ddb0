/*
 * Checks wave creation and raw height synthesis against fixed values and a plain-loop reference.
 * With the default seed, the first waves and sample heights must match recorded numbers.
 * RenderHeightmap, on one or two threads and frame by frame, must equal literal::Synthesis bit for
 * bit. Small cases test disc coverage, a one-column texture and a still wave. Each texture is
 * created from positional WaterParameters and a fresh RandomSource, then read through At.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/parallel.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"
#include "literal_reference.h"
#include "texture_fixture.h"

namespace vundral {
namespace {

using testing::At;

// A fresh default RandomSource and default parameters fix the waves, so any change in the order or
// number of draws changes these values; only the first three waves are checked.
TEST(Synthesis, DefaultTextureWaves) {
  RandomSource random;
  auto t = std::move(TWaterTexture::Create(WaterParameters{}, random, ExecutionContext{})).Value();
  struct Expected {
    int posX, posY;
    double offset;
    int size, direction;
    double speed;
  };
  const Expected expected[] = {
      {53, 27, 0.694284713397524, 36, 206, 1.1704267238696202},
      {97, 46, 0.4559337077734833, 51, 356, 1.6369434289355933},
      {76, 31, 0.5827028129057539, 51, 228, 1.81066444951054},
  };
  for (int i = 0; i < 3; ++i) {
    const TWave& w = t->Wave[std::size_t(i)];
    const Expected& e = expected[i];
    EXPECT_EQ(w.PosX, e.posX) << "wave " << i;
    EXPECT_EQ(w.PosY, e.posY) << "wave " << i;
    EXPECT_DOUBLE_EQ(w.Offset, e.offset) << "wave " << i;
    EXPECT_EQ(w.Size, e.size) << "wave " << i;
    EXPECT_EQ(w.Direction, e.direction) << "wave " << i;
    EXPECT_DOUBLE_EQ(w.Speed, e.speed) << "wave " << i;
  }
}

// The default texture is read with a row width of 128; single texels are checked to about 2e-9,
// plus the sum and maximum of frame 0 and a texel of frame 3.
TEST(Synthesis, DefaultTextureRawHeights) {
  auto t = testing::DefaultTexture();
  const HeightField& f0 = *t->Frame[0].RawData;
  const struct { int x, y; double h; } texels[] = {
      {0, 0, 0.9409882344}, {64, 64, 0.04058390967}, {10, 100, 1.07117705}};
  for (const auto& c : texels)
    EXPECT_NEAR(At(f0, 128, c.x, c.y), c.h, 1e-9 * 2) << c.x << "," << c.y;
  EXPECT_NEAR(std::accumulate(f0.begin(), f0.end(), 0.0), 10596.24947, 1e-5);
  EXPECT_NEAR(*std::max_element(f0.begin(), f0.end()), 2.80441353, 1e-8);
  EXPECT_NEAR(At(*t->Frame[3].RawData, 128, 0, 0), 1.356164175, 1e-9);
}

// The fast synthesis must equal the plain loops bit for bit, whatever the
// sizes (discs wider than the texture included), directions and threads.
TEST(Synthesis, EqualsLiteralLoopsBitForBit) {
  const WaterParameters cases[] = {
      {16, 16, 3, 5, 1, 9, 0.0, 3.0, 0, 360},
      {7, 5, 4, 6, 2, 20, 0.5, 1.5, -360, 360},   // discs wider than the texture
      {1, 9, 2, 3, 3, 6, 1.0, 2.0, 90, 270},      // one column
      {9, 1, 2, 3, 3, 6, 1.0, 2.0, 0, 180},       // one row
      {32, 24, 5, 12, 64, 8, 0.0, 4.0, 360, 0},   // reversed bounds, tall waves
      {20, 20, 1, 4, 4, 4, 0.0, 0.0, 0, 0},       // one frame, still waves
      {40, 30, 6, 8, 12, 30, 2.0, 2.0, 90, 90},   // a multiple of 90 degrees
  };
  for (int threads : {1, 2}) {
    ExecutionContext context;
    context.Threads = threads;
    for (const WaterParameters& p : cases) {
      // A new source for each case keeps a case's waves independent of the cases before it.
      RandomSource random;
      // Creation runs without threads; only RenderHeightmap gets the one- or two-thread context,
      // so both thread counts render the same waves.
      auto t = std::move(TWaterTexture::Create(p, random, ExecutionContext{})).Value();
      EXPECT_TRUE(t->RenderHeightmap(context));
      const auto expected = literal::Synthesis(*t);
      for (int f = 0; f < p.Frames; ++f) {
        const HeightField& got = *t->Frame[std::size_t(f)].RawData;
        // ASSERT stops at the first differing frame and names the size, frame and thread count.
        ASSERT_TRUE(std::equal(got.begin(), got.end(), expected[std::size_t(f)].begin()))
            << p.Width << "x" << p.Height << " frame " << f << " threads " << threads;
      }
    }
  }
}

TEST(Synthesis, FrameByFrameEqualsTextureWide) {
  RandomSource random;
  auto a = std::move(TWaterTexture::Create(WaterParameters{}, random, ExecutionContext{})).Value();
  // Resetting the source gives b the same waves as a, so only the way of rendering differs.
  random = RandomSource();
  auto b = std::move(TWaterTexture::Create(WaterParameters{}, random, ExecutionContext{})).Value();
  EXPECT_TRUE(a->RenderHeightmap(ExecutionContext{}));
  for (TFrame& f : b->Frame) f.RenderHeightmap();
  for (int f = 0; f < 8; ++f) EXPECT_EQ(*a->Frame[std::size_t(f)].RawData, *b->Frame[std::size_t(f)].RawData);
}

// Counts texels whose height is not exactly 0.0; a texel written with 0 is not counted.
int NonZeroTexels(const HeightField& f) {
  return int(std::count_if(f.begin(), f.end(), [](double h) { return h != 0.0; }));
}

TEST(Synthesis, DiscCoverage) {
  // Size 1 touches one texel; size 4 the 13 offsets with x^2 + y^2 <= 4 (its
  // rim gets exactly 0, so 9 texels are non-zero but 13 are written).
  RandomSource random;
  auto one =
      std::move(TWaterTexture::Create({32, 32, 4, 1, 1, 1, 1.0, 1.0, 0, 360}, random, ExecutionContext{})).Value();
  EXPECT_TRUE(one->RenderHeightmap(ExecutionContext{}));
  for (const TFrame& f : one->Frame)
    EXPECT_EQ(NonZeroTexels(*f.RawData), 1);

  random = RandomSource();
  auto five =
      std::move(TWaterTexture::Create({32, 32, 2, 1, 5, 5, 0.0, 0.0, 0, 0}, random, ExecutionContext{})).Value();
  EXPECT_TRUE(five->RenderHeightmap(ExecutionContext{}));
  // Odd size: the bump is cut before it reaches 0, so all 13 texels count.
  const TFrame& f = five->Frame[1];
  EXPECT_EQ(NonZeroTexels(*f.RawData), 13);
}

TEST(Synthesis, OneColumnCollectsEveryOffset) {
  RandomSource random;
  auto t = std::move(TWaterTexture::Create({1, 64, 1, 1, 9, 9, 0.0, 0.0, 0, 0}, random, ExecutionContext{})).Value();
  EXPECT_TRUE(t->RenderHeightmap(ExecutionContext{}));
  // In a one-column texture every disc offset falls into the same column, and the result must
  // still match the plain loops.
  const auto expected = literal::Synthesis(*t);
  EXPECT_EQ(*t->Frame[0].RawData, expected[0]);
  const TWave& w = t->Wave[0];
  // The centre row gets the sum of the whole middle row of the disc.
  EXPECT_GT(At(*t->Frame[0].RawData, 1, 0, w.PosY), 0.0);
}

// Per the test's name, a still wave must never leave its start texel: in every frame all other
// texels stay exactly 0.
TEST(Synthesis, StillWaveStaysAtItsStartPoint) {
  RandomSource random;
  auto t = std::move(TWaterTexture::Create({16, 16, 4, 1, 1, 1, 0.0, 0.0, 0, 360}, random, ExecutionContext{})).Value();
  EXPECT_TRUE(t->RenderHeightmap(ExecutionContext{}));
  const TWave& w = t->Wave[0];
  for (const TFrame& f : t->Frame) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        if (x != w.PosX || y != w.PosY) {
          EXPECT_EQ(At(*f.RawData, 16, x, y), 0.0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vundral
