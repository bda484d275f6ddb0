// The four shadings. A pass makes a new animation image and shades every
// frame into it; frames are independent, so they run in parallel.
#include <cmath>
#include <new>

#include "engine/memory_budget.h"
#include "engine/parallel.h"
#include "engine/pixel_rules.h"
#include "engine/water_texture.h"

namespace vundral {
namespace {

constexpr double kDegree = 0.017453292519943295;

// The frame loop: rows outside, columns inside; pixel(x, y, i) gives the word
// of texel i = x + y * Width.
template <class PixelWord>
void ShadeFrame(TFrame& frame, const PixelWord& pixel) {
  TImage& image = *frame.Texture->Image;
  TPixmap& target = image.LockFrame(frame.Index);
  const int w = frame.Texture->Width;
  const int h = frame.Texture->Height;
  for (int y = 0; y < h; ++y) {
    const std::size_t row = std::size_t(y) * std::size_t(w);
    for (int x = 0; x < w; ++x) target.WritePixel(x, y, pixel(x, y, row + std::size_t(x)));
  }
  image.UnlockFrame(frame.Index);
}

// A new animation image, then the frame method on every frame.
template <class FrameMethod>
Status ShadingPass(TWaterTexture& t, const FrameMethod& method, const Progress& progress) {
  const std::uint64_t bytes =
      std::uint64_t(t.Width) * std::uint64_t(t.Height) * std::uint64_t(t.Frames) * 4;
  // The old image is drawn over or released before the new one is made, so
  // its bytes count as available; when even that is not enough, it stays.
  const std::uint64_t oldBytes = t.Image ? bytes : 0;
  if (Status s = CheckAvailableMemory(bytes > oldBytes ? bytes - oldBytes : 0, "the animation image"); !s)
    return s;
  // Every pass writes every pixel, so an image of the same size is reused.
  const bool sameSize = t.Image && t.Image->Width() == t.Width && t.Image->Height() == t.Height &&
                        t.Image->Frames() == t.Frames;
  if (!sameSize) t.Image.reset();
  try {
    if (!sameSize) t.Image = std::make_unique<TImage>(t.Width, t.Height, t.Frames);
    ParallelFor(t.Frames, [&](std::int64_t i) { method(t.Frame[std::size_t(i)]); }, progress);
  } catch (const std::bad_alloc&) {
    t.Image.reset();
    return Status::Failure("not enough memory for the animation image");
  }
  return Status::Success();
}

}  // namespace

void TFrame::DrawHeightmap(double s) {
  const TWaterTexture& t = *Texture;
  const HeightField& heights = *Heightmap;
  ShadeFrame(*this, [&](int, int, std::size_t i) -> Argb {
    double v = (heights[i] - t.MinHeight) / (t.MaxHeight - t.MinHeight);
    if (!(v >= 0)) v = 0;
    if (v > 1) v = 1;
    const std::uint32_t c = ChannelByte((v * s) * 255.0);
    return 0xFF000000u + c * 0x010101u;
  });
}

namespace {

// The slope-based pixel rules, as functions of a texel's two slopes.
struct NormalRule {
  const TWaterTexture& t;
  double s;
  double root2 = std::sqrt(2.0);
  Argb operator()(double dX, double dY) const {
    const double a = (dX / t.MaxDeviation) * s;
    const double b = (dY / t.MaxDeviation) * s;
    const double nx = -a / root2;
    const double ny = -b / root2;
    const double nz = std::sqrt(1 - nx * nx - ny * ny);
    const std::uint32_t red = ChannelByte(127.0 + nx * 127.0);
    const std::uint32_t green = ChannelByte(127.0 + ny * 127.0);
    const std::uint32_t blue = ChannelByte(127.0 + nz * 127.0);
    return 0xFF000000u | red << 16 | green << 8 | blue;
  }
};

struct ReflectionRule {
  const TWaterTexture& t;
  Argb operator()(double dX, double dY) const {
    const double p = (dX / t.MaxDeviation) * t.DeviationFactor - t.LightX;
    const double q = (dY / t.MaxDeviation) * t.DeviationFactor - t.LightY;
    const double d = std::sqrt(p * p + q * q);
    double e;
    if (d > 1) {
      e = 0;
    } else {
      const double g = std::pow(1 - d, t.LightIntensity);
      e = (1 - std::cos(g * 180.0 * kDegree)) * 0.5;
      if (e > 1) e = 1;
    }
    const std::uint32_t alpha = ChannelByte(t.ColorBaseAlpha + t.ColorDeltaAlpha * e);
    const std::uint32_t red = ChannelByte(t.ColorBaseRed + t.ColorDeltaRed * e);
    const std::uint32_t green = ChannelByte(t.ColorBaseGreen + t.ColorDeltaGreen * e);
    const std::uint32_t blue = ChannelByte(t.ColorBaseBlue + t.ColorDeltaBlue * e);
    return alpha << 24 | red << 16 | green << 8 | blue;
  }
};

struct PictureRule {
  const TWaterTexture& t;
  double s;
  const TImage& picture;
  static double Clamp01(double v) {
    if (!(v >= 0)) v = 0;
    if (v > 1) v = 1;
    return v;
  }
  Argb operator()(double dX, double dY) const {
    const double u = Clamp01(((dX / t.MaxDeviation) * s + 1) / 2.0);
    const double v = Clamp01(((dY / t.MaxDeviation) * s + 1) / 2.0);
    const int px = int(u * (picture.Width() - 1));
    const int py = int(v * (picture.Height() - 1));
    return picture.Frame(0).ReadPixel(px, py);
  }
};

// A slope rule over the frame's slope map.
template <class Rule>
void ShadeFromSlopeMap(TFrame& frame, const Rule& rule) {
  const SlopeMap& slopes = frame.Deviationmap;
  ShadeFrame(frame, [&](int, int, std::size_t i) -> Argb { return rule(slopes[2 * i], slopes[2 * i + 1]); });
}

// A slope rule over slopes made from the heights where they are used: the
// same differences as the slope map's, never stored.
template <class Rule>
void ShadeFromHeights(TFrame& frame, const Rule& rule) {
  const HeightField& heights = *frame.Heightmap;
  const std::size_t w = std::size_t(frame.Texture->Width);
  const std::size_t h = std::size_t(frame.Texture->Height);
  // The right and lower neighbours wrap around without a division per texel.
  const std::size_t wrapBelow = (h - 1) * w;
  ShadeFrame(frame, [&](int x, int y, std::size_t i) -> Argb {
    const double here = heights[i];
    const double right = std::size_t(x) + 1 < w ? heights[i + 1] : heights[i + 1 - w];
    const double below = std::size_t(y) + 1 < h ? heights[i + w] : heights[i - wrapBelow];
    return rule(here - right, here - below);
  });
}

// From the slope map when the frame has one, otherwise from the heights.
template <class Rule>
void ShadeSlopes(TFrame& frame, const Rule& rule) {
  if (frame.Deviationmap.empty()) ShadeFromHeights(frame, rule);
  else ShadeFromSlopeMap(frame, rule);
}

}  // namespace

void TFrame::DrawDeviationmapAsNormalMap(double s) { ShadeSlopes(*this, NormalRule{*Texture, s}); }
void TFrame::DrawDeviationmapByValues() { ShadeSlopes(*this, ReflectionRule{*Texture}); }
void TFrame::DrawDeviationmapByTexture(double s, const TImage& picture) {
  ShadeSlopes(*this, PictureRule{*Texture, s, picture});
}

Status TWaterTexture::DrawHeightmap(double s, const Progress& progress) {
  return ShadingPass(*this, [s](TFrame& f) { f.DrawHeightmap(s); }, progress);
}

Status TWaterTexture::DrawNormalMap(double s, const Progress& progress) {
  return ShadingPass(*this, [s](TFrame& f) { f.DrawDeviationmapAsNormalMap(s); }, progress);
}

Status TWaterTexture::DrawReflection(double deviationFactor, double lightX, double lightY,
                                     double lightIntensity, Argb colorAmbient, Argb colorLight,
                                     const Progress& progress) {
  DeviationFactor = deviationFactor;
  LightX = lightX;
  LightY = lightY;
  LightIntensity = lightIntensity;
  ColorAmbient = colorAmbient;
  ColorLight = colorLight;
  ColorBaseAlpha = std::int32_t(AlphaOf(colorAmbient));
  ColorBaseRed = std::int32_t(RedOf(colorAmbient));
  ColorBaseGreen = std::int32_t(GreenOf(colorAmbient));
  ColorBaseBlue = std::int32_t(BlueOf(colorAmbient));
  ColorDeltaAlpha = std::int32_t(AlphaOf(colorLight)) - ColorBaseAlpha;
  ColorDeltaRed = std::int32_t(RedOf(colorLight)) - ColorBaseRed;
  ColorDeltaGreen = std::int32_t(GreenOf(colorLight)) - ColorBaseGreen;
  ColorDeltaBlue = std::int32_t(BlueOf(colorLight)) - ColorBaseBlue;
  return ShadingPass(*this, [](TFrame& f) { f.DrawDeviationmapByValues(); }, progress);
}

Status TWaterTexture::DrawTexture(double s, const TImage& picture, const Progress& progress) {
  return ShadingPass(*this, [s, &picture](TFrame& f) { f.DrawDeviationmapByTexture(s, picture); },
                     progress);
}

}  // namespace vundral
