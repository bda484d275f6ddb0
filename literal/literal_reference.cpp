/*
 * Computes water heights and their shading texel by texel. Synthesis adds every wave's radial bump
 * into each frame at a position that moves with the frame number. The two blurs average a wrapped
 * disc around each texel. Shade turns the filtered frames into ARGB words in one of four modes,
 * taking the height range and the slope maximum from all frames together before it shades any of
 * them. Coordinates wrap at every edge, so the results tile in both directions.
 */
#include "literal_reference.h"

#include <cmath>
#include <cstdint>

namespace vundral::literal {
namespace {
// Cosine and sine of an angle given in degrees.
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
      // m is the integer half-size, and texels beyond radius m are skipped. A divides by Size/2.0
      // instead, so for Size 5 the edge texel at r=2 sits at 144° and the bump never falls fully
      // to zero.
      const int m = w.Size / 2;
      for (int x = -m; x <= m; ++x) {
        for (int y = -m; y <= m; ++y) {
          const double r = std::sqrt(double(x * x + y * y));
          if (r > m) continue;
          const double A = ((CosDeg(r / (w.Size / 2.0) * 180) + 1) * 0.5 / M) * w.Size;
          // B runs from 0 to 2 as the frame phase advances, so V swings between 0 and A; at r=0, A
          // equals Size/M.
          const double B = 1 - CosDeg(k * P + w.Offset * 360);
          const double V = A * B * 0.5;
          // tt shifts the frame number by the wave's Offset and wraps it into [0, F), so the
          // distance travelled restarts every cycle.
          const double tt = std::fmod(k + w.Offset * F, double(F));
          const double PX = (w.PosX + x) + tt * CosDeg(w.Direction) * w.Speed;
          const double PY = (w.PosY + y) + tt * SinDeg(w.Direction) * w.Speed;
          // fmod keeps the sign of a negative coordinate, so the second fmod after adding W brings
          // it into [0, W).
          const int ix = int(std::fmod(std::fmod(PX, W) + W, W));
          const int iy = int(std::fmod(std::fmod(PY, H) + H, H));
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
          // The integer weights fall linearly with squared distance. For R=2 the centre weighs 2,
          // distances 1 and √2 weigh 1, and distance 2 weighs 0.
          const int w = gauss ? (R * R - k) / R : 1;
          // C++ % can be negative, so adding W and taking % again gives a column in [0, W).
          const int sx = (W + ((x + dx) % W)) % W;
          const int sy = (H + ((y + dy) % H)) % H;
          S += w * raw[std::size_t(sx) + std::size_t(sy) * W];
          N += w;
        }
      // N stays 0 when the radius is negative and no offsets run; the texel then keeps its raw
      // height.
      out[std::size_t(x) + std::size_t(y) * W] = N > 0 ? S / N : raw[std::size_t(x) + std::size_t(y) * W];
    }
  return out;
}
}  // namespace

std::vector<double> BlurGauss(const std::vector<double>& raw, int W, int H, int R) {
  // Radius 0 would divide by zero in the weight, so it and negative radii return the field
  // unchanged. BlurAV at radius 0 averages only the texel itself.
  if (R < 1) return raw;
  return Disc(raw, W, H, R, true);
}
std::vector<double> BlurAV(const std::vector<double>& raw, int W, int H, int R) {
  return Disc(raw, W, H, R, false);
}

namespace {
unsigned Byte(double v) {
  if (!(std::fabs(v) < 9.2e18)) return 0;  // not a number, or beyond any integer
  return unsigned(std::int64_t(v)) & 0xFF;
}
}  // namespace

std::vector<std::vector<Argb>> Shade(const std::vector<std::vector<double>>& heights, int W, int H, int mode,
                                     double s, const TImage* picture) {
  double lo = -1.0, hi = 0.0, maxDev = 0.0;
  for (const auto& f : heights)
    for (double h : f) {
      if (h < lo || lo < 0) lo = h;
      if (h > hi) hi = h;
    }
  std::vector<std::vector<double>> dxs, dys;
  for (const auto& f : heights) {
    std::vector<double> dx(f.size()), dy(f.size());
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const double h = f[std::size_t(x + y * W)];
        dx[std::size_t(x + y * W)] = h - f[std::size_t((x + 1) % W + y * W)];
        dy[std::size_t(x + y * W)] = h - f[std::size_t(x + ((y + 1) % H) * W)];
        maxDev = std::fmax(maxDev, std::fmax(std::fabs(dx[std::size_t(x + y * W)]), std::fabs(dy[std::size_t(x + y * W)])));
      }
    dxs.push_back(std::move(dx));
    dys.push_back(std::move(dy));
  }
  // The light position goes through float, so it equals the single-precision 0.2 used by the draw
  // dialog rather than the double.
  const double lightX = double(0.2f), lightY = double(0.2f), intensity = 4.0;
  const int ambient[4] = {0xFF, 0x00, 0x88, 0xFF}, light[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // A, R, G, B
  std::vector<std::vector<Argb>> frames;
  for (std::size_t f = 0; f < heights.size(); ++f) {
    std::vector<Argb> words;
    for (std::size_t i = 0; i < heights[f].size(); ++i) {
      const double a = dxs[f][i] / maxDev, b = dys[f][i] / maxDev;
      if (mode == 0) {
        // Heightmap mode places the height within the range of all frames, clamps it to [0,1],
        // then scales it by strength before Byte.
        double t = (heights[f][i] - lo) / (hi - lo);
        t = t >= 0 ? (t > 1 ? 1 : t) : 0;
        const unsigned c = Byte(t * s * 255.0);
        words.push_back(MakeArgb(255, c, c, c));
      } else if (mode == 1) {
        const double nx = -(a * s) / std::sqrt(2.0), ny = -(b * s) / std::sqrt(2.0);
        const double nz = std::sqrt(1 - nx * nx - ny * ny);
        words.push_back(MakeArgb(255, Byte(127.0 + nx * 127.0), Byte(127.0 + ny * 127.0), Byte(127.0 + nz * 127.0)));
      } else if (mode == 2) {
        const double p = a * s - lightX, q = b * s - lightY;
        const double d = std::sqrt(p * p + q * q);
        const double e = d > 1 ? 0.0 : std::fmin(1.0, (1 - std::cos(std::pow(1 - d, intensity) * 180.0 * 0.017453292519943295)) * 0.5);
        unsigned c[4];
        for (int k = 0; k < 4; ++k) c[k] = Byte(ambient[k] + (light[k] - ambient[k]) * e);
        words.push_back(MakeArgb(c[0], c[1], c[2], c[3]));
      } else {
        auto unit = [](double v) { return v >= 0 ? (v > 1 ? 1 : v) : 0; };
        const double u = unit((a * s + 1) / 2.0), v = unit((b * s + 1) / 2.0);
        // The slopes pick a texel of the picture's first frame: zero slope lands in the middle,
        // and the clamped range [0,1] spans the picture's full width and height.
        words.push_back(picture->Frame(0).ReadPixel(int(u * (picture->Width() - 1)), int(v * (picture->Height() - 1))));
      }
    }
    frames.push_back(std::move(words));
  }
  return frames;
}

}  // namespace vundral::literal
