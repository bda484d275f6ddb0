// The export's preview files as the artist chooses them: the lit view of the
// normal map, tiles, and the frame rate, decoded by libwebp and giflib.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/cli/error_text.h"
#include "decoded_files.h"
#include "export/export.h"
#include "engine/preview_frames.h"
#include "test_files.h"
#include "tests/engine/texture_fixture.h"

namespace vundral {
namespace {

using test::TempDir;
using testing::SmallFilteredTexture;

// The lit view's rule written out: the light above (lx, ly) of the unit disc
// (kept within 0.95 of the centre), ambient 0.2, specular 0.25, shininess 32.
Argb LiteralLit(Argb texel, NormalConvention c, double lx, double ly, Argb base) {
  // The light is pulled back along its own direction onto the circle of radius 0.95 when it lies
  // outside it; the light (1.0, 0.0) becomes (0.95, 0.0), and (-0.9, 0.8), at distance about
  // 1.204, is scaled by about 0.789.
  const double r = std::hypot(lx, ly);
  if (r > 0.95) {
    lx *= 0.95 / r;
    ly *= 0.95 / r;
  }
  // lz completes a unit light vector. After the clamp, 1 - lx² - ly² is at least 0.0975, so the
  // square root never sees a negative value.
  const double lz = std::sqrt(1.0 - lx * lx - ly * ly);
  // Each channel maps to about [-1, 1] around 127: byte 127 gives 0, 254 gives 1 and 0 gives -1.
  // Red is x, green is y and blue is z.
  double nx = (double((texel >> 16) & 0xFF) - 127.0) / 127.0;
  double ny = (double((texel >> 8) & 0xFF) - 127.0) / 127.0;
  double nz = (double(texel & 0xFF) - 127.0) / 127.0;
  // The classic convention keeps x. OpenGL and DirectX both negate x, and only DirectX also
  // negates y.
  if (c != NormalConvention::kClassic) nx = -nx;
  if (c == NormalConvention::kDirectX) ny = -ny;
  const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
  // A texel of 127 in all three channels has no direction, so it is lit as a surface facing
  // straight up.
  if (n == 0.0) {
    nx = 0, ny = 0, nz = 1;
  } else {
    nx /= n, ny /= n, nz /= n;
  }
  // d is the Lambert term, the cosine between normal and light, floored at 0 for faces turned
  // away.
  const double d = std::max(0.0, nx * lx + ny * ly + nz * lz);
  // hl is the length of the light vector plus the view vector (0, 0, 1), so dividing by it gives
  // the half vector. The specular term is its cosine with the normal, raised to the power 32, and
  // it is only computed where d > 0.
  const double hl = std::sqrt(lx * lx + ly * ly + (lz + 1.0) * (lz + 1.0));
  const double s = d > 0.0 ? std::pow(std::max(0.0, (nx * lx + ny * ly + nz * (lz + 1.0)) / hl), 32) : 0.0;
  // Each colour channel is base · (0.2 + 0.8·d) + 63.75·s, rounded and clamped to a byte. For a
  // base channel of 42, d = 1 and s = 1 this gives 42 + 63.75 = 105.75, which rounds to 106.
  const auto channel = [&](int shift) {
    const double v = double((base >> shift) & 0xFF) * (0.2 + 0.8 * d) + 255.0 * 0.25 * s;
    return Argb(std::clamp(std::lround(v), 0L, 255L)) << shift;
  };
  // Alpha comes from the normal-map texel, not from the base colour.
  return (texel & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// The decoder's buffer holds width × 4 bytes per row in R, G, B, A order. This repacks one pixel
// into an Argb value for direct comparison.
Argb DecodedPixel(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
  const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  return MakeArgb(p[3], p[0], p[1], p[2]);
}

// Every frame of the lit WebP preview (lossless) is the rule applied to the
// normal map's texels, for every convention, several lights (one past the
// rim) and base colours.
TEST(LitPreview, FramesAreTheLitViewOfTheNormalMap) {
  // (-0.9, 0.8) and (1.0, 0.0) both lie beyond 0.95, so they exercise the clamp; (0, 0) is the
  // light straight above.
  const struct {
    double x, y;
    Argb base;
  } lights[] = {{0.0, 0.0, 0xFF2A6EA8u}, {0.5, -0.3, 0xFF2A6EA8u}, {-0.9, 0.8, 0xFFFF8000u}, {1.0, 0.0, 0xFF102030u}};
  for (NormalConvention c : {NormalConvention::kClassic, NormalConvention::kOpenGl, NormalConvention::kDirectX}) {
    // A fresh texture is made for each convention, because ApplyDraw draws the normal map onto it
    // in place.
    auto t = SmallFilteredTexture(3);
    DrawSettings drawn;
    drawn.Mode = DrawMode::kNormalMap;
    drawn.Strength = 0.9;
    drawn.Normals = c;
    ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
    for (const auto& light : lights) {
      SCOPED_TRACE("convention " + std::to_string(int(c)) + ", light " + std::to_string(light.x) + "," +
                   std::to_string(light.y));
      TempDir dir;
      ExportSettings e;
      e.Preview = PreviewFormat::kWebp;
      e.PreviewShows = PreviewView::kLit;
      e.LitX = light.x;
      e.LitY = light.y;
      e.LitColor = light.base;
      // The base name "l" gets the format's extension, which the next line reads.
      ASSERT_TRUE(ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("l"), ExecutionContext{}));
      const test::DecodedWebp d = test::DecodeWebpAnimation(dir.File("l.webp"));
      ASSERT_TRUE(d.Ok);
      // The loops below walk 3 frames of 6 × 4 texels.
      ASSERT_EQ(d.Frames.size(), 3u);
      bool shaded = false;
      for (int i = 0; i < 3; ++i)
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 6; ++x) {
            const Argb texel = t->Image->Frame(i).ReadPixel(x, y);
            const Argb got = DecodedPixel(d.Frames[std::size_t(i)], 6, x, y);
            // Lossless WebP must reproduce the rule's rounding exactly, so any difference in order
            // of operations or clamping fails here.
            ASSERT_EQ(got, LiteralLit(texel, c, light.x, light.y, light.base)) << "frame " << i << " at " << x << "," << y;
            // 0xFF7F7FFE decodes to the normal (0, 0, 1). shaded turns true once any pixel differs
            // from a flat surface's colour, so a normal map that drew nothing would not pass
            // unnoticed.
            if (got != LiteralLit(0xFF7F7FFEu, NormalConvention::kClassic, light.x, light.y, light.base)) shaded = true;
          }
      EXPECT_TRUE(shaded) << "every texel lit like a flat surface";
    }
  }
}

// N x N tiles: each frame of the preview is N x N copies of the untiled
// frame, in both formats and in both views.
TEST(LitPreview, TiledFramesAreCopiesOfTheFrame) {
  // One normal map serves every view, tile count and format, since only export settings change
  // below.
  auto t = SmallFilteredTexture(3);
  DrawSettings drawn;
  drawn.Mode = DrawMode::kNormalMap;
  ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
  for (PreviewView view : {PreviewView::kOutput, PreviewView::kLit})
    for (int tiles : {2, 3}) {
      SCOPED_TRACE("view " + std::to_string(int(view)) + ", " + std::to_string(tiles) + " tiles");
      TempDir dir;
      ExportSettings e;
      e.PreviewShows = view;
      // Both formats are written under the same base names, so one.webp, one.gif, many.webp and
      // many.gif coexist in the directory.
      for (PreviewFormat format : {PreviewFormat::kWebp, PreviewFormat::kGif}) {
        e.Preview = format;
        // The single tile is the reference that the tiled file is compared with.
        e.PreviewTiles = 1;
        ASSERT_TRUE(ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("one"), ExecutionContext{}));
        e.PreviewTiles = tiles;
        ASSERT_TRUE(ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("many"), ExecutionContext{}));
      }
      const test::DecodedWebp one = test::DecodeWebpAnimation(dir.File("one.webp"));
      const test::DecodedWebp many = test::DecodeWebpAnimation(dir.File("many.webp"));
      ASSERT_TRUE(one.Ok && many.Ok);
      // Tiling multiplies the 6 × 4 frame in both directions; with 3 tiles the file is 18 × 12.
      ASSERT_EQ(many.Width, 6 * tiles);
      ASSERT_EQ(many.Height, 4 * tiles);
      // Pixel (x, y) of the tiled frame must equal pixel (x mod 6, y mod 4) of the single frame;
      // for x = 13 that is column 1.
      for (std::size_t i = 0; i < 3; ++i)
        for (int y = 0; y < 4 * tiles; ++y)
          for (int x = 0; x < 6 * tiles; ++x)
            ASSERT_EQ(DecodedPixel(many.Frames[i], 6 * tiles, x, y), DecodedPixel(one.Frames[i], 6, x % 6, y % 4))
                << "webp frame " << i << " at " << x << "," << y;
      const test::DecodedGif gifOne = test::DecodeGif(dir.File("one.gif"));
      const test::DecodedGif gifMany = test::DecodeGif(dir.File("many.gif"));
      ASSERT_TRUE(gifOne.Ok && gifMany.Ok);
      ASSERT_EQ(gifMany.Width, 6 * tiles);
      // Equal palettes make the index streams directly comparable, with no colour lookup.
      ASSERT_EQ(gifOne.Palette, gifMany.Palette);
      for (std::size_t i = 0; i < 3; ++i)
        for (int y = 0; y < 4 * tiles; ++y)
          for (int x = 0; x < 6 * tiles; ++x)
            ASSERT_EQ(gifMany.Indices[i][std::size_t(y * 6 * tiles + x)], gifOne.Indices[i][std::size_t((y % 4) * 6 + x % 6)])
                << "gif frame " << i << " at " << x << "," << y;
    }
}

// WebP keeps round(1000 / fps) milliseconds a frame, GIF round(100 / fps)
// hundredths.
TEST(LitPreview, FrameDurationsFollowTheRate) {
  // Each row is fps, WebP milliseconds and GIF hundredths. 1000/7 ≈ 142.9 gives 143, 100/24 ≈ 4.17
  // gives 4, 100/40 = 2.5 gives 3 and 1000/60 ≈ 16.7 gives 17.
  const struct {
    int fps, milliseconds, hundredths;
  } rates[] = {{1, 1000, 100}, {7, 143, 14}, {10, 100, 10}, {24, 42, 4}, {30, 33, 3}, {40, 25, 3}, {60, 17, 2}};
  auto t = SmallFilteredTexture(3);
  const DrawSettings drawn;
  ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
  for (const auto& r : rates) {
    SCOPED_TRACE(std::to_string(r.fps) + " fps");
    TempDir dir;
    ExportSettings e;
    e.PreviewFps = r.fps;
    e.Preview = PreviewFormat::kWebp;
    // Both exports use the base name "p" and differ only by extension, so the GIF export leaves
    // p.webp in place.
    ASSERT_TRUE(ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("p"), ExecutionContext{}));
    e.Preview = PreviewFormat::kGif;
    ASSERT_TRUE(ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("p"), ExecutionContext{}));
    const test::DecodedWebp webp = test::DecodeWebpAnimation(dir.File("p.webp"));
    ASSERT_TRUE(webp.Ok);
    // WebP timestamps are cumulative frame end times, so the k-th frame ends at k times the
    // duration.
    EXPECT_EQ(webp.Timestamps, (std::vector<int>{r.milliseconds, 2 * r.milliseconds, 3 * r.milliseconds}));
    const test::DecodedGif gif = test::DecodeGif(dir.File("p.gif"));
    ASSERT_TRUE(gif.Ok);
    // GIF delays are stored per frame, so all three are the same value.
    EXPECT_EQ(gif.Delays, (std::vector<int>{r.hundredths, r.hundredths, r.hundredths}));
  }
}

}  // namespace
}  // namespace vundral
