/*
 * Checks how TWaterTexture::Create builds a texture from its parameter list (width, height,
 * frames, waves, wave-size, speed and direction bounds) and draws its waves from a shared
 * RandomSource, then how the later passes behave on edge cases. The passes are the filters, the
 * deviation map, the drawings and the two release calls. Several tests depend on the RandomSource
 * being shared: each Create advances it, so a second texture continues the sequence, and a refused
 * Create must leave it untouched. The memory tests override the available memory with
 * SetAvailableMemoryForTesting and reset it with std::nullopt before any ASSERT, so a failed
 * assertion cannot leave the override active for later tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/cli/error_text.h"
#include "engine/memory_budget.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"
#include "texture_fixture.h"

namespace vundral {
namespace {

TEST(TextureModel, PhasePerFrame) {
  // PhasePerFrame is 360 divided by the frame count: 8 gives 45, 1 gives 360, 256 gives 1.40625.
  // All three are exact doubles, so EXPECT_EQ can compare them directly.
  const struct { int frames; double phase; } cases[] = {{8, 45.0}, {1, 360.0}, {256, 1.40625}};
  for (const auto& c : cases) {
    RandomSource random;
    auto t = TWaterTexture::Create({4, 4, c.frames, 1, 2, 2, 1.0, 1.0, 0, 0}, random, ExecutionContext{});
    ASSERT_TRUE(t.Ok());
    EXPECT_EQ(t.Value()->PhasePerFrame, c.phase);
  }
}

TEST(TextureModel, StateRightAfterCreate) {
  RandomSource random;
  // A width of 7 and a height of 5 give 35 heights per frame. The wave-size bounds (64, 32), the
  // speed bounds (2.0, 1.0) and the direction bounds (10, -10) are each passed in reversed order.
  auto created = TWaterTexture::Create({7, 5, 3, 4, 64, 32, 2.0, 1.0, 10, -10}, random, ExecutionContext{});
  ASSERT_TRUE(created.Ok());
  const TWaterTexture& t = *created.Value();
  ASSERT_EQ(t.Frame.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const TFrame& f = t.Frame[std::size_t(i)];
    EXPECT_EQ(f.Index, i);
    EXPECT_EQ(f.Texture, &t);
    ASSERT_EQ(f.RawData->size(), 35u);
    for (double h : *f.RawData) EXPECT_EQ(h, 0.0);
    // No filter has run yet, so no frame has a heightmap; only the zeroed raw array exists.
    EXPECT_EQ(f.Heightmap, nullptr);
  }
  ASSERT_EQ(t.Wave.size(), 4u);
  for (const TWave& w : t.Wave) {
    EXPECT_EQ(w.Texture, &t);
    // Reversed bounds are stored as given and still bound the draws.
    EXPECT_GE(w.Size, 32);
    EXPECT_LE(w.Size, 64);
    EXPECT_GE(w.Direction, -10);
    EXPECT_LE(w.Direction, 10);
    EXPECT_GE(w.Speed, 1.0);
    // The speed draw excludes its upper bound, unlike size and direction, which are checked
    // inclusively.
    EXPECT_LT(w.Speed, 2.0);
  }
  EXPECT_EQ(t.WaveSizeMin, 64);
  EXPECT_EQ(t.WaveSizeMax, 32);
  // None of the shading fields are filled by Create; each stays zero until its own pass runs.
  EXPECT_EQ(t.Image, nullptr);
  EXPECT_EQ(t.MinHeight, 0.0);
  EXPECT_EQ(t.MaxHeight, 0.0);
  EXPECT_EQ(t.MaxDeviation, 0.0);
  EXPECT_EQ(t.ColorAmbient, 0u);
  EXPECT_EQ(t.LightIntensity, 0.0);
}

TEST(TextureModel, CreateUsesTwelveStepsPerWave) {
  RandomSource random;
  ASSERT_TRUE(TWaterTexture::Create({16, 16, 2, 5, 2, 8, 0.0, 1.0, 0, 90}, random, ExecutionContext{}).Ok());
  RandomSource stepped;
  // Five waves at 12 steps each is 60 steps. Matching the source's state proves the exact number
  // of draws Create made.
  for (int i = 0; i < 5 * 12; ++i) stepped.Step();
  EXPECT_EQ(random.State(), stepped.State());
}

TEST(TextureModel, SecondTextureContinuesTheSequence) {
  RandomSource random;
  auto a = std::move(TWaterTexture::Create(WaterParameters{}, random, ExecutionContext{})).Value();
  // Both textures draw from one source, so b's first wave comes from where a's draws ended.
  auto b = std::move(TWaterTexture::Create(WaterParameters{}, random, ExecutionContext{})).Value();
  // PosX and PosY are combined into one number, so a difference in either coordinate counts.
  EXPECT_NE(a->Wave[0].PosX * 1000 + a->Wave[0].PosY, b->Wave[0].PosX * 1000 + b->Wave[0].PosY);
  RandomSource fresh;
  auto c = std::move(TWaterTexture::Create(WaterParameters{}, fresh, ExecutionContext{})).Value();
  // A fresh source replays a's draws, so the first wave's Offset repeats.
  EXPECT_EQ(a->Wave[0].Offset, c->Wave[0].Offset);
}

TEST(TextureModel, RefusesATextureThatDoesNotFitInMemoryWithoutDrawing) {
  RandomSource random;
  // This limits the available memory to 1 GiB.
  SetAvailableMemoryForTesting(std::uint64_t(1) << 30);
  // 4096 × 4096 texels × 256 frames is about 4.3 billion heights, far more than 1 GiB of doubles
  // can hold.
  auto refused = TWaterTexture::Create({4096, 4096, 256, 50, 32, 64, 1.0, 2.0, 0, 360}, random, ExecutionContext{});
  auto accepted = TWaterTexture::Create({128, 128, 8, 50, 32, 64, 1.0, 2.0, 0, 360}, random, ExecutionContext{});
  // The override is reset before the assertions below, so a failing ASSERT cannot leave it in
  // place.
  SetAvailableMemoryForTesting(std::nullopt);
  ASSERT_FALSE(refused.Ok());
  // The refusal's English text must name the requested size.
  EXPECT_NE(EnglishText(refused).find("4096 x 4096"), std::string::npos) << EnglishText(refused);
  ASSERT_TRUE(accepted.Ok());
  // The refused texture drew nothing: the accepted one is the first after start.
  EXPECT_EQ(accepted.Value()->Wave[0].PosX, 53);
}

TEST(TextureModel, OneTexelTextureGoesThroughThePipeline) {
  RandomSource random;
  // This is the smallest texture: one texel, one frame, one wave of size 1 with zero speed.
  auto t = std::move(TWaterTexture::Create({1, 1, 1, 1, 1, 1, 0.0, 0.0, 0, 0}, random, ExecutionContext{})).Value();
  EXPECT_TRUE(t->RenderHeightmap(ExecutionContext{}));
  ASSERT_TRUE(t->BlurGauss(4, ExecutionContext{}));
  ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  // With one texel there is no height difference to measure, so the maximum deviation stays 0.
  EXPECT_EQ(t->MaxDeviation, 0.0);
  // The normal map must still draw when MaxDeviation is 0; the single pixel comes out opaque
  // black.
  ASSERT_TRUE(t->DrawNormalMap(1.0, ExecutionContext{}));
  EXPECT_EQ(t->Image->Frame(0).ReadPixel(0, 0), 0xFF000000u);
}

}  // namespace
}  // namespace vundral

namespace vundral {
namespace {

TEST(TextureModel, StepsRefusedForMemoryLeaveTheTextureUsable) {
  auto t = testing::DefaultTexture();
  // BlurNone makes each frame's heightmap the raw array itself, as the check below confirms.
  ASSERT_TRUE(t->BlurNone());
  // 1024 bytes is too little for a blur buffer or a new image.
  SetAvailableMemoryForTesting(1024);
  const Status blurred = t->BlurGauss(2, ExecutionContext{});
  const Status drawn = t->DrawHeightmap(1.0, ExecutionContext{});
  SetAvailableMemoryForTesting(std::nullopt);
  EXPECT_FALSE(blurred.Ok());
  EXPECT_NE(EnglishText(blurred).find("not enough memory"), std::string::npos);
  // The refused filter kept the shared raw heights.
  EXPECT_EQ(t->Frame[0].Heightmap.get(), t->Frame[0].RawData.get());
  EXPECT_FALSE(drawn.Ok());
  // A refused draw creates no image at all.
  EXPECT_EQ(t->Image, nullptr);
  // Saving a texture that has no image is an error, not a crash.
  EXPECT_FALSE(t->SaveStrip("/nonexistent/never", ExecutionContext{}).Ok());
  EXPECT_FALSE(t->SaveFrames("/nonexistent/never_", ExecutionContext{}).Ok());

  // With an image already there, a new pass of the same size always fits.
  ASSERT_TRUE(t->DrawHeightmap(1.0, ExecutionContext{}));
  SetAvailableMemoryForTesting(1024);
  // Only the strength changes here, so the existing image is reused rather than allocated again.
  EXPECT_TRUE(t->DrawHeightmap(0.5, ExecutionContext{}));
  SetAvailableMemoryForTesting(std::nullopt);
}

}  // namespace
}  // namespace vundral

namespace vundral {
namespace {

TEST(TextureModel, ReleasedFieldsLeaveTheExportIntact) {
  auto t = testing::DefaultTexture();
  ASSERT_TRUE(t->BlurGauss(2, ExecutionContext{}));
  ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  ASSERT_TRUE(t->DrawNormalMap(1.0, ExecutionContext{}));
  // Frame 7 and the 128 × 128 loop below assume the fixture's texture has at least 8 frames of
  // that size.
  const TPixmap before = t->Image->Frame(7);
  // ReleaseFields drops both the raw heights and the heightmaps, but keeps the drawn image.
  t->ReleaseFields();
  for (const TFrame& f : t->Frame) {
    EXPECT_EQ(f.RawData, nullptr);
    EXPECT_EQ(f.Heightmap, nullptr);
  }
  ASSERT_NE(t->Image, nullptr);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) ASSERT_EQ(t->Image->Frame(7).ReadPixel(x, y), before.ReadPixel(x, y));
}

}  // namespace
}  // namespace vundral

namespace vundral {
namespace {

// Without the raw heights every shading still draws what it drew with them,
// after no filter (the heights are the raw array itself) and after one.
TEST(TextureModel, ReleasedRawHeightsLeaveTheShadingsAlone) {
  // BlurNone leaves the heightmap aliasing the raw array; BlurGauss produces a separate heightmap.
  // Both cases are covered.
  const std::function<Status(TWaterTexture&)> filters[] = {
      [](TWaterTexture& t) { return t.BlurNone(); },
      [](TWaterTexture& t) { return t.BlurGauss(3, ExecutionContext{}); },
  };
  // The normal map and the reflection each need RenderDeviationmap first. If it fails, that
  // failing Status is returned unchanged.
  const std::function<Status(TWaterTexture&)> drawings[] = {
      [](TWaterTexture& t) { return t.DrawHeightmap(1.0, ExecutionContext{}); },
      [](TWaterTexture& t) {
        Status s = t.RenderDeviationmap(ExecutionContext{});
        return s ? t.DrawNormalMap(1.0, ExecutionContext{}) : s;
      },
      [](TWaterTexture& t) {
        Status s = t.RenderDeviationmap(ExecutionContext{});
        return s ? t.DrawReflection(1.0, 0.2, 0.2, 4.0, 0xFF0088FFu, 0xFFFFFFFFu, ExecutionContext{}) : s;
      },
  };
  for (std::size_t fi = 0; fi < std::size(filters); ++fi)
    for (std::size_t di = 0; di < std::size(drawings); ++di) {
      auto kept = testing::DefaultTexture();
      // The comparison relies on DefaultTexture returning equal textures on each call.
      auto released = testing::DefaultTexture();
      ASSERT_TRUE(filters[fi](*kept));
      ASSERT_TRUE(filters[fi](*released));
      // The raw heights are released after filtering and before drawing, which is the order being
      // tested.
      released->ReleaseRawHeights();
      ASSERT_TRUE(drawings[di](*kept));
      ASSERT_TRUE(drawings[di](*released));
      for (int f = 0; f < kept->Frames; ++f) {
        EXPECT_EQ(released->Frame[std::size_t(f)].RawData, nullptr);
        const TPixmap& a = kept->Image->Frame(f);
        const TPixmap& b = released->Image->Frame(f);
        // The check is a byte-for-byte comparison of each frame; the message names the failing
        // combination.
        ASSERT_EQ(0, std::memcmp(a.Data(), b.Data(), a.ByteSize())) << "filter " << fi << ", drawing " << di;
      }
    }
}

}  // namespace
}  // namespace vundral
