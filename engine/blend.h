// How a game engine plays a flipbook between two of its frames, at blend b
// in [0, 1) from frame k to frame k + 1:
//   none:      frame k as it is;
//   crossfade: (1 − b)·frame k + b·frame k+1;
//   motion:    (1 − b)·frame k sampled at p − b·m_k(p)
//              + b·frame k+1 sampled at p + (1 − b)·m_{k+1}(p),
// m_k being frame k's motion vector read at p itself. Sampling is bilinear
// between texel centres and wraps at the edges; positions and vectors are
// in texels, y growing downward. The preview draws exactly this, the blend
// report measures it and the fitted vectors are made for it.
#pragma once

#include <cmath>
#include <cstddef>

namespace vundral {

enum class BlendMode { kNone, kCrossfade, kMotion };

namespace blend {

// ((i % n) + n) % n for any integer i.
inline int Wrap(long i, int n) {
  long r = i % n;
  return int(r < 0 ? r + n : r);
}

// The bilinear sample of a W × H field (row by row) at (x, y), texel
// [i, j] standing at (i, j), wrapping.
template <class T>
double Sample(const T* field, int w, int h, double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  const double ax = x - fx, ay = y - fy;
  const long ix = long(fx), iy = long(fy);
  // Inside the field no remainder is needed.
  const int x0 = ix >= 0 && ix < w ? int(ix) : Wrap(ix, w), y0 = iy >= 0 && iy < h ? int(iy) : Wrap(iy, h);
  const int x1 = x0 + 1 == w ? 0 : x0 + 1, y1 = y0 + 1 == h ? 0 : y0 + 1;
  const std::size_t r0 = std::size_t(y0) * std::size_t(w), r1 = std::size_t(y1) * std::size_t(w);
  const double top = double(field[r0 + std::size_t(x0)]) * (1 - ax) + double(field[r0 + std::size_t(x1)]) * ax;
  const double bottom = double(field[r1 + std::size_t(x0)]) * (1 - ax) + double(field[r1 + std::size_t(x1)]) * ax;
  return top * (1 - ay) + bottom * ay;
}

}  // namespace blend

// One frame's vectors in texels per frame, x and y (downward) per texel.
struct VectorView {
  const double* X = nullptr;
  const double* Y = nullptr;
};

// The blended value at texel (x, y) of two W × H fields. m0 and m1 are
// read only in the motion mode.
template <class T>
double BlendAt(BlendMode mode, const T* f0, const T* f1, VectorView m0, VectorView m1, int w, int h, int x, int y,
               double b) {
  const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
  switch (mode) {
    case BlendMode::kNone:
      return double(f0[i]);
    case BlendMode::kCrossfade:
      return (1 - b) * double(f0[i]) + b * double(f1[i]);
    case BlendMode::kMotion:
      break;
  }
  const double s0 = blend::Sample(f0, w, h, double(x) - b * m0.X[i], double(y) - b * m0.Y[i]);
  const double s1 = blend::Sample(f1, w, h, double(x) + (1 - b) * m1.X[i], double(y) + (1 - b) * m1.Y[i]);
  return (1 - b) * s0 + b * s1;
}

// Every texel of the blend into out (W × H).
template <class T>
void BlendField(BlendMode mode, const T* f0, const T* f1, VectorView m0, VectorView m1, int w, int h, double b,
                double* out) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = BlendAt(mode, f0, f1, m0, m1, w, h, x, y, b);
}

}  // namespace vundral
