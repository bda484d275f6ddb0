// The four shadings per frame (the fifth, caustics, is engine/caustics.cpp)
// and the one dispatch from a draw mode to them. A pass makes a new
// animation image and shades every frame into it; frames are independent, so
// they run in parallel.
#include "engine/shading.h"

#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "engine/caustics.h"
#include "engine/deferred_heights.h"
#include "engine/height_certificate.h"
#include "engine/lit_ramp.h"
#include "engine/memory_budget.h"
#include "engine/parallel.h"
#include "engine/pixel_rules.h"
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

// The frames' method (every frame), into a new animation image that replaces
// the old one once every frame is shaded, so that a failed or cancelled pass
// leaves the texture as it was. Where both images do not fit, the old one is
// released first and a failure leaves no image. An image once made is never
// drawn over: it may be shared with a stage value.
template <class FrameMethod>
Status ShadingPass(TWaterTexture& t, const FrameMethod& method) {
  const std::uint64_t bytes = std::uint64_t(t.Width) * std::uint64_t(t.Height) * std::uint64_t(t.Frames) * 4;
  const std::uint64_t oldBytes = t.Image ? bytes : 0;
  const bool beside = CheckAvailableMemory(bytes, MemoryUse::kAnimationImage).Ok();
  if (!beside) {
    if (Status s = CheckAvailableMemory(bytes > oldBytes ? bytes - oldBytes : 0, MemoryUse::kAnimationImage); !s)
      return s;
    t.Image.reset();
  }
  try {
    auto fresh = std::make_unique<TImage>(t.Width, t.Height, t.Frames);
    method(*fresh);
    t.Image = std::move(fresh);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kAnimationImage);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
  return Status::Success();
}

// Texel i's slopes from the direct method's heights: for a pixel in doubt.
// Neighbouring pixels in doubt share heights (a plateau puts whole patches
// in doubt), so the direct heights made are kept for the frame; the memory
// is taken only once a pixel is in doubt. With a deferred request
// (engine/deferred_heights.h) the pixel and the texels it reads are noted
// instead while noting, and the heights come from it once made.
class ExactSlopes {
 public:
  ExactSlopes(const HeightCertificate& certificate, const HeightField& heights, std::size_t w, std::size_t h,
              DeferredHeights* later = nullptr)
      : certificate_(certificate), heights_(heights), w_(w), h_(h), later_(later) {}

  // False when the pixel was only noted (dX and dY unchanged).
  bool Of(std::size_t x, std::size_t y, std::size_t i, double& dX, double& dY) {
    const std::size_t texels[3] = {i, x + 1 < w_ ? i + 1 : i + 1 - w_, y + 1 < h_ ? i + w_ : x};
    double exact[3];
    if (later_ != nullptr) {
      if (!later_->Made()) {
        later_->NotePixel(i);
        for (std::size_t t : texels)
          if (!certificate_.Known(t, heights_[t])) later_->NoteTexel(t);
        return false;
      }
      for (int k = 0; k < 3; ++k) {
        const std::size_t t = texels[k];
        exact[k] = certificate_.Known(t, heights_[t]) ? heights_[t] : later_->At(t);
      }
      dX = exact[0] - exact[1];
      dY = exact[0] - exact[2];
      return true;
    }
    if (known_.empty()) known_.assign(w_ * h_, std::numeric_limits<double>::quiet_NaN());
    std::size_t missing[3];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
      const std::size_t t = texels[k];
      exact[k] = certificate_.Known(t, heights_[t]) ? heights_[t] : known_[t];
      if (exact[k] != exact[k]) missing[count++] = t;
    }
    if (count > 0) {
      double made[3];
      certificate_.Exact(missing, count, made);
      for (int k = 0; k < count; ++k) known_[missing[k]] = made[k];
      for (int k = 0; k < 3; ++k)
        exact[k] = certificate_.Known(texels[k], heights_[texels[k]]) ? heights_[texels[k]] : known_[texels[k]];
    }
    dX = exact[0] - exact[1];
    dY = exact[0] - exact[2];
    return true;
  }

 private:
  const HeightCertificate& certificate_;
  const HeightField& heights_;
  std::size_t w_, h_;
  DeferredHeights* later_;
  std::vector<double> known_;  // NaN: not made yet
};

// A deferred request's noted pixels made again from the exact heights:
// word(x, y, i) for each.
template <class PixelWord>
void RemakePixels(const TFrame& frame, TImage& image, const DeferredHeights& later, const PixelWord& word) {
  TPixmap& target = image.LockFrame(frame.Index);
  const std::size_t w = std::size_t(frame.Texture->Width);
  for (std::size_t i : later.Pixels()) target.WritePixel(int(i % w), int(i / w), word(i % w, i / w, i));
  image.UnlockFrame(frame.Index);
}

// A slope rule, rule(dX, dY) -> pixel word, over slopes made from the heights
// where they are used: forward differences toward the right and the lower
// neighbour, wrapping. After the FFT method, settled(dX, dY, spreadX,
// spreadY) tells whether the pixel is the same for all slopes within the
// spreads; where not, the slopes come from the direct method's heights.
template <class SlopeRule, class Settled>
void ShadeSlopes(const TFrame& frame, TImage& image, const SlopeRule& rule, const Settled& settled,
                 DeferredHeights* later) {
  const HeightField& heights = *frame.Heightmap;
  const std::size_t w = std::size_t(frame.Texture->Width);
  const std::size_t h = std::size_t(frame.Texture->Height);
  // The right and lower neighbours wrap around without a division per texel.
  const std::size_t wrapBelow = (h - 1) * w;
  const HeightCertificate* c = frame.CertificateOfHeights();
  if (c == nullptr) {
    ShadeFrame(frame, image, [&](int x, int y, std::size_t i) -> Argb {
      const double here = heights[i];
      const double right = std::size_t(x) + 1 < w ? heights[i + 1] : heights[i + 1 - w];
      const double below = std::size_t(y) + 1 < h ? heights[i + w] : heights[i - wrapBelow];
      return rule(here - right, here - below);
    });
    return;
  }
  ExactSlopes exact(*c, heights, w, h, Defers(c) ? later : nullptr);
  if (later != nullptr && later->Made()) {
    RemakePixels(frame, image, *later, [&](std::size_t x, std::size_t y, std::size_t i) {
      double dX = 0.0, dY = 0.0;
      exact.Of(x, y, i, dX, dY);
      return rule(dX, dY);
    });
    return;
  }
  ShadeFrame(frame, image, [&](int x, int y, std::size_t i) -> Argb {
    const std::size_t r = std::size_t(x) + 1 < w ? i + 1 : i + 1 - w;
    const std::size_t b = std::size_t(y) + 1 < h ? i + w : i - wrapBelow;
    const double here = heights[i];
    double dX = here - heights[r];
    double dY = here - heights[b];
    const double spreadX = certain::SlopeSpread(*c, i, here, r, heights[r]);
    const double spreadY = certain::SlopeSpread(*c, i, here, b, heights[b]);
    if ((spreadX > 0.0 || spreadY > 0.0) && !settled(dX, dY, spreadX, spreadY))
      exact.Of(std::size_t(x), std::size_t(y), i, dX, dY);
    return rule(dX, dY);
  });
}

// ShadeSlopes a row at a time: rule(dX, dY, spreadX, spreadY, n, words,
// doubtful) gives the words of a row from its slopes and marks the words in
// doubt (spreads as for ShadeSlopes, 0 without a certificate), for rules
// that work best on many texels at once; pixel(dX, dY) then makes those from
// the direct method's slopes.
template <class RowRule, class PixelRule>
void ShadeSlopeRows(const TFrame& frame, TImage& image, const RowRule& rule, const PixelRule& pixel,
                    DeferredHeights* later) {
  const std::size_t w = std::size_t(frame.Texture->Width);
  const std::size_t h = std::size_t(frame.Texture->Height);
  const HeightCertificate* c = frame.CertificateOfHeights();
  std::vector<double> dX(w), dY(w), spreadX(w, 0.0), spreadY(w, 0.0);
  std::vector<Argb> words(w);
  std::vector<std::uint8_t> doubtful(w, 0);
  std::optional<ExactSlopes> exact;
  if (c != nullptr) exact.emplace(*c, *frame.Heightmap, w, h, Defers(c) ? later : nullptr);
  if (c != nullptr && later != nullptr && later->Made()) {
    RemakePixels(frame, image, *later, [&](std::size_t x, std::size_t y, std::size_t i) {
      double sx = 0.0, sy = 0.0;
      exact->Of(x, y, i, sx, sy);
      return pixel(sx, sy);
    });
    return;
  }
  TPixmap& target = image.LockFrame(frame.Index);
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t row = y * w;
    frame.SlopesOfRow(int(y), dX.data(), dY.data());
    if (c != nullptr) {
      const double* here = frame.Heightmap->data() + row;
      const double* below = frame.Heightmap->data() + (y + 1 < h ? row + w : 0);
      for (std::size_t x = 0; x < w; ++x) {
        const std::size_t r = x + 1 < w ? x + 1 : 0;
        const std::size_t b = (y + 1 < h ? row + w : 0) + x;
        spreadX[x] = certain::SlopeSpread(*c, row + x, here[x], row + r, here[r]);
        spreadY[x] = certain::SlopeSpread(*c, row + x, here[x], b, below[x]);
      }
    }
    rule(dX.data(), dY.data(), spreadX.data(), spreadY.data(), w, words.data(), doubtful.data());
    if (c != nullptr) {
      for (std::size_t x = 0; x < w; ++x) {
        if (doubtful[x] == 0) continue;
        double sx = 0.0, sy = 0.0;
        if (exact->Of(x, y, row + x, sx, sy)) words[x] = pixel(sx, sy);
      }
    }
    for (std::size_t x = 0; x < w; ++x) target.WritePixel(int(x), int(y), words[x]);
  }
  image.UnlockFrame(frame.Index);
}

}  // namespace

// The pixel rules, one per shading, each reading one frame's fields. They are
// shared by the texture's own passes and by the export's shading into a
// separate image.
namespace shading {

void Heightmap(const TFrame& frame, double s, TImage& image, DeferredHeights* later) {
  const TWaterTexture& t = *frame.Texture;
  const HeightField& heights = *frame.Heightmap;
  const HeightCertificate* c = frame.CertificateOfHeights();
  if (!Defers(c)) later = nullptr;
  const auto word = [&](double height) -> Argb {
    double v = (height - t.MinHeight) / (t.MaxHeight - t.MinHeight);
    if (!(v >= 0)) v = 0;
    if (v > 1) v = 1;
    const std::uint32_t c = ChannelByte((v * s) * 255.0);
    return 0xFF000000u + c * 0x010101u;
  };
  if (later != nullptr && later->Made()) {
    RemakePixels(frame, image, *later, [&](std::size_t, std::size_t, std::size_t i) {
      return word(c->Known(i, heights[i]) ? heights[i] : later->At(i));
    });
    return;
  }
  ShadeFrame(frame, image, [&](int, int, std::size_t i) -> Argb {
    double height = heights[i];
    if (c != nullptr &&
        !certain::HeightSampleSettled(height, c->ErrorOf(i, height), t.MinHeight, t.MaxHeight, s, 255.0)) {
      if (later == nullptr) {
        height = c->Exact(i, height);
      } else if (!c->Known(i, height)) {
        later->NotePixel(i);
        later->NoteTexel(i);
      }
    }
    return word(height);
  });
}

void NormalMap(const TFrame& frame, double s, NormalConvention convention, TImage& image, DeferredHeights* later) {
  const TWaterTexture& t = *frame.Texture;
  const double root2 = std::sqrt(2.0);
  // The conventions flip a component's sign after nz is made from both, so
  // blue is the same in all three.
  const bool flipX = convention != NormalConvention::kClassic;
  const bool flipY = convention == NormalConvention::kDirectX;
  // nx moves by at most |s| / MaxDeviation (1 / sqrt 2 of it, in fact) times
  // the slope's spread.
  const double slopeToNormal = std::fabs(s) / t.MaxDeviation;
  ShadeSlopes(
      frame, image,
      [&](double dX, double dY) -> Argb {
        const double a = (dX / t.MaxDeviation) * s;
        const double b = (dY / t.MaxDeviation) * s;
        const double nx = -a / root2;
        const double ny = -b / root2;
        const double nz = std::sqrt(1 - nx * nx - ny * ny);
        const std::uint32_t red = ChannelByte(127.0 + (flipX ? -nx : nx) * 127.0);
        const std::uint32_t green = ChannelByte(127.0 + (flipY ? -ny : ny) * 127.0);
        const std::uint32_t blue = ChannelByte(127.0 + nz * 127.0);
        return 0xFF000000u | red << 16 | green << 8 | blue;
      },
      [&](double dX, double dY, double spreadX, double spreadY) {
        const double nx = -((dX / t.MaxDeviation) * s) / root2;
        const double ny = -((dY / t.MaxDeviation) * s) / root2;
        const double moveX = slopeToNormal * spreadX * (1.0 + 1e-9);
        const double moveY = slopeToNormal * spreadY * (1.0 + 1e-9);
        const double red = 127.0 + (flipX ? -nx : nx) * 127.0;
        const double green = 127.0 + (flipY ? -ny : ny) * 127.0;
        if (!certain::SameTruncation(red, certain::Reach(127.0 * moveX, 127.0 * (1.0 + std::fabs(nx)))) ||
            !certain::SameTruncation(green, certain::Reach(127.0 * moveY, 127.0 * (1.0 + std::fabs(ny)))))
          return false;
        // q = 1 - nx^2 - ny^2 moves by at most (2|nx| + mx) mx + (2|ny| + my)
        // my; sqrt then by at most that over sqrt(q), while q stays above 0.
        if (moveX == 0.0 && moveY == 0.0) return true;
        // Components below 2^-28 square to less than 2^-56, and 1 minus that
        // rounds to 1: blue is 254 for every such pair.
        const double tiny = 3.7252902984619141e-09;  // 2^-28
        if (std::fabs(nx) + moveX <= tiny && std::fabs(ny) + moveY <= tiny) return true;
        const double q = 1 - nx * nx - ny * ny;
        const double moveQ = (2.0 * std::fabs(nx) + moveX) * moveX + (2.0 * std::fabs(ny) + moveY) * moveY +
                             1e-13 * (1.0 + nx * nx + ny * ny);
        if (!(q - moveQ > 0.0)) return false;
        const double nz = std::sqrt(q);
        return certain::SameTruncation(127.0 + nz * 127.0, certain::Reach(127.0 * moveQ / nz, 254.0));
      },
      later);
}

void LitColour(const TFrame& frame, const ReflectionLighting& l, TImage& image, DeferredHeights* later) {
  const TWaterTexture& t = *frame.Texture;
  const LitRamp ramp(l.LightIntensity, l);
  std::vector<double> distances(std::size_t(t.Width)), spreads(std::size_t(t.Width)),
      scratch(2 * std::size_t(t.Width));
  auto distance = [&](double dX, double dY) {
    const double p = (dX / t.MaxDeviation) * l.DeviationFactor - l.LightX;
    const double q = (dY / t.MaxDeviation) * l.DeviationFactor - l.LightY;
    return std::sqrt(p * p + q * q);
  };
  // p and q move by at most |factor| / MaxDeviation times their slope's
  // spread, and the distance, 1-Lipschitz in (p, q), by at most both moves.
  const double slopeToDistance = std::fabs(l.DeviationFactor) / t.MaxDeviation;
  ShadeSlopeRows(
      frame, image,
      [&](const double* dX, const double* dY, const double* spreadX, const double* spreadY, std::size_t n,
          Argb* words, std::uint8_t* doubtful) {
        for (std::size_t i = 0; i < n; ++i) distances[i] = distance(dX[i], dY[i]);
        if (frame.CertificateOfHeights() == nullptr) {
          ramp.Row(distances.data(), n, words, scratch.data());
          return;
        }
        for (std::size_t i = 0; i < n; ++i) {
          const double spread = spreadX[i] + spreadY[i];
          const double scale = std::fabs((dX[i] / t.MaxDeviation) * l.DeviationFactor) + std::fabs(l.LightX) +
                               std::fabs((dY[i] / t.MaxDeviation) * l.DeviationFactor) + std::fabs(l.LightY);
          spreads[i] = spread == 0.0 ? 0.0 : certain::Reach(slopeToDistance * spread, scale);
        }
        ramp.Row(distances.data(), spreads.data(), n, words, doubtful, scratch.data());
      },
      [&](double dX, double dY) { return ramp.Pixel(distance(dX, dY)); }, later);
}

void ReferencePicture(const TFrame& frame, double s, const TImage& picture, TImage& image,
                      DeferredHeights* later) {
  const TWaterTexture& t = *frame.Texture;
  const int wmax = picture.Width() - 1;
  const int hmax = picture.Height() - 1;
  const TPixmap& source = picture.Frame(0);
  auto clamp01 = [](double v) {
    if (!(v >= 0)) v = 0;
    if (v > 1) v = 1;
    return v;
  };
  // The look-up coordinate moves by at most |s| / (2 MaxDeviation) times the
  // slope's spread, times the picture's size; the clamp moves it no farther.
  const double slopeToCoordinate = std::fabs(s) / (2.0 * t.MaxDeviation);
  ShadeSlopes(
      frame, image,
      [&](double dX, double dY) -> Argb {
        const double u = clamp01(((dX / t.MaxDeviation) * s + 1) / 2.0);
        const double v = clamp01(((dY / t.MaxDeviation) * s + 1) / 2.0);
        const int px = int(u * wmax);
        const int py = int(v * hmax);
        return source.ReadPixel(px, py);
      },
      [&](double dX, double dY, double spreadX, double spreadY) {
        auto settled = [&](double slope, double spread, int size) {
          const double a = (slope / t.MaxDeviation) * s;
          const double coordinate = clamp01((a + 1) / 2.0) * size;
          return certain::SameTruncation(
              coordinate, certain::Reach(slopeToCoordinate * spread * size, size * (2.0 + std::fabs(a))));
        };
        return settled(dX, spreadX, wmax) && settled(dY, spreadY, hmax);
      },
      later);
}

// The one place a draw mode picks its pixel rule.
void Frame(const TFrame& frame, const DrawSettings& draw, const ReflectionLighting& light, const TImage* reference,
           TImage& image, DeferredHeights* later) {
  switch (draw.Mode) {
    case DrawMode::kHeightmap:
      return Heightmap(frame, draw.Strength, image, later);
    case DrawMode::kNormalMap:
      return NormalMap(frame, draw.Strength, draw.Normals, image, later);
    case DrawMode::kTexture:
      return LitColour(frame, light, image, later);
    case DrawMode::kReference:
      return ReferencePicture(frame, draw.Strength, *reference, image, later);
    case DrawMode::kCaustics:
      break;  // not a rule per frame: CausticsImage
  }
}

void Frames(const TWaterTexture& t, const DrawSettings& draw, const ReflectionLighting& light,
            const TImage* reference, TImage& image, const ExecutionContext& context) {
  std::vector<const HeightCertificate*> certificates;
  bool defer = false;
  for (const TFrame& f : t.Frame) {
    certificates.push_back(f.CertificateOfHeights());
    defer = defer || Defers(certificates.back());
  }
  if (!defer) {
    ParallelFor(t.Frames, [&](std::int64_t i) { Frame(t.Frame[std::size_t(i)], draw, light, reference, image); },
                context);
    return;
  }
  std::vector<DeferredHeights> later(t.Frame.size());
  ParallelFor(
      t.Frames,
      [&](std::int64_t i) { Frame(t.Frame[std::size_t(i)], draw, light, reference, image, &later[std::size_t(i)]); },
      context);
  bool any = false;
  for (const DeferredHeights& d : later) any = any || !d.Empty();
  if (!any) return;
  MakeDeferred(certificates, later, context);
  // The progress was reported by the frames' loop.
  ParallelFor(
      t.Frames,
      [&](std::int64_t i) {
        DeferredHeights& d = later[std::size_t(i)];
        if (!d.Pixels().empty()) Frame(t.Frame[std::size_t(i)], draw, light, reference, image, &d);
      },
      context.WithProgress({}));
}

}  // namespace shading

ReflectionLighting LightingOf(const DrawSettings& draw) {
  return ReflectionLighting::From(draw.Strength, draw.LightX, draw.LightY, draw.LightIntensity, draw.Ambient,
                                  draw.Light);
}

Expected<std::unique_ptr<TImage>> ShadeNewImage(const TWaterTexture& t, const DrawSettings& draw,
                                                const TImage* reference, const ExecutionContext& context) {
  return ShadeNewImage(t, draw, reference, MemoryUse::kExportImage, context);
}

Expected<std::unique_ptr<TImage>> ShadeNewImage(const TWaterTexture& t, const DrawSettings& draw,
                                                const TImage* reference, MemoryUse use,
                                                const ExecutionContext& context) {
  if (draw.Mode == DrawMode::kCaustics) return CausticsImage(t, CausticsOf(draw), context);
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  for (const TFrame& f : t.Frame)
    if (!f.Heightmap || f.Heightmap->size() != texels) return Fail(ErrorCode::kHeightsNotKept);
  if (draw.Mode == DrawMode::kReference && reference == nullptr)
    return Fail(ErrorCode::kNoReferencePicture);
  const std::uint64_t bytes =
      std::uint64_t(t.Width) * std::uint64_t(t.Height) * std::uint64_t(t.Frames) * 4;
  if (Status s = CheckAvailableMemory(bytes, use); !s) return s;
  const ReflectionLighting light = LightingOf(draw);
  try {
    auto image = std::make_unique<TImage>(t.Width, t.Height, t.Frames);
    shading::Frames(t, draw, light, reference, *image, context);
    return image;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(use);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

Status TWaterTexture::Shade(const DrawSettings& draw, const TImage* reference, const ExecutionContext& context) {
  if (draw.Mode == DrawMode::kCaustics) {
    // The old image is released first where both would not fit.
    auto image = CausticsImage(*this, CausticsOf(draw), context);
    if (!image && image.AsStatus().Code() == ErrorCode::kOutOfMemory && Image) {
      Image.reset();
      image = CausticsImage(*this, CausticsOf(draw), context);
    }
    if (!image) return image.AsStatus();
    Image = std::move(image).Value();
    return Status::Success();
  }
  if (draw.Mode == DrawMode::kReference && reference == nullptr) return Fail(ErrorCode::kNoReferencePicture);
  const ReflectionLighting light = LightingOf(draw);
  if (Status s = ShadingPass(
          *this, [&](TImage& image) { shading::Frames(*this, draw, light, reference, image, context); });
      !s)
    return s;
  // The lighting the image was made with, kept once the image is complete.
  if (draw.Mode == DrawMode::kTexture) SetLighting(light);
  return Status::Success();
}

Status TWaterTexture::DrawHeightmap(double s, const ExecutionContext& context) {
  DrawSettings draw;
  draw.Mode = DrawMode::kHeightmap;
  draw.Strength = s;
  return Shade(draw, nullptr, context);
}

Status TWaterTexture::DrawNormalMap(double s, const ExecutionContext& context) {
  return DrawNormalMap(s, NormalConvention::kClassic, context);
}

Status TWaterTexture::DrawNormalMap(double s, NormalConvention convention, const ExecutionContext& context) {
  DrawSettings draw;
  draw.Mode = DrawMode::kNormalMap;
  draw.Strength = s;
  draw.Normals = convention;
  return Shade(draw, nullptr, context);
}

Status TWaterTexture::DrawReflection(double deviationFactor, double lightX, double lightY,
                                     double lightIntensity, Argb colorAmbient, Argb colorLight,
                                     const ExecutionContext& context) {
  DrawSettings draw;
  draw.Mode = DrawMode::kTexture;
  draw.Strength = deviationFactor;
  draw.LightX = lightX;
  draw.LightY = lightY;
  draw.LightIntensity = lightIntensity;
  draw.Ambient = colorAmbient;
  draw.Light = colorLight;
  return Shade(draw, nullptr, context);
}

Status TWaterTexture::DrawTexture(double s, const TImage& picture, const ExecutionContext& context) {
  DrawSettings draw;
  draw.Mode = DrawMode::kReference;
  draw.Strength = s;
  return Shade(draw, &picture, context);
}

}  // namespace vundral
