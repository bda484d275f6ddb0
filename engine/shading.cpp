// The four shadings. A pass makes a new animation image and shades every
// frame into it; frames are independent, so they run in parallel.
#include <cmath>
#include <new>
#include <vector>

#include "engine/lit_ramp.h"
#include "engine/memory_budget.h"
#include "engine/parallel.h"
#include "engine/pixel_rules.h"
#include "engine/shading.h"
#include "engine/water_texture.h"

namespace vundral {
namespace {

// The frame loop: rows outside, columns inside; pixel(x, y, i) gives the word
// of texel i = x + y * Width. The target is the texture's own image or one
// made for an export.
template <class PixelWord>
void ShadeFrame(const TFrame& frame, TImage& image, const PixelWord& pixel) {
  TPixmap& target = image.LockFrame(frame.Index);
  const int w = frame.Texture->Width;
  const int h = frame.Texture->Height;
  for (int y = 0; y < h; ++y) {
    const std::size_t row = std::size_t(y) * std::size_t(w);
    for (int x = 0; x < w; ++x) target.WritePixel(x, y, pixel(x, y, row + std::size_t(x)));
  }
  image.UnlockFrame(frame.Index);
}

// The frame method on every frame, into a new animation image that replaces
// the old one once every frame is shaded, so that a failed or cancelled pass
// leaves the texture as it was. Where both images do not fit, the old one is
// drawn over instead (every pass writes every pixel) and a failure leaves no
// image.
template <class FrameMethod>
Status ShadingPass(TWaterTexture& t, const FrameMethod& method, const ExecutionContext& context) {
  const std::uint64_t bytes =
      std::uint64_t(t.Width) * std::uint64_t(t.Height) * std::uint64_t(t.Frames) * 4;
  const bool sameSize = t.Image && t.Image->Width() == t.Width && t.Image->Height() == t.Height &&
                        t.Image->Frames() == t.Frames;
  const std::uint64_t oldBytes = t.Image ? bytes : 0;
  const bool beside = CheckAvailableMemory(bytes, MemoryUse::kAnimationImage).Ok();
  if (!beside) {
    if (Status s = CheckAvailableMemory(bytes > oldBytes ? bytes - oldBytes : 0, MemoryUse::kAnimationImage); !s)
      return s;
    if (!sameSize) t.Image.reset();
  }
  try {
    std::unique_ptr<TImage> fresh;
    if (beside || !sameSize) fresh = std::make_unique<TImage>(t.Width, t.Height, t.Frames);
    TImage& target = fresh ? *fresh : *t.Image;
    ParallelFor(t.Frames, [&](std::int64_t i) { method(t.Frame[std::size_t(i)], target); }, context);
    if (fresh) t.Image = std::move(fresh);
  } catch (const std::bad_alloc&) {
    if (!beside) t.Image.reset();
    return OutOfMemory(MemoryUse::kAnimationImage);
  } catch (const JobCancelled&) {
    if (!beside) t.Image.reset();
    return Cancelled();
  }
  return Status::Success();
}

// A slope rule, rule(dX, dY) -> pixel word, over slopes made from the heights
// where they are used: forward differences toward the right and the lower
// neighbour, wrapping.
template <class SlopeRule>
void ShadeSlopes(const TFrame& frame, TImage& image, const SlopeRule& rule) {
  const HeightField& heights = *frame.Heightmap;
  const std::size_t w = std::size_t(frame.Texture->Width);
  const std::size_t h = std::size_t(frame.Texture->Height);
  // The right and lower neighbours wrap around without a division per texel.
  const std::size_t wrapBelow = (h - 1) * w;
  ShadeFrame(frame, image, [&](int x, int y, std::size_t i) -> Argb {
    const double here = heights[i];
    const double right = std::size_t(x) + 1 < w ? heights[i + 1] : heights[i + 1 - w];
    const double below = std::size_t(y) + 1 < h ? heights[i + w] : heights[i - wrapBelow];
    return rule(here - right, here - below);
  });
}

// ShadeSlopes a row at a time: rule(dX, dY, n, words) gives the words of a
// row from its slopes, for rules that work best on many texels at once.
template <class RowRule>
void ShadeSlopeRows(const TFrame& frame, TImage& image, const RowRule& rule) {
  const std::size_t w = std::size_t(frame.Texture->Width);
  const std::size_t h = std::size_t(frame.Texture->Height);
  std::vector<double> dX(w), dY(w);
  std::vector<Argb> words(w);
  TPixmap& target = image.LockFrame(frame.Index);
  for (std::size_t y = 0; y < h; ++y) {
    frame.SlopesOfRow(int(y), dX.data(), dY.data());
    rule(dX.data(), dY.data(), w, words.data());
    for (std::size_t x = 0; x < w; ++x) target.WritePixel(int(x), int(y), words[x]);
  }
  image.UnlockFrame(frame.Index);
}

}  // namespace

// The pixel rules, one per shading, each reading one frame's fields. They are
// shared by the texture's own passes and by the export's shading into a
// separate image.
namespace shading {

void Heightmap(const TFrame& frame, double s, TImage& image) {
  const TWaterTexture& t = *frame.Texture;
  const HeightField& heights = *frame.Heightmap;
  ShadeFrame(frame, image, [&](int, int, std::size_t i) -> Argb {
    double v = (heights[i] - t.MinHeight) / (t.MaxHeight - t.MinHeight);
    if (!(v >= 0)) v = 0;
    if (v > 1) v = 1;
    const std::uint32_t c = ChannelByte((v * s) * 255.0);
    return 0xFF000000u + c * 0x010101u;
  });
}

void NormalMap(const TFrame& frame, double s, NormalConvention convention, TImage& image) {
  const TWaterTexture& t = *frame.Texture;
  const double root2 = std::sqrt(2.0);
  // The conventions flip a component's sign after nz is made from both, so
  // blue is the same in all three.
  const bool flipX = convention != NormalConvention::kClassic;
  const bool flipY = convention == NormalConvention::kDirectX;
  ShadeSlopes(frame, image, [&](double dX, double dY) -> Argb {
    const double a = (dX / t.MaxDeviation) * s;
    const double b = (dY / t.MaxDeviation) * s;
    const double nx = -a / root2;
    const double ny = -b / root2;
    const double nz = std::sqrt(1 - nx * nx - ny * ny);
    const std::uint32_t red = ChannelByte(127.0 + (flipX ? -nx : nx) * 127.0);
    const std::uint32_t green = ChannelByte(127.0 + (flipY ? -ny : ny) * 127.0);
    const std::uint32_t blue = ChannelByte(127.0 + nz * 127.0);
    return 0xFF000000u | red << 16 | green << 8 | blue;
  });
}

ReflectionLight ReflectionLight::From(double deviationFactor, double lightX, double lightY,
                                      double lightIntensity, Argb colorAmbient, Argb colorLight) {
  ReflectionLight l;
  l.DeviationFactor = deviationFactor;
  l.LightX = lightX;
  l.LightY = lightY;
  l.LightIntensity = lightIntensity;
  l.BaseAlpha = std::int32_t(AlphaOf(colorAmbient));
  l.BaseRed = std::int32_t(RedOf(colorAmbient));
  l.BaseGreen = std::int32_t(GreenOf(colorAmbient));
  l.BaseBlue = std::int32_t(BlueOf(colorAmbient));
  l.DeltaAlpha = std::int32_t(AlphaOf(colorLight)) - l.BaseAlpha;
  l.DeltaRed = std::int32_t(RedOf(colorLight)) - l.BaseRed;
  l.DeltaGreen = std::int32_t(GreenOf(colorLight)) - l.BaseGreen;
  l.DeltaBlue = std::int32_t(BlueOf(colorLight)) - l.BaseBlue;
  return l;
}

void Reflection(const TFrame& frame, const ReflectionLight& l, TImage& image) {
  const TWaterTexture& t = *frame.Texture;
  const LitRamp ramp(l.LightIntensity, l);
  std::vector<double> distances(std::size_t(t.Width)), scratch(2 * std::size_t(t.Width));
  ShadeSlopeRows(frame, image, [&](const double* dX, const double* dY, std::size_t n, Argb* words) {
    for (std::size_t i = 0; i < n; ++i) {
      const double p = (dX[i] / t.MaxDeviation) * l.DeviationFactor - l.LightX;
      const double q = (dY[i] / t.MaxDeviation) * l.DeviationFactor - l.LightY;
      distances[i] = std::sqrt(p * p + q * q);
    }
    ramp.Row(distances.data(), n, words, scratch.data());
  });
}

void Reference(const TFrame& frame, double s, const TImage& picture, TImage& image) {
  const TWaterTexture& t = *frame.Texture;
  const int wmax = picture.Width() - 1;
  const int hmax = picture.Height() - 1;
  const TPixmap& source = picture.Frame(0);
  auto clamp01 = [](double v) {
    if (!(v >= 0)) v = 0;
    if (v > 1) v = 1;
    return v;
  };
  ShadeSlopes(frame, image, [&](double dX, double dY) -> Argb {
    const double u = clamp01(((dX / t.MaxDeviation) * s + 1) / 2.0);
    const double v = clamp01(((dY / t.MaxDeviation) * s + 1) / 2.0);
    const int px = int(u * wmax);
    const int py = int(v * hmax);
    return source.ReadPixel(px, py);
  });
}

}  // namespace shading

void TFrame::DrawHeightmap(double s) { shading::Heightmap(*this, s, *Texture->Image); }

void TFrame::DrawDeviationmapAsNormalMap(double s) {
  DrawDeviationmapAsNormalMap(s, NormalConvention::kClassic);
}

void TFrame::DrawDeviationmapAsNormalMap(double s, NormalConvention convention) {
  shading::NormalMap(*this, s, convention, *Texture->Image);
}

void TFrame::DrawDeviationmapByValues() {
  const TWaterTexture& t = *Texture;
  shading::ReflectionLight l;
  l.DeviationFactor = t.DeviationFactor;
  l.LightX = t.LightX;
  l.LightY = t.LightY;
  l.LightIntensity = t.LightIntensity;
  l.BaseAlpha = t.ColorBaseAlpha;
  l.BaseRed = t.ColorBaseRed;
  l.BaseGreen = t.ColorBaseGreen;
  l.BaseBlue = t.ColorBaseBlue;
  l.DeltaAlpha = t.ColorDeltaAlpha;
  l.DeltaRed = t.ColorDeltaRed;
  l.DeltaGreen = t.ColorDeltaGreen;
  l.DeltaBlue = t.ColorDeltaBlue;
  shading::Reflection(*this, l, *Texture->Image);
}

void TFrame::DrawDeviationmapByTexture(double s, const TImage& picture) {
  shading::Reference(*this, s, picture, *Texture->Image);
}

Expected<std::unique_ptr<TImage>> ShadeNewImage(const TWaterTexture& t, const DrawSettings& draw,
                                                const TImage* reference, const ExecutionContext& context) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  for (const TFrame& f : t.Frame)
    if (!f.Heightmap || f.Heightmap->size() != texels) return Fail(ErrorCode::kHeightsNotKept);
  if (draw.Mode == DrawMode::kReference && reference == nullptr)
    return Fail(ErrorCode::kNoReferencePicture);
  const std::uint64_t bytes =
      std::uint64_t(t.Width) * std::uint64_t(t.Height) * std::uint64_t(t.Frames) * 4;
  if (Status s = CheckAvailableMemory(bytes, MemoryUse::kExportImage); !s) return s;
  const shading::ReflectionLight light = shading::ReflectionLight::From(
      draw.Strength, draw.LightX, draw.LightY, draw.LightIntensity, draw.Ambient, draw.Light);
  try {
    auto image = std::make_unique<TImage>(t.Width, t.Height, t.Frames);
    ParallelFor(
        t.Frames,
        [&](std::int64_t i) {
          const TFrame& f = t.Frame[std::size_t(i)];
          switch (draw.Mode) {
            case DrawMode::kHeightmap:
              return shading::Heightmap(f, draw.Strength, *image);
            case DrawMode::kNormalMap:
              return shading::NormalMap(f, draw.Strength, draw.Normals, *image);
            case DrawMode::kTexture:
              return shading::Reflection(f, light, *image);
            case DrawMode::kReference:
              return shading::Reference(f, draw.Strength, *reference, *image);
          }
        },
        context);
    return image;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kExportImage);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

Status TWaterTexture::DrawHeightmap(double s, const ExecutionContext& context) {
  return ShadingPass(*this, [s](TFrame& f, TImage& image) { shading::Heightmap(f, s, image); }, context);
}

Status TWaterTexture::DrawNormalMap(double s, const ExecutionContext& context) {
  return DrawNormalMap(s, NormalConvention::kClassic, context);
}

Status TWaterTexture::DrawNormalMap(double s, NormalConvention convention, const ExecutionContext& context) {
  return ShadingPass(*this, [s, convention](TFrame& f, TImage& image) { shading::NormalMap(f, s, convention, image); },
                     context);
}

Status TWaterTexture::DrawReflection(double deviationFactor, double lightX, double lightY,
                                     double lightIntensity, Argb colorAmbient, Argb colorLight,
                                     const ExecutionContext& context) {
  const shading::ReflectionLight l = shading::ReflectionLight::From(
      deviationFactor, lightX, lightY, lightIntensity, colorAmbient, colorLight);
  if (Status s = ShadingPass(*this, [&l](TFrame& f, TImage& image) { shading::Reflection(f, l, image); }, context);
      !s)
    return s;
  // The lighting the image was made with, kept once the image is complete.
  DeviationFactor = l.DeviationFactor;
  LightX = l.LightX;
  LightY = l.LightY;
  LightIntensity = l.LightIntensity;
  ColorAmbient = colorAmbient;
  ColorLight = colorLight;
  ColorBaseAlpha = l.BaseAlpha;
  ColorBaseRed = l.BaseRed;
  ColorBaseGreen = l.BaseGreen;
  ColorBaseBlue = l.BaseBlue;
  ColorDeltaAlpha = l.DeltaAlpha;
  ColorDeltaRed = l.DeltaRed;
  ColorDeltaGreen = l.DeltaGreen;
  ColorDeltaBlue = l.DeltaBlue;
  return Status::Success();
}

Status TWaterTexture::DrawTexture(double s, const TImage& picture, const ExecutionContext& context) {
  return ShadingPass(*this, [s, &picture](TFrame& f, TImage& image) { shading::Reference(f, s, picture, image); },
                     context);
}

}  // namespace vundral
