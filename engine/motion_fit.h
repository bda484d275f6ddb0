// Fitted motion vectors: per texel the vectors that make the engine's
// motion blend (engine/blend.h) closest to the true in-between frames
// (engine/in_between.h), over the whole loop.
//
// Frame k's vector takes part in two blends: as sample 0 of pair (k, k+1),
// read at p − b·m_k, and as sample 1 of pair (k−1, k), read at
// p + (1 − b)·m_k. So every frame's vector is fitted for both at once, b = ½,
// the other frames' vectors held as they are (coordinate descent over the
// loop, frame 0 to F − 1, three sweeps):
//  - the cost of a candidate at texel p is the sum, over the 7 × 7 window
//    around p (wrapping), of |blend − in-between| of both pairs, every texel
//    of the window taking the candidate's vector there;
//  - the candidates are the present field, the present field moved by the
//    eight neighbours on a grid of ½ texel (¼ in the last sweep), the
//    present field smoothed over 3 × 3 texels, and in the first sweep also
//    no motion and every whole step the waves take from frame k − 1 and
//    from frame k (engine/motion_steps.h), each as one vector everywhere;
//  - each texel takes its cheapest candidate (the first of equals), every
//    component held within ±S.
// It starts from the steps' vectors and ends with one 3 × 3 smoothing pass
// wherever it does not raise the window's cost, so the field has no
// creases. Every texel's choice depends only on fields fixed before the
// frame's pass: the result is the same on any number of threads.
#pragma once

#include <vector>

#include "core/execution_context.h"
#include "engine/motion_vectors.h"
#include "engine/water_texture.h"

namespace vundral {

struct FitInput {
  int Width = 0;
  int Height = 0;
  // Frame k's filtered heights, F of them.
  std::vector<const double*> Heights;
  // Between frame k and frame k + 1 (the last into frame 0), at b = ½.
  std::vector<const double*> Between;
  // Whole steps (x, y) the waves take from frame k to k + 1, per frame.
  std::vector<std::vector<std::pair<double, double>>> Steps;
  double Scale = 0.0;  // S: every component within ±S
};

// Fits fields (F of them, W × H each, holding the starting vectors) in
// place. Throws std::bad_alloc and JobCancelled.
void FitMotionFields(const FitInput& input, std::vector<MotionField>& fields, const ExecutionContext& context);

// The fitted vectors of a texture whose heights are kept: from its steps'
// vectors, its in-between frames and its waves' steps.
Expected<std::vector<MotionField>> FittedMotion(const TWaterTexture& texture, const ExecutionContext& context = {});

}  // namespace vundral
