// The lit-colour shading's pixel from the distance d between a texel's
// slope and the light:
//
//   e = 0 for d > 1, otherwise (1 - cos(pow(1 - d, I) * 180 * kDegree)) * 0.5
//   (clamped to 1), and each channel = trunc(base + delta * e).
//
// A pow and a cos per pixel are most of the shading's time. For a whole
// intensity I from 1 to 32 (the default is 4), Pixel computes e from a
// product of I factors and a polynomial instead, within a few 1e-15 of what
// std::pow and std::cos give, and keeps that result only when every channel
// truncates to the same integer anywhere within kSlack of it; otherwise (a
// channel value within about 1e-9 of an integer, e.g. e exactly 0 or 1) it
// takes the exact path. Pixels are therefore always those of the exact rule.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/pixmap.h"
#include "engine/pixel_rules.h"

namespace vundral {

class LitRamp {
 public:
  struct Colours {
    std::int32_t ColorBaseAlpha = 0, ColorBaseRed = 0, ColorBaseGreen = 0, ColorBaseBlue = 0;
    std::int32_t ColorDeltaAlpha = 0, ColorDeltaRed = 0, ColorDeltaGreen = 0, ColorDeltaBlue = 0;
  };

  // Bound on |fast e - exact e| that is trusted: the analysis gives a few
  // 1e-15 (product: at most 31 roundings; polynomial: 1e-16 plus rounding),
  // kept a thousand times wider.
  static constexpr double kSlack = 1e-11;

  LitRamp(double intensity, const Colours& colours) : intensity_(intensity), c_(colours) {
    if (intensity >= 1 && intensity <= 32 && intensity == std::floor(intensity)) factors_ = int(intensity);
  }

  Argb Pixel(double d) const {
    if (d > 1) return Word(0.0);
    if (factors_ == 0 || !(d >= 0)) return Word(ExactE(d));
    const double x = 1 - d;
    double g = x;
    for (int k = 1; k < factors_; ++k) g *= x;
    // cos(t) = -sin(t - pi/2), and t - pi/2 lies in [-pi/2, pi/2].
    const double e = (1 + SinNearZero(g * 180.0 * kDegree - kHalfPi)) * 0.5;
    if (!SameChannels(e - kSlack, e + kSlack)) return Word(ExactE(d));
    return Word(e);
  }

  // The rule as written, with std::pow and std::cos.
  Argb Exact(double d) const { return Word(d > 1 ? 0.0 : ExactE(d)); }

  // Pixel for each of n distances, a row at a time: the fast path's
  // arithmetic runs as loops without branches or calls, which the compiler
  // turns into vector code. scratch holds 2 n values.
  void Row(const double* d, std::size_t n, Argb* out, double* scratch) const {
    if (factors_ == 0) {
      for (std::size_t i = 0; i < n; ++i) out[i] = Exact(d[i]);
      return;
    }
    double* x = scratch;
    double* e = scratch + n;
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = 1 - d[i];
      e[i] = x[i];
    }
    for (int k = 1; k < factors_; ++k)
      for (std::size_t i = 0; i < n; ++i) e[i] *= x[i];
    for (std::size_t i = 0; i < n; ++i) e[i] = (1 + SinNearZero(e[i] * 180.0 * kDegree - kHalfPi)) * 0.5;
    for (std::size_t i = 0; i < n; ++i) {
      if (d[i] > 1)
        out[i] = Word(0.0);
      else if (d[i] >= 0 && SameChannels(e[i] - kSlack, e[i] + kSlack))
        out[i] = Word(e[i]);
      else
        out[i] = Word(ExactE(d[i]));
    }
  }

  // Row for distances that may each lie up to spread[i] from the exact ones
  // (0: exact): doubtful[i] becomes 1 where a distance within that reach
  // could give another pixel (out[i] is then d[i]'s), otherwise 0. For an
  // intensity I >= 1, e is continuous in d (e(1) = 0, and 0 beyond) with
  // |de/dd| = (pi/2) sin(pi g) I (1 - d)^(I-1) <= (pi/2) I, so e moves by at
  // most that times the spread; the computed e lies within kSlack of the
  // exact rule's. For smaller intensities no such bound holds and every
  // spread leaves the pixel in doubt. scratch holds 2 n values.
  void Row(const double* d, const double* spread, std::size_t n, Argb* out, std::uint8_t* doubtful,
           double* scratch) const {
    Row(d, n, out, scratch);
    const double* fast = scratch + n;
    const double lipschitz = intensity_ >= 1 ? kHalfPi * intensity_ : HUGE_VAL;
    for (std::size_t i = 0; i < n; ++i) {
      doubtful[i] = 0;
      // Beyond 1 + spread every distance gives e = 0.
      if (spread[i] == 0.0 || d[i] - spread[i] > 1) continue;
      const double reach = lipschitz * spread[i];
      if (!(reach < 0.5)) {
        doubtful[i] = 1;
        continue;
      }
      // Within a few 1e-15 of the exact rule's e at d; the exact e lies in
      // [0, 1].
      const double e = d[i] > 1 ? 0.0 : factors_ != 0 && d[i] >= 0 ? fast[i] : ExactE(d[i]);
      const double lo = e - kSlack - reach, hi = e + kSlack + reach;
      doubtful[i] = !SameChannels(lo > 0 ? lo : 0.0, hi < 1 ? hi : 1.0);
    }
  }

 private:
  static constexpr double kDegree = 0.017453292519943295;
  static constexpr double kHalfPi = 1.5707963267948966;

  double ExactE(double d) const {
    const double g = std::pow(1 - d, intensity_);
    const double e = (1 - std::cos(g * 180.0 * kDegree)) * 0.5;
    return e > 1 ? 1 : e;
  }

  // sin(u) for |u| <= pi/2 + 1e-12: its Taylor series to u^21, whose next
  // term is below 1e-18 there.
  static double SinNearZero(double u) {
    const double v = u * u;
    double s = -1.9572941063391263e-20;  // -1/21!
    s = s * v + 8.2206352466243295e-18;  //  1/19!
    s = s * v - 2.8114572543455206e-15;  // -1/17!
    s = s * v + 7.6471637318198164e-13;  //  1/15!
    s = s * v - 1.6059043836821613e-10;  // -1/13!
    s = s * v + 2.5052108385441720e-08;  //  1/11!
    s = s * v - 2.7557319223985893e-06;  // -1/9!
    s = s * v + 1.9841269841269841e-04;  //  1/7!
    s = s * v - 8.3333333333333333e-03;  // -1/5!
    s = s * v + 1.6666666666666666e-01;  //  1/3!
    return u - u * v * s;
  }

  static std::int64_t Channel(std::int32_t base, std::int32_t delta, double e) {
    return TruncToInteger(base + delta * e);
  }

  // Whether every channel truncates alike at both ends of [lo, hi]; the
  // channel values rise or fall with e, so then they do everywhere between.
  bool SameChannels(double lo, double hi) const {
    auto same = [lo, hi](std::int32_t base, std::int32_t delta) {
      return Channel(base, delta, lo) == Channel(base, delta, hi);
    };
    return same(c_.ColorBaseAlpha, c_.ColorDeltaAlpha) && same(c_.ColorBaseRed, c_.ColorDeltaRed) &&
           same(c_.ColorBaseGreen, c_.ColorDeltaGreen) && same(c_.ColorBaseBlue, c_.ColorDeltaBlue);
  }

  Argb Word(double e) const {
    const std::uint32_t alpha = ChannelByte(c_.ColorBaseAlpha + c_.ColorDeltaAlpha * e);
    const std::uint32_t red = ChannelByte(c_.ColorBaseRed + c_.ColorDeltaRed * e);
    const std::uint32_t green = ChannelByte(c_.ColorBaseGreen + c_.ColorDeltaGreen * e);
    const std::uint32_t blue = ChannelByte(c_.ColorBaseBlue + c_.ColorDeltaBlue * e);
    return alpha << 24 | red << 16 | green << 8 | blue;
  }

  double intensity_;
  Colours c_;
  int factors_ = 0;  // I when the fast path applies, otherwise 0
};

}  // namespace vundral
