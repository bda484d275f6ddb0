// The whole pipeline written as plain single-threaded loops, every term
// evaluated where it is used, exported with libpng at level 5: what the
// command-line tool is measured against end to end.
#pragma once

#include <string>

#include "engine/pipeline.h"

namespace vundral::literal {

// Runs synthesis, the filter (none, Gaussian or average), the slope map and
// the Textur shading with the draw dialog's defaults, and writes the strip
// to path with libpng. The waves come from the random source in its
// starting state, as the tool draws them without --seed. False when the
// file cannot be written.
bool RunTexturePipeline(const WaterParameters& water, BlurKind blur, int radius, const std::string& path);

}  // namespace vundral::literal
