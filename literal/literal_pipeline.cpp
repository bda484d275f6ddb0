/*
 * Renders a whole water texture strip in one pass. It makes the waves from a fresh random source
 * and sums them into per-frame height fields, optionally filtering each frame. It turns the
 * heights into wrapped forward-difference slopes, shades each texel against a fixed light and
 * writes the frames side by side as one RGBA PNG. The slope scale is a single maximum taken over
 * every frame, so all frames share one normalisation. Each step reads only the vectors the step
 * before it filled, so the order of the loops matters.
 */
#include "literal_pipeline.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "engine/random_source.h"
#include "literal_reference.h"

namespace vundral::literal {
namespace {

// Keeps the low eight bits of the value truncated toward zero: 255.9 gives 255, 256 gives 0 and -1
// gives 255. NaN, infinities and magnitudes of 9.2e18 or more, which would not fit an int64, give
// 0.
std::uint32_t Byte(double v) {
  if (!(std::fabs(v) < 9.2e18)) return 0;
  return std::uint32_t(std::int64_t(v)) & 0xFFu;
}

bool WritePng(const std::vector<std::uint8_t>& rgba, int width, int height, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here; both libpng structures and the file are released
  // and the write counts as failed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 5);
  png_write_info(png, info);
  // Each row starts width*4 bytes after the previous one, so rgba must hold at least
  // width*height*4 bytes.
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgba.data() + std::size_t(y) * std::size_t(width) * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A failing close, for example on a full disk, also counts as a failed write.
  return std::fclose(file) == 0;
}

}  // namespace

bool RunTexturePipeline(const WaterParameters& p, BlurKind blur, int radius, const std::string& path) {
  RandomSource random;
  auto created = TWaterTexture::Create(p, random, ExecutionContext{});  // the waves only
  if (!created) return false;
  const TWaterTexture& t = *created.Value();
  const int W = p.Width, H = p.Height, F = p.Frames;

  std::vector<std::vector<double>> heights = Synthesis(t);
  for (auto& frame : heights) {
    if (blur == BlurKind::kGauss) frame = BlurGauss(frame, W, H, radius);
    if (blur == BlurKind::kAverage) frame = BlurAV(frame, W, H, radius);
  }

  std::vector<std::vector<double>> slopes(std::size_t(F), std::vector<double>(std::size_t(W) * H * 2));
  double maxDeviation = 0.0;
  for (int k = 0; k < F; ++k)
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const std::vector<double>& h = heights[std::size_t(k)];
        const double here = h[std::size_t(x + y * W)];
        // The differences wrap at the right and bottom edges, so the last column compares against
        // the first, as in a tiling texture.
        const double dX = here - h[std::size_t((x + 1) % W + y * W)];
        const double dY = here - h[std::size_t(x + ((y + 1) % H) * W)];
        slopes[std::size_t(k)][std::size_t(x + y * W) * 2] = dX;
        slopes[std::size_t(k)][std::size_t(x + y * W) * 2 + 1] = dY;
        maxDeviation = std::fmax(maxDeviation, std::fmax(std::fabs(dX), std::fabs(dY)));
      }

  // The draw dialog's defaults: strength 1, light (0.2, 0.2) in single
  // precision, intensity 4, ambient 0xFF0088FF, light 0xFFFFFFFF.
  const DrawSettings d;
  const int base[4] = {0xFF, 0x00, 0x88, 0xFF};
  const int top[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // Frames sit side by side: with W=4 and F=3 the strip is 12 texels wide, and texel (2,1) of
  // frame 1 starts at byte (1*12+1*4+2)*4=72.
  const int stripWidth = W * F;
  std::vector<std::uint8_t> strip(std::size_t(stripWidth) * H * 4);
  for (int k = 0; k < F; ++k)
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const std::size_t i = std::size_t(x + y * W);
        const double pp = (slopes[std::size_t(k)][2 * i] / maxDeviation) * d.Strength - d.LightX;
        const double q = (slopes[std::size_t(k)][2 * i + 1] / maxDeviation) * d.Strength - d.LightY;
        const double dist = std::sqrt(pp * pp + q * q);
        double e = 0;
        // Outside the unit disc around the light the texel keeps the base colour. At dist 0, g is
        // 1, the cosine term is -1 and e reaches 1, so the texel gets the full top colour.
        if (dist <= 1) {
          const double g = std::pow(1 - dist, d.LightIntensity);
          e = std::fmin((1 - std::cos(g * 180.0 * 0.017453292519943295)) * 0.5, 1.0);
        }
        std::uint8_t* px = strip.data() + (std::size_t(y) * stripWidth + std::size_t(k) * W + x) * 4;
        // base and top are stored alpha first, so this reorder writes R, G, B, A as the PNG
        // expects; with these values red runs from 0x00 toward 0xFF as e grows.
        const int order[4] = {1, 2, 3, 0};  // red, green, blue, alpha
        for (int c = 0; c < 4; ++c)
          px[c] = std::uint8_t(Byte(base[order[c]] + (top[order[c]] - base[order[c]]) * e));
      }
  return WritePng(strip, stripWidth, H, path);
}

}  // namespace vundral::literal
