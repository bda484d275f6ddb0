// Shaded output after a filter that the cost estimate sends to the FFT method
// against the same texture filtered directly. Sparse waves leave most of the
// texture flat: every filtered height there is exactly 0 on the direct path,
// and a fast path that leaves rounding noise instead turns flat spots into
// wrong pixels (a normal of 127, 126, 254; a displaced reference texel).
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/disc_filter.h"
#include "engine/pipeline.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"

namespace vundral {
namespace {

// A 129 x 129 picture whose every pixel differs from its neighbours, so that
// any change of a displaced look-up shows. An odd size puts a flat spot's
// look-up (0.5 x 128) exactly on a truncation step, where noise of either
// sign shows.
TImage ReferencePicture() {
  TImage picture(129, 129, 1);
  TPixmap& p = picture.LockFrame(0);
  for (int y = 0; y < 129; ++y)
    for (int x = 0; x < 129; ++x) p.WritePixel(x, y, MakeArgb(255, unsigned(x), unsigned(y), unsigned(x ^ y)));
  picture.UnlockFrame(0);
  return picture;
}

struct Sparse {
  int Size;  // texels on a side
  int Frames;
  int Waves;
  int WaveSize;
};

std::unique_ptr<TWaterTexture> Synthesised(const Sparse& s) {
  random_source::Reset();
  auto created = TWaterTexture::Create(s.Size, s.Size, s.Frames, s.Waves, s.WaveSize, s.WaveSize, 1.0, 2.0, 0, 360);
  EXPECT_TRUE(created.Ok());
  auto t = std::move(created).Value();
  EXPECT_TRUE(t->RenderHeightmap());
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

// Channels (four per pixel, all frames) in which two images differ.
std::int64_t DifferingChannels(const TImage& a, const TImage& b) {
  std::int64_t differing = 0;
  for (int f = 0; f < a.Frames(); ++f)
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) {
        const Argb p = a.Frame(f).ReadPixel(x, y), q = b.Frame(f).ReadPixel(x, y);
        for (int shift = 0; shift < 32; shift += 8) differing += ((p >> shift) & 0xFF) != ((q >> shift) & 0xFF);
      }
  return differing;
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
    ASSERT_TRUE(ApplyBlur(*fast, c.blur, c.radius));
    FilterDirectly(*direct, c.blur, c.radius);
    EXPECT_EQ(fast->MinHeight, direct->MinHeight) << "radius " << c.radius;

    for (DrawMode mode : modes) {
      DrawSettings draw;
      draw.Mode = mode;
      ASSERT_TRUE(ApplyDraw(*fast, draw, &reference));
      ASSERT_TRUE(ApplyDraw(*direct, draw, &reference));
      const std::int64_t channels = std::int64_t(fast->Image->Width()) * fast->Image->Height() * fast->Image->Frames() * 4;
      const std::int64_t differing = DifferingChannels(*fast->Image, *direct->Image);
      std::printf("  %s radius %d, %s: %lld of %lld channels differ\n",
                  c.blur == BlurKind::kGauss ? "gauss" : "average", c.radius, modeNames[int(mode)],
                  static_cast<long long>(differing), static_cast<long long>(channels));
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

}  // namespace
}  // namespace vundral
