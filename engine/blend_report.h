// How well a flipbook's blends show the true in-between frames: for every
// pair of frames (the last into frame 0) the mean absolute difference of
// each blend at b = ½ (engine/blend.h) from the true in-between heights
// (engine/in_between.h), as a fraction of the texture's largest height.
// The motion blend reads the vectors as the 16-bit motion file holds them.
#pragma once

#include <vector>

#include "core/execution_context.h"
#include "core/status.h"
#include "engine/motion_vectors.h"
#include "engine/pipeline.h"
#include "engine/water_texture.h"

namespace vundral {

struct BlendFigures {
  double None = 0.0;
  double Crossfade = 0.0;
  double Motion = 0.0;
};

// The vectors of one frame as an engine reads them back from the written
// channels (or floats), in texels per frame, y downward.
MotionField DecodedMotion(const MotionFrames& frames, int frame, MotionY yAxis);

// The three figures for a texture whose heights are kept, with the vectors
// of settings.MotionVectorKind.
Expected<BlendFigures> MeasureBlends(const TWaterTexture& texture, const ExportSettings& settings,
                                     const ExecutionContext& context = {});

}  // namespace vundral
