// The steps the waves really take: synthesis puts every wave on whole
// texels, so from frame k to frame k + 1 a wave moves by a whole number of
// texels, (sx, sy), which differs from frame to frame around its velocity.
//
// For wave i and frame k, with c0 = fmod(k + Offset × F, F) exactly as
// synthesis computes the cycle position and c1 = c0 + 1 (the same cycle
// continued, also past its end, where the wave's height is 0):
//   sx = floor(c1 × CosDeg(Direction) × Speed) − floor(c0 × CosDeg(Direction) × Speed),
// sy likewise with SinDeg, each product grouped as synthesis groups it
// ((c × CosDeg(Direction)) × Speed).
#pragma once

#include <cstdint>
#include <vector>

#include "core/execution_context.h"
#include "engine/water_texture.h"

namespace vundral {

struct WaveStep {
  double X = 0.0;
  double Y = 0.0;
};

// (sx, sy) of one wave from frame k to k + 1. (engine/synthesis.cpp)
WaveStep StepOfWave(const TWave& wave, std::int32_t frameIndex);

// The largest |sx| or |sy| over every wave and frame (an integer; 0 without
// waves): the motion vectors' scale S.
double LargestStep(const TWaterTexture& texture);

// Where synthesis adds V for wave i in frame k, adds V × sx into mx[k] and
// V × sy into my[k], in the same order. Throws std::bad_alloc and
// JobCancelled.
void AddStepsOfWaves(const TWaterTexture& texture, std::vector<HeightField>& mx, std::vector<HeightField>& my,
                     const ExecutionContext& context);

}  // namespace vundral
