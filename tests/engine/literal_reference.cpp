/*
 * Computes raw heights and disc filters with plain nested loops, as a reference for the engine's
 * results. Synthesis adds every wave's cosine bump into every frame at its moved and wrapped
 * position. Disc sums the weighted, wrapped neighbours of each texel and divides by the total
 * weight.
 */
#include "literal_reference.h"

#include <cmath>

namespace vundral::literal {
namespace {
// Converts degrees to radians.
double CosDeg(double a) { return std::cos(a * 0.017453292519943295); }
double SinDeg(double a) { return std::sin(a * 0.017453292519943295); }
}  // namespace

std::vector<std::vector<double>> Synthesis(const TWaterTexture& t) {
  const int W = t.Width, H = t.Height, F = t.Frames, M = t.WaveSizeMax;
  const double P = t.PhasePerFrame;
  std::vector<std::vector<double>> frames(std::size_t(F), std::vector<double>(std::size_t(W) * H, 0.0));
  for (int k = 0; k < F; ++k) {
    std::vector<double>& raw = frames[std::size_t(k)];
    for (const TWave& w : t.Wave) {
      const int m = w.Size / 2;
      for (int x = -m; x <= m; ++x) {
        for (int y = -m; y <= m; ++y) {
          const double r = std::sqrt(double(x * x + y * y));
          if (r > m) continue;
          // A falls from Size / M at the centre to 0 where r reaches Size / 2.0; for odd sizes r
          // stops at m, just short of that edge. B runs from 0 to 2, so V lies between 0 and A.
          const double A = ((CosDeg(r / (w.Size / 2.0) * 180) + 1) * 0.5 / M) * w.Size;
          const double B = 1 - CosDeg(k * P + w.Offset * 360);
          const double V = A * B * 0.5;
          // tt is the wave's cycle position in frames, in [0, F), and sets how far the bump has
          // travelled along its direction.
          const double tt = std::fmod(k + w.Offset * F, double(F));
          const double PX = (w.PosX + x) + tt * CosDeg(w.Direction) * w.Speed;
          const double PY = (w.PosY + y) + tt * SinDeg(w.Direction) * w.Speed;
          // The inner fmod can be negative, so adding W and taking fmod again puts the position in
          // [0, W) before it is truncated to a texel.
          const int ix = int(std::fmod(std::fmod(PX, W) + W, W));
          const int iy = int(std::fmod(std::fmod(PY, H) + H, H));
          // Heights add up, so offsets that wrap onto the same texel, or overlapping waves,
          // accumulate.
          raw[std::size_t(ix) + std::size_t(iy) * W] += V;
        }
      }
    }
  }
  return frames;
}

namespace {
std::vector<double> Disc(const std::vector<double>& raw, int W, int H, int R, bool gauss) {
  std::vector<double> out(raw.size());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double S = 0.0;
      int N = 0;
      for (int dy = -R; dy <= R; ++dy)
        for (int dx = -R; dx <= R; ++dx) {
          const int k = dx * dx + dy * dy;
          if (k > R * R) continue;
          const int w = gauss ? (R * R - k) / R : 1;
          // C++ % keeps the sign of the dividend, so adding W before the second % maps negative
          // positions into [0, W).
          const int sx = (W + ((x + dx) % W)) % W;
          const int sy = (H + ((y + dy) % H)) % H;
          S += w * raw[std::size_t(sx) + std::size_t(sy) * W];
          N += w;
        }
      // N is 0 only when the offset loops are empty (R below 0), and then the raw texel is copied.
      out[std::size_t(x) + std::size_t(y) * W] = N > 0 ? S / N : raw[std::size_t(x) + std::size_t(y) * W];
    }
  return out;
}
}  // namespace

std::vector<double> BlurGauss(const std::vector<double>& raw, int W, int H, int R) {
  // With R = 0 the Gauss weight would divide by zero, so the field is returned unchanged. The
  // average instead uses the centre alone, which reproduces the field.
  if (R < 1) return raw;
  return Disc(raw, W, H, R, true);
}
std::vector<double> BlurAV(const std::vector<double>& raw, int W, int H, int R) {
  return Disc(raw, W, H, R, false);
}

}  // namespace vundral::literal
