/*
 * Lights a normal map texel by texel: a texel's bytes become a unit normal, the normal and a
 * LitLight give a colour, and LightFrame runs this over a whole map row by row. Towards builds a
 * new light from a position on a disc and keeps every other setting of the light it is given.
 */
#include "engine/lit_view.h"

#include <algorithm>
#include <cmath>

namespace vundral {

namespace {

// lround rounds halves away from zero before the clamp, so 127.5 gives 128, 300.4 gives 255 and -3
// gives 0.
std::uint32_t ChannelOf(double value) {
  return std::uint32_t(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

LitLight LitLight::Towards(double dx, double dy, const LitLight& from) {
  LitLight light = from;
  // Kept inside the rim, so the light never lies in the surface's plane.
  constexpr double kLongest = 0.95;
  const double length = std::hypot(dx, dy);
  // For (3, 4) the length 5 is scaled down to 0.95, giving (0.57, 0.76) and Z = sqrt(1 - 0.9025) ≈
  // 0.312, which is still positive.
  if (length > kLongest) {
    dx *= kLongest / length;
    dy *= kLongest / length;
  }
  light.X = dx;
  light.Y = dy;
  light.Z = std::sqrt(1.0 - dx * dx - dy * dy);
  return light;
}

std::array<double, 3> DecodeNormal(Argb texel, NormalConvention convention) {
  double x = (double(RedOf(texel)) - 127.0) / 127.0;
  double y = (double(GreenOf(texel)) - 127.0) / 127.0;
  const double z = (double(BlueOf(texel)) - 127.0) / 127.0;
  // Every convention except the classic one flips x, and only DirectX also flips y.
  if (convention != NormalConvention::kClassic) x = -x;
  if (convention == NormalConvention::kDirectX) y = -y;
  const double length = std::sqrt(x * x + y * y + z * z);
  // A texel whose channels are all 127 has no direction, so it is read as facing straight out.
  if (length == 0.0) return {0.0, 0.0, 1.0};
  return {x / length, y / length, z / length};
}

Argb LightNormal(const std::array<double, 3>& n, const LitLight& light, std::uint32_t alpha) {
  const double d = std::max(0.0, n[0] * light.X + n[1] * light.Y + n[2] * light.Z);
  double hx = light.X;
  double hy = light.Y;
  double hz = light.Z + 1.0;
  const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= hl;
  hy /= hl;
  hz /= hl;
  double s = 0.0;
  if (d > 0.0) {
    const double nh = std::max(0.0, n[0] * hx + n[1] * hy + n[2] * hz);
    s = std::pow(nh, light.Shininess);
  }
  // With the default light and L = n = (0, 0, 1), d = s = 1, so red is 42 + 63.75, rounded to 106;
  // green comes to 174 and blue to 232.
  const double lit = light.Ambient + (1.0 - light.Ambient) * d;
  const double shine = 255.0 * light.Specular * s;
  const std::uint32_t red = ChannelOf(double(RedOf(light.Base)) * lit + shine);
  const std::uint32_t green = ChannelOf(double(GreenOf(light.Base)) * lit + shine);
  const std::uint32_t blue = ChannelOf(double(BlueOf(light.Base)) * lit + shine);
  return alpha << 24 | red << 16 | green << 8 | blue;
}

void LightFrame(const TPixmap& normals, NormalConvention convention, const LitLight& light, TPixmap& out) {
  // A normal map has few distinct texels next to each other: the last one
  // lit is reused while the texels repeat.
  for (int y = 0; y < normals.Height(); ++y) {
    // The seed is texel 0 lit with alpha 0, set again at the start of each row, so the cache never
    // carries over from the previous row.
    Argb last = 0;
    Argb lastLit = LightNormal(DecodeNormal(last, convention), light, 0);
    for (int x = 0; x < normals.Width(); ++x) {
      const Argb texel = normals.ReadPixel(x, y);
      if (texel != last) {
        last = texel;
        lastLit = LightNormal(DecodeNormal(texel, convention), light, AlphaOf(texel));
      }
      out.WritePixel(x, y, lastLit);
    }
  }
}

}  // namespace vundral
