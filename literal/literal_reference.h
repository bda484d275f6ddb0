// Straightforward implementations of synthesis and filters, written as plain
// per-texel loops with every term evaluated where it is used. The engine's
// fast paths must match them.
#pragma once

#include <vector>

#include "engine/water_texture.h"

namespace vundral::literal {

// Raw heights of every frame, computed from the texture's waves.
std::vector<std::vector<double>> Synthesis(const TWaterTexture& texture);

// Disc filters over a field, the direct way.
std::vector<double> BlurGauss(const std::vector<double>& raw, int width, int height, int radius);
std::vector<double> BlurAV(const std::vector<double>& raw, int width, int height, int radius);

// The pixel words of one mode for filtered height fields (one per frame),
// from the range, the slopes and the pixel formulas written out per texel.
// mode: 0 heightmap, 1 normal map, 2 lit colour ramp (the draw dialog's
// default light), 3 reference picture. strength is "Max. Höhe" or
// "Max. Ablenkung".
std::vector<std::vector<Argb>> Shade(const std::vector<std::vector<double>>& heights, int width,
                                     int height, int mode, double strength, const TImage* picture);

}  // namespace vundral::literal
