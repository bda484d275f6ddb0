// Shaded output after a filter that the cost estimate sends to the FFT method
// against the same texture filtered directly. Sparse waves leave most of the
// texture flat: every filtered height there is exactly 0 on the direct path,
// and a fast path that leaves rounding noise instead turns flat spots into
// wrong pixels (a normal of 127, 126, 254; a displaced reference texel).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/disc_filter.h"
#include "engine/nonzero_reach.h"
#include "engine/pipeline.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"
#include "texture_fixture.h"

namespace vundral {
namespace {

using testing::DifferingChannels;
using testing::ReferencePicture;

struct Sparse {
  int Size;  // texels on a side
  int Frames;
  int Waves;
  int WaveSize;
};

std::unique_ptr<TWaterTexture> Synthesised(const Sparse& s) {
  RandomSource random;
  auto created = TWaterTexture::Create({s.Size, s.Size, s.Frames, s.Waves, s.WaveSize, s.WaveSize, 1.0, 2.0, 0, 360},
                                       random, ExecutionContext{});
  EXPECT_TRUE(created.Ok());
  auto t = std::move(created).Value();
  EXPECT_TRUE(t->RenderHeightmap(ExecutionContext{}));
  return t;
}

// The texture filter of the engine, with the direct method forced.
void FilterDirectly(TWaterTexture& t, BlurKind kind, int radius) {
  const DiscKernel kernel = kind == BlurKind::kGauss ? DiscKernel::kGauss : DiscKernel::kAverage;
  for (TFrame& f : t.Frame)
    f.Heightmap = std::make_shared<const HeightField>(DiscFilterDirect(*f.RawData, t.Width, t.Height, radius, kernel));
  t.MinHeight = -1.0;
  t.MaxHeight = 0.0;
  for (TFrame& f : t.Frame) f.GetMinMaxHeight();
}

TEST(FilterExactness, FftChosenFiltersShadeLikeTheDirectMethodOnSparseWaves) {
  const TImage reference = ReferencePicture();
  const struct {
    Sparse texture;
    BlurKind blur;
    int radius;
  } cases[] = {
      {{128, 1, 2, 16}, BlurKind::kAverage, 5},
      {{128, 1, 2, 16}, BlurKind::kAverage, 12},
      {{128, 1, 2, 16}, BlurKind::kAverage, 20},
      {{128, 2, 3, 10}, BlurKind::kAverage, 40},
      {{128, 1, 2, 16}, BlurKind::kGauss, 6},
      {{128, 1, 2, 16}, BlurKind::kGauss, 14},
      {{128, 2, 3, 10}, BlurKind::kGauss, 30},
      {{96, 2, 4, 5}, BlurKind::kAverage, 9},  // small waves: islands of 13 texels
      {{96, 2, 4, 5}, BlurKind::kGauss, 9},
  };
  const DrawMode modes[] = {DrawMode::kHeightmap, DrawMode::kNormalMap, DrawMode::kTexture, DrawMode::kReference};
  const char* modeNames[] = {"heightmap", "normalmap", "texture", "reference"};
  for (const auto& c : cases) {
    const DiscKernel kernel = c.blur == BlurKind::kGauss ? DiscKernel::kGauss : DiscKernel::kAverage;
    ASSERT_EQ(ChooseDiscFilterMethod(c.texture.Size, c.texture.Size, c.radius, kernel), DiscFilterMethod::kFft)
        << "radius " << c.radius;
    auto fast = Synthesised(c.texture);
    auto direct = Synthesised(c.texture);
    ASSERT_TRUE(ApplyBlur(*fast, c.blur, c.radius, ExecutionContext{}));
    FilterDirectly(*direct, c.blur, c.radius);
    EXPECT_EQ(fast->MinHeight, direct->MinHeight) << "radius " << c.radius;

    for (DrawMode mode : modes) {
      DrawSettings draw;
      draw.Mode = mode;
      ASSERT_TRUE(ApplyDraw(*fast, draw, &reference, ExecutionContext{}));
      ASSERT_TRUE(ApplyDraw(*direct, draw, &reference, ExecutionContext{}));
      const std::int64_t channels = std::int64_t(fast->Image->Width()) * fast->Image->Height() * fast->Image->Frames() * 4;
      const std::int64_t differing = DifferingChannels(*fast->Image, *direct->Image);
      // Only where a height lies within rounding of a truncation step: a
      // few per 100,000 (a reference look-up that moves changes up to four
      // channels at once; the rounding noise left flat spots wrong in up to
      // 12 % of the channels).
      EXPECT_LE(differing * 100000, 12 * channels)
          << (c.blur == BlurKind::kGauss ? "gauss" : "average") << " radius " << c.radius << ", "
          << modeNames[int(mode)] << ": " << differing << " of " << channels << " channels differ";
    }
  }
}

// The integer reach test against every offset of the disc, wrapping: sizes
// smaller and larger than the reach, one row, one column.
TEST(NonZeroReach, EqualsTheTestOfEveryOffset) {
  const struct {
    int w, h;
    std::int64_t reach;
  } cases[] = {{40, 30, 25}, {40, 30, 20}, {17, 23, 0}, {17, 23, 2}, {9, 7, 200}, {1, 31, 16}, {31, 1, 16}, {64, 48, 90}};
  unsigned seed = 3;
  for (const auto& c : cases) {
    std::vector<double> field(std::size_t(c.w) * c.h, 0.0);
    for (double& v : field) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 97 == 0) v = 0.5;
    }
    const NonZeroReach reach(field.data(), c.w, c.h, c.reach);
    std::vector<std::uint8_t> covered(std::size_t(c.w));
    const int r = int(std::sqrt(double(c.reach))) + 1;
    for (int y = 0; y < c.h; ++y) {
      reach.Row(y, covered.data());
      for (int x = 0; x < c.w; ++x) {
        bool expected = false;
        for (int dy = -r; dy <= r && !expected; ++dy)
          for (int dx = -r; dx <= r && !expected; ++dx)
            expected = std::int64_t(dx) * dx + std::int64_t(dy) * dy <= c.reach &&
                       field[std::size_t(((x + dx) % c.w + c.w) % c.w + ((y + dy) % c.h + c.h) % c.h * c.w)] != 0.0;
        ASSERT_EQ(covered[std::size_t(x)] != 0, expected) << c.w << "x" << c.h << " reach " << c.reach << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace vundral
