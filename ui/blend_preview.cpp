/*
 * Blends frame k of an image toward the next frame by a weight b, one byte channel at a time, and
 * can then light the blended normal map. BlendPixmaps copies each channel of both pixmaps into the
 * double planes p0 and p1, passes them to BlendField with the mode and vectors, and writes the
 * rounded, clamped result back into that channel of out. BlendPreview keeps its output images and
 * three scratch vectors between calls, and it makes a new image only when the source size changes.
 */
#include "ui/blend_preview.h"

#include <cmath>

namespace vundral::ui {

void BlendPixmaps(const TPixmap& f0, const TPixmap& f1, double b, BlendMode mode, const MotionField* v0,
                  const MotionField* v1, TPixmap& out, std::vector<double>& p0, std::vector<double>& p1,
                  std::vector<double>& blended) {
  // Sizes come from f0 alone; f1 and out are read and written as if they were the same size.
  const int w = f0.Width(), h = f0.Height();
  const std::size_t texels = std::size_t(w) * std::size_t(h);
  // resize keeps the capacity, so repeated calls at one size do not allocate again.
  p0.resize(texels);
  p1.resize(texels);
  blended.resize(texels);
  VectorView m0, m1;
  if (mode == BlendMode::kMotion && v0 != nullptr && v1 != nullptr) {
    m0 = {v0->X.data(), v0->Y.data()};
    m1 = {v1->X.data(), v1->Y.data()};
  } else if (mode == BlendMode::kMotion) {
    mode = BlendMode::kCrossfade;  // no vectors: nothing to move along
  }
  // The bytes R, G, B, A of every pixel, one channel at a time.
  for (int c = 0; c < TPixmap::kBytesPerPixel; ++c) {
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* r0 = f0.Row(y);
      const std::uint8_t* r1 = f1.Row(y);
      for (int x = 0; x < w; ++x) {
        // Four bytes per pixel: for example, x = 3 and c = 2 read byte 14 of the row.
        p0[std::size_t(y) * std::size_t(w) + std::size_t(x)] = r0[std::size_t(x) * 4 + std::size_t(c)];
        p1[std::size_t(y) * std::size_t(w) + std::size_t(x)] = r1[std::size_t(x) * 4 + std::size_t(c)];
      }
    }
    BlendField(mode, p0.data(), p1.data(), m0, m1, w, h, b, blended.data());
    for (int y = 0; y < h; ++y) {
      std::uint8_t* row = out.Row(y);
      for (int x = 0; x < w; ++x) {
        // Round half up, then clamp: 127.5 gives 128, 300.2 gives 255, and -0.3 gives 0.
        double v = std::floor(blended[std::size_t(y) * std::size_t(w) + std::size_t(x)] + 0.5);
        v = v < 0 ? 0 : v > 255 ? 255 : v;
        row[std::size_t(x) * 4 + std::size_t(c)] = std::uint8_t(v);
      }
    }
  }
}

const TImage& BlendPreview::Blend(const TImage& source, int k, double b, BlendMode mode, const MotionField* v0,
                                  const MotionField* v1) {
  if (!out_ || out_->Width() != source.Width() || out_->Height() != source.Height())
    out_ = std::make_unique<TImage>(source.Width(), source.Height(), 1);
  const int frames = source.Frames();
  TPixmap& target = out_->LockFrame(0);
  // The last frame wraps to frame 0: with frames = 8 and k = 7, frame 7 blends toward frame 0.
  BlendPixmaps(source.Frame(k), source.Frame((k + 1) % frames), b, mode, v0, v1, target, p0_, p1_, blended_);
  out_->UnlockFrame(0);
  return *out_;
}

const TImage& BlendPreview::BlendLit(const TImage& normals, int k, double b, BlendMode mode, const MotionField* v0,
                                     const MotionField* v1, NormalConvention convention, const LitLight& light) {
  // blended refers to out_, so the next Blend or BlendLit call overwrites both results.
  const TImage& blended = Blend(normals, k, b, mode, v0, v1);
  if (!lit_ || lit_->Width() != normals.Width() || lit_->Height() != normals.Height())
    lit_ = std::make_unique<TImage>(normals.Width(), normals.Height(), 1);
  TPixmap& target = lit_->LockFrame(0);
  LightFrame(blended.Frame(0), convention, light, target);
  lit_->UnlockFrame(0);
  return *lit_;
}

}  // namespace vundral::ui
