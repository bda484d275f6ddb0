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

}  // namespace vundral::literal
