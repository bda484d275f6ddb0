#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/lit_ramp.h"
#include "engine/shading.h"
#include "engine/water_texture.h"
#include "texture_fixture.h"

namespace vundral {
namespace {

using testing::TextureWithHeights;

// One row of four texels, heights 3, 2, 0, 1: the slopes along x are
// 1, 2, -1, -2 (MaxDeviation 2, normalised 0.5, 1, -0.5, -1), along y 0.
std::unique_ptr<TWaterTexture> Ramp() {
  auto t = TextureWithHeights(4, 1, {{3, 2, 0, 1}});
  EXPECT_TRUE(t->BlurNone());
  EXPECT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  EXPECT_EQ(t->MaxDeviation, 2.0);
  return t;
}

std::vector<Argb> Row(const TWaterTexture& t, int frame = 0) {
  std::vector<Argb> words;
  for (int x = 0; x < t.Width; ++x) words.push_back(t.Image->Frame(frame).ReadPixel(x, 0));
  return words;
}

Argb Grey(unsigned c) { return MakeArgb(255, c, c, c); }

TEST(HeightmapShading, GreyLevels) {
  const struct { double s; std::vector<Argb> row; } cases[] = {
      // t = 1, 2/3, 0, 1/3: 1/3 * 255 = 84.99.. and 0.5 would give 127, not 128
      {1.0, {Grey(255), Grey(170), Grey(0), Grey(85)}},
      {0.0, {Grey(0), Grey(0), Grey(0), Grey(0)}},
      {0.5, {Grey(127), Grey(85), Grey(0), Grey(42)}},
      // Above 1 the byte keeps its low 8 bits: 510 -> 254.
      {2.0, {Grey(254), Grey(84), Grey(0), Grey(170)}},
  };
  for (const auto& c : cases) {
    auto t = Ramp();
    ASSERT_TRUE(t->DrawHeightmap(c.s, ExecutionContext{}));
    EXPECT_EQ(Row(*t), c.row) << "s = " << c.s;
  }
}

TEST(HeightmapShading, DegenerateRangeIsBlack) {
  auto t = TextureWithHeights(3, 2, {std::vector<double>(6, 0.5)});
  ASSERT_TRUE(t->BlurNone());
  ASSERT_TRUE(t->DrawHeightmap(1.0, ExecutionContext{}));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(t->Image->Frame(0).ReadPixel(x, y), 0xFF000000u);
}

TEST(HeightmapShading, EachImageFrameShowsItsFrame) {
  auto t = TextureWithHeights(1, 1, {{0.0}, {1.0}, {0.5}});
  ASSERT_TRUE(t->BlurNone());
  ASSERT_TRUE(t->DrawHeightmap(1.0, ExecutionContext{}));
  ASSERT_EQ(t->Image->Frames(), 3);
  EXPECT_EQ(t->Image->Frame(0).ReadPixel(0, 0), Grey(0));
  EXPECT_EQ(t->Image->Frame(1).ReadPixel(0, 0), Grey(255));
  EXPECT_EQ(t->Image->Frame(2).ReadPixel(0, 0), Grey(127));
}

TEST(NormalMapShading, Channels) {
  auto t = Ramp();
  ASSERT_TRUE(t->DrawNormalMap(1.0, ExecutionContext{}));
  // +MaxDeviation -> 37, -MaxDeviation -> 216; green is flat; blue from nz.
  EXPECT_EQ(Row(*t), (std::vector<Argb>{MakeArgb(255, 82, 127, 245), MakeArgb(255, 37, 127, 216),
                                        MakeArgb(255, 171, 127, 245), MakeArgb(255, 216, 127, 216)}));
  ASSERT_TRUE(t->DrawNormalMap(0.0, ExecutionContext{}));
  for (Argb w : Row(*t)) EXPECT_EQ(w, MakeArgb(255, 127, 127, 254));
  // Beyond s = 1 the radicand turns negative where the slope is steepest.
  ASSERT_TRUE(t->DrawNormalMap(2.0, ExecutionContext{}));
  EXPECT_EQ(BlueOf(Row(*t)[1]), 0u);
}

TEST(NormalMapShading, NoSlopeAnywhereIsBlack) {
  auto t = TextureWithHeights(2, 2, {std::vector<double>(4, 1.0)});
  ASSERT_TRUE(t->BlurNone());
  ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  ASSERT_TRUE(t->DrawNormalMap(1.0, ExecutionContext{}));
  for (Argb w : Row(*t)) EXPECT_EQ(w, 0xFF000000u);
}

TEST(ColourRampShading, LightAndAmbientAreExact) {
  auto t = Ramp();
  const Argb ambient = MakeArgb(255, 0, 0, 0), light = MakeArgb(255, 255, 255, 255);
  // Light at 0.5: the first texel sits right under it, the third at distance 1.
  ASSERT_TRUE(t->DrawReflection(1.0, 0.5, 0.0, 4.0, ambient, light, ExecutionContext{}));
  const auto row = Row(*t);
  EXPECT_EQ(row[0], light);
  EXPECT_EQ(row[2], ambient);
  EXPECT_EQ(row[3], ambient);
  EXPECT_EQ(t->ColorBaseAlpha, 255);
  EXPECT_EQ(t->ColorDeltaRed, 255);
  EXPECT_EQ(t->LightX, 0.5);
}

TEST(ColourRampShading, HalfWayIsTruncatedNotRounded) {
  auto t = Ramp();
  // Intensity 1, light at the origin: distance 0.5 gives e = 0.5 -> 127.
  ASSERT_TRUE(
      t->DrawReflection(1.0, 0.0, 0.0, 1.0, MakeArgb(0, 0, 0, 0), MakeArgb(255, 255, 255, 255), ExecutionContext{}));
  const auto row = Row(*t);
  EXPECT_EQ(row[0], MakeArgb(127, 127, 127, 127));
  EXPECT_EQ(row[1], 0u);  // distance 1: ambient, all channels 0
  EXPECT_EQ(row[2], MakeArgb(127, 127, 127, 127));
}

TEST(ColourRampShading, DeltasAreSignedAndNoSlopeGivesZeroWords) {
  auto t = TextureWithHeights(2, 2, {std::vector<double>(4, 1.0)});
  ASSERT_TRUE(t->BlurNone());
  ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  ASSERT_TRUE(t->DrawReflection(1.0, 0.2, 0.2, 4.0, MakeArgb(255, 200, 10, 0), MakeArgb(128, 100, 20, 255),
                                ExecutionContext{}));
  EXPECT_EQ(t->ColorDeltaAlpha, -127);
  EXPECT_EQ(t->ColorDeltaRed, -100);
  EXPECT_EQ(t->ColorDeltaBlue, 255);
  for (Argb w : Row(*t)) EXPECT_EQ(w, 0u);
}

// The ramp's fast path (a product and a polynomial for whole intensities)
// against the rule with std::pow and std::cos, over a dense sweep of
// distances with extra points at the ends, where e is 0, 1 or tiny and a
// channel sits on an integer.
TEST(ColourRampShading, FastPathGivesTheExactRulesPixels) {
  struct Case {
    double intensity;
    Argb ambient, light;
  };
  const Case cases[] = {
      {4.0, 0xFF0088FFu, 0xFFFFFFFFu},                                // the defaults
      {1.0, MakeArgb(0, 0, 0, 0), MakeArgb(255, 255, 255, 255)},      // e = 0.5 at d = 0.5
      {2.0, MakeArgb(255, 200, 10, 0), MakeArgb(128, 100, 20, 255)},  // signed deltas
      {7.0, MakeArgb(3, 250, 77, 128), MakeArgb(3, 251, 76, 129)},    // deltas of one
      {32.0, 0xFF000000u, 0xFFFFFFFFu},
      {4.5, 0xFF0088FFu, 0xFFFFFFFFu},  // not whole: the exact path
      {33.0, 0xFF0088FFu, 0xFFFFFFFFu},
      {-2.0, 0xFF0088FFu, 0xFFFFFFFFu},
  };
  std::vector<double> distances = {0.0, 1.0, 0.5, 1e-300, std::nextafter(1.0, 0.0), 1.0 + 1e-15, 2.0};
  for (int k = 1; k <= 15; ++k) {
    distances.push_back(std::pow(10.0, -k));
    distances.push_back(1 - std::pow(10.0, -k));
  }
  for (int i = 0; i <= 200000; ++i) distances.push_back(i / 200000.0);
  for (int i = 0; i <= 20000; ++i) distances.push_back(0.8 + 0.2 * i / 20000.0 + 1e-13 * (i % 7));
  for (const Case& c : cases) {
    const ReflectionLighting l = ReflectionLighting::From(1.0, 0.0, 0.0, c.intensity, c.ambient, c.light);
    const LitRamp ramp(c.intensity, l);
    // One pixel at a time and a whole row at once.
    std::vector<Argb> row(distances.size());
    std::vector<double> scratch(2 * distances.size());
    ramp.Row(distances.data(), distances.size(), row.data(), scratch.data());
    int differences = 0;
    for (std::size_t i = 0; i < distances.size(); ++i) {
      const double d = distances[i];
      const Argb exact = ramp.Exact(d);
      if ((ramp.Pixel(d) != exact || row[i] != exact) && ++differences <= 3)
        ADD_FAILURE() << "intensity " << c.intensity << ", d = " << d << ": " << std::hex << ramp.Pixel(d)
                      << " and " << row[i] << " instead of " << exact;
    }
    EXPECT_EQ(differences, 0) << "intensity " << c.intensity;
  }
}

TEST(ReferenceShading, SlopesPickColumnsAndAlphaPassesThrough) {
  TImage picture(5, 3, 1);
  TPixmap& p = picture.LockFrame(0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) p.WritePixel(x, y, MakeArgb(unsigned(40 * x), unsigned(x), unsigned(y), 7));
  auto t = Ramp();
  ASSERT_TRUE(t->DrawTexture(1.0, picture, ExecutionContext{}));
  // u = 0.75, 1, 0.25, 0 -> columns 3, 4, 1, 0; v = 0.5 -> row 1.
  EXPECT_EQ(Row(*t), (std::vector<Argb>{p.ReadPixel(3, 1), p.ReadPixel(4, 1), p.ReadPixel(1, 1), p.ReadPixel(0, 1)}));
  ASSERT_TRUE(t->DrawTexture(0.0, picture, ExecutionContext{}));
  for (Argb w : Row(*t)) EXPECT_EQ(w, p.ReadPixel(2, 1));
  EXPECT_EQ(AlphaOf(Row(*t)[0]), 80u);  // the picture's alpha, unchanged

  auto flat = TextureWithHeights(2, 1, {{1.0, 1.0}});
  ASSERT_TRUE(flat->BlurNone());
  ASSERT_TRUE(flat->RenderDeviationmap(ExecutionContext{}));
  ASSERT_TRUE(flat->DrawTexture(1.0, picture, ExecutionContext{}));
  for (Argb w : Row(*flat)) EXPECT_EQ(w, p.ReadPixel(0, 0));
}

TEST(ReferenceShading, FlatSpotReadsTheCentreColumn) {
  TImage picture(256, 1, 1);
  for (int x = 0; x < 256; ++x) picture.LockFrame(0).WritePixel(x, 0, MakeArgb(255, unsigned(x), 0, 0));
  auto t = Ramp();
  ASSERT_TRUE(t->DrawTexture(0.0, picture, ExecutionContext{}));
  EXPECT_EQ(RedOf(Row(*t)[0]), 127u);
}

}  // namespace
}  // namespace vundral
