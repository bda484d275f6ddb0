// The true picture between two frames: the waves at the real frame index
// k + b (cycle position and swell at k + b), filtered as the texture's
// heights are. What a blend of frames k and k + 1 at b should show.
#pragma once

#include <vector>

#include "core/execution_context.h"
#include "core/status.h"
#include "engine/water_texture.h"

namespace vundral {

// Adds every wave, in index order, into raw (W × H) as synthesis would for
// the real frame index `frameIndex`; at a whole index the very sums of that
// frame's raw heights. Throws JobCancelled. (engine/synthesis.cpp)
void AddWavesAt(const TWaterTexture& texture, double frameIndex, HeightField& raw, const ExecutionContext& context);

// For every frame k the filtered heights at k + b (the last one between
// frame F − 1 and frame 0), filtered by the texture's filter (its kernel,
// radius and method). Throws std::bad_alloc and JobCancelled.
std::vector<HeightField> InBetweenFrames(const TWaterTexture& texture, double b, const ExecutionContext& context);

}  // namespace vundral
