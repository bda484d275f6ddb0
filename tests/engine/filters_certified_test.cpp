// The FFT filter's pixels against the direct filter's: every shading (the
// caustics too), every normal convention, the 16-bit and float heights, both
// kernels, radii from 1 to 100 (beyond the texture, wrapping many times),
// on sparse waves (mostly flat water), dense waves and a slow ramp whose
// slopes are as small as the FFT's rounding. Not one channel may differ,
// and the ranges every pixel reads must be the direct ones to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/disc_filter.h"
#include "engine/height_samples.h"
#include "engine/pipeline.h"
#include "engine/random_source.h"
#include "engine/shading.h"
#include "engine/water_texture.h"
#include "texture_fixture.h"

namespace vundral {
namespace {

using testing::DifferingChannels;
using testing::ReferencePicture;

enum class Field { kSparse, kDense, kRamp };

std::unique_ptr<TWaterTexture> Texture(Field field) {
  const int w = 48, h = 40;
  if (field == Field::kRamp) {
    // A height of 1000 rising by 1e-11 per texel (and falling back at the
    // seam): neighbouring means differ by 1e-14 of themselves, about the
    // FFT's rounding.
    std::vector<double> ramp(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ramp[std::size_t(y) * w + std::size_t(x)] = 1000.0 + 1e-11 * (x + 2 * y);
    return testing::TextureWithHeights(w, h, {ramp});
  }
  RandomSource random;
  auto created = field == Field::kSparse
                     ? TWaterTexture::Create({w, h, 3, 2, 5, 9, 1.0, 2.0, 0, 360}, random, ExecutionContext{})
                     : TWaterTexture::Create({w, h, 3, 40, 8, 24, 1.0, 2.0, 0, 360}, random, ExecutionContext{});
  EXPECT_TRUE(created.Ok());
  auto t = std::move(created).Value();
  EXPECT_TRUE(t->RenderHeightmap(ExecutionContext{}));
  return t;
}

struct Shading {
  const char* Name;
  DrawSettings Draw;
};

std::vector<Shading> Shadings() {
  std::vector<Shading> all;
  DrawSettings d;
  d.Mode = DrawMode::kHeightmap;
  all.push_back({"heightmap", d});
  d.Strength = 0.37;
  all.push_back({"heightmap at 0.37", d});
  d = DrawSettings{};
  d.Mode = DrawMode::kNormalMap;
  for (NormalConvention c : {NormalConvention::kClassic, NormalConvention::kOpenGl, NormalConvention::kDirectX}) {
    d.Normals = c;
    all.push_back({c == NormalConvention::kClassic ? "normal map classic"
                   : c == NormalConvention::kOpenGl ? "normal map OpenGL"
                                                    : "normal map DirectX",
                   d});
  }
  d = DrawSettings{};
  d.Mode = DrawMode::kNormalMap;
  d.Strength = 3.0;  // tilts beyond 90 degrees: the blue channel's NaN edge
  all.push_back({"normal map at 3", d});
  d = DrawSettings{};
  all.push_back({"lit ramp", d});
  d.LightIntensity = 2.5;  // the ramp's exact path
  d.LightX = 0.0;
  all.push_back({"lit ramp, intensity 2.5", d});
  d = DrawSettings{};
  d.Mode = DrawMode::kReference;
  all.push_back({"reference", d});
  d = DrawSettings{};
  d.Mode = DrawMode::kCaustics;
  all.push_back({"caustics", d});
  d.CausticDepth = 300.0;  // long runs: a photon's landing point moves most
  d.CausticHeight = 90.0;
  d.CausticPhotons = 3;
  all.push_back({"caustics, deep and steep", d});
  return all;
}

TEST(CertifiedFftFilter, EveryShadingGivesTheDirectPixels) {
  const TImage picture = ReferencePicture();
  const std::vector<Shading> shadings = Shadings();
  const struct {
    Field field;
    const char* name;
    std::vector<int> radii;
  } cases[] = {
      {Field::kSparse, "sparse", {1, 3, 9, 17, 40, 100}},
      {Field::kDense, "dense", {2, 6, 12, 30, 100}},
      {Field::kRamp, "ramp", {5, 70}},
  };
  for (const auto& c : cases)
    for (DiscKernel kernel : {DiscKernel::kGauss, DiscKernel::kAverage})
      for (int radius : c.radii) {
        const std::string what = std::string(c.name) + (kernel == DiscKernel::kGauss ? " gauss r" : " average r") +
                                 std::to_string(radius);
        auto fast = Texture(c.field);
        auto direct = Texture(c.field);
        ASSERT_TRUE(fast->BlurWithMethod(kernel, radius, DiscFilterMethod::kFft, ExecutionContext{})) << what;
        ASSERT_TRUE(direct->BlurWithMethod(kernel, radius, DiscFilterMethod::kDirect, ExecutionContext{})) << what;
        EXPECT_EQ(fast->MinHeight, direct->MinHeight) << what;
        EXPECT_EQ(fast->MaxHeight, direct->MaxHeight) << what;
        // The tool's order: the raw heights go before the shading.
        fast->ReleaseRawHeights();
        direct->ReleaseRawHeights();
        ASSERT_TRUE(fast->RenderDeviationmap(ExecutionContext{}));
        ASSERT_TRUE(direct->RenderDeviationmap(ExecutionContext{}));
        EXPECT_EQ(fast->MaxDeviation, direct->MaxDeviation) << what;

        for (const Shading& s : shadings) {
          auto a = ShadeNewImage(*fast, s.Draw, &picture, ExecutionContext{});
          auto b = ShadeNewImage(*direct, s.Draw, &picture, ExecutionContext{});
          ASSERT_TRUE(a.Ok() && b.Ok()) << what;
          EXPECT_EQ(DifferingChannels(*a.Value(), *b.Value()), 0) << what << ", " << s.Name;
        }
        for (double strength : {1.0, 0.37}) {
          auto a = HeightSamples16(*fast, strength, ExecutionContext{});
          auto b = HeightSamples16(*direct, strength, ExecutionContext{});
          ASSERT_TRUE(a.Ok() && b.Ok()) << what;
          EXPECT_TRUE(a.Value().Samples == b.Value().Samples) << what << ", 16-bit heightmap at " << strength;
        }
        {
          auto a = HeightFloats(*fast, ExecutionContext{});
          auto b = HeightFloats(*direct, ExecutionContext{});
          ASSERT_TRUE(a.Ok() && b.Ok()) << what;
          EXPECT_TRUE(a.Value().Samples == b.Value().Samples) << what << ", float heights";
        }
        // The texture's own passes.
        ASSERT_TRUE(fast->DrawNormalMap(1.0, NormalConvention::kOpenGl, ExecutionContext{}));
        ASSERT_TRUE(direct->DrawNormalMap(1.0, NormalConvention::kOpenGl, ExecutionContext{}));
        EXPECT_EQ(DifferingChannels(*fast->Image, *direct->Image), 0) << what << ", the texture's normal map";
        ASSERT_TRUE(fast->DrawReflection(1.0, 0.2, 0.2, 4.0, 0xFF0088FFu, 0xFFFFFFFFu, ExecutionContext{}));
        ASSERT_TRUE(direct->DrawReflection(1.0, 0.2, 0.2, 4.0, 0xFF0088FFu, 0xFFFFFFFFu, ExecutionContext{}));
        EXPECT_EQ(DifferingChannels(*fast->Image, *direct->Image), 0) << what << ", the texture's lit ramp";
      }
}

// The bound is a bound: above the largest difference actually seen, for
// powers of two, odd and prime sizes, a disc wider than the field, dense and
// sparse fields; and small enough to leave few pixels in doubt.
TEST(CertifiedFftFilter, ErrorBoundHoldsAndStaysSmall) {
  const struct {
    int w, h, r;
  } sizes[] = {{64, 64, 10}, {101, 37, 12}, {13, 7, 3}, {8, 8, 9}, {96, 80, 100}, {127, 131, 40}};
  unsigned seed = 11;
  for (const auto& s : sizes)
    for (DiscKernel kernel : {DiscKernel::kGauss, DiscKernel::kAverage})
      for (int sparse = 0; sparse < 2; ++sparse) {
        HeightField raw(std::size_t(s.w) * std::size_t(s.h));
        for (double& v : raw) {
          seed = seed * 1103515245u + 12345u;
          const unsigned r = (seed >> 16) & 0x7FFF;
          v = sparse && r % 23 != 0 ? 0.0 : 0.5 + r / 32768.0;
        }
        const DiscFilterPlan plan(s.w, s.h, s.r, kernel, DiscFilterMethod::kFft);
        const BoundedField fft = plan.ApplyBounded(raw);
        const HeightField direct = DiscFilterDirect(raw, s.w, s.h, s.r, kernel);
        const double largest = *std::max_element(raw.begin(), raw.end());
        EXPECT_EQ(fft.Bound, plan.ErrorBound(raw));
        EXPECT_LT(fft.Bound, 1e-9 * largest) << s.w << "x" << s.h << " r" << s.r;
        double worst = 0.0;
        for (std::size_t i = 0; i < raw.size(); ++i) {
          worst = std::max(worst, std::fabs(fft.Heights[i] - direct[i]));
          if (fft.Heights[i] == 0.0) {
            ASSERT_EQ(direct[i], 0.0) << "a stored 0 is exact, texel " << i;
          }
        }
        EXPECT_LE(worst, fft.Bound) << s.w << "x" << s.h << " r" << s.r;
        EXPECT_GT(fft.Bound, 10.0 * worst) << "the safety factor shows";
      }
}

}  // namespace
}  // namespace vundral
