// The lit view of a normal map: the texture lit as a surface by one
// directional light, the way an engine shows it, for judging the normals.
// The desktop program's lit view shows it, and the export's lit preview
// (engine/preview_frames.h) writes it; nothing here changes what is drawn.
//
// The rule, per texel (all in double precision, in this order):
//   n = normalize((R - 127) / 127, (G - 127) / 127, (B - 127) / 127), with
//       the signs the texel's convention flipped put back (OpenGL: x,
//       DirectX: x and y), so n is the classic normal: x right, y down the
//       picture, z out of it;
//   d = max(0, n . L)                       (Lambert; L the unit light direction)
//   h = normalize(L + (0, 0, 1))            (half vector to a viewer straight above)
//   s = d > 0 ? max(0, n . h)^Shininess : 0 (the highlight)
//   channel = clamp(round(base * (Ambient + (1 - Ambient) * d) + 255 * Specular * s), 0, 255)
// for red, green and blue of the base colour; alpha is the texel's.
#pragma once

#include <array>
#include <cstdint>

#include "core/pixmap.h"
#include "engine/water_texture.h"

namespace vundral {

struct LitLight {
  // Unit direction towards the light: x right, y down the picture, z out of it.
  double X = 0.0;
  double Y = 0.0;
  double Z = 1.0;
  Argb Base = 0xFF2A6EA8u;  // a water blue
  double Ambient = 0.2;
  double Specular = 0.25;
  int Shininess = 32;

  // The light above the point (dx, dy) of a disc of radius 1 around the
  // view's centre: (0, 0) lights straight on; towards the rim it comes in
  // flatter, never quite from the side.
  static LitLight Towards(double dx, double dy, const LitLight& from);
};

// The unit normal that a normal-map texel written in the convention holds,
// in the classic convention's axes.
std::array<double, 3> DecodeNormal(Argb texel, NormalConvention convention);
// The lit colour of a surface with the unit normal n.
Argb LightNormal(const std::array<double, 3>& n, const LitLight& light, std::uint32_t alpha = 255);
// Every texel of the normal map lit; out has the map's size.
void LightFrame(const TPixmap& normals, NormalConvention convention, const LitLight& light, TPixmap& out);

}  // namespace vundral
