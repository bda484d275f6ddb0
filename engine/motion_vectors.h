// Motion vectors: how the pattern moves at every texel from frame k to
// frame k + 1, for flipbooks blended along the vectors. Two kinds:
//
// Steps: synthesis keeps two more fields per frame, Mx and My, zero at the
// start. Wherever a wave adds its contribution V into the raw heights at a
// texel in frame k, it also adds V·sx into Mx and V·sy into My at that
// texel, in the same order, (sx, sy) being the whole step the wave takes
// from frame k to k + 1 (engine/motion_steps.h). Mx and My are filtered by
// the texture's filter exactly as the raw heights are (same method, radius,
// weights and order of addition): fMx, fMy; fh are the filtered heights.
// Per texel: if fh > 1e-6 × MaxHeight then mx = fMx / fh and my = fMy / fh,
// else mx = my = 0, in texels per frame, y growing downward in the image.
// It is a weighted mean of the waves' steps, so |mx| and |my| never exceed
// S, the largest |sx| or |sy| over every wave and frame.
//
// Fit: the vectors that bring the engine's blend closest to the true
// in-between frames (engine/motion_fit.h), same scale S.
//
// Encoding, S > 0 (for S = 0 every vector is neutral): ex = 0.5 + 0.5·(mx/S);
// ey = 0.5 − 0.5·(my/S) for y up, 0.5 + 0.5·(my/S) for y down; each clamped
// to [0, 1]; a channel is trunc(e × 65535 + 0.5) at 16 bits, trunc(e × 255 +
// 0.5) at 8. OpenEXR holds R = mx and G = my (G = 0 − my for y up) as floats.
//
// The steps' fields are made when an export asks for them, from the texture's
// waves and its filter, in the same order of additions as its heights: the
// same bits as fields kept from the heights' own pass, without their memory
// in every other run. After an FFT filter every channel and float is the
// direct method's: where the error bounds of fh, fMx and fMy could change
// one, the three are summed directly.
#pragma once

#include <cstdint>
#include <vector>

#include "core/execution_context.h"
#include "core/status.h"
#include "engine/height_samples.h"
#include "engine/pipeline.h"
#include "engine/pixel_rules.h"
#include "engine/water_texture.h"

namespace vundral {

namespace motion {

// The neutral channel: no motion.
inline std::uint16_t Neutral(int depth) { return depth == 8 ? 128 : 32768; }

// A component's encoded value e before quantisation: 0.5 + sign·0.5·(m/S),
// clamped to [0, 1] (sign −1 for y up). S > 0.
inline double Encoded(double m, double s, double sign) {
  double e = sign < 0 ? 0.5 - 0.5 * (m / s) : 0.5 + 0.5 * (m / s);
  if (e < 0) e = 0;
  if (e > 1) e = 1;
  return e;
}

// trunc(e × levels + 0.5), levels 65535 or 255.
inline std::uint16_t Quantized(double e, double levels) {
  return std::uint16_t(TruncToInteger(e * levels + 0.5));
}

// The channel for motion m at scale S (0: neutral), sign −1 for y up.
inline std::uint16_t Channel(double m, double s, double sign, int depth) {
  if (s == 0.0) return Neutral(depth);
  return Quantized(Encoded(m, s, sign), depth == 8 ? 255.0 : 65535.0);
}

// The vector of one texel from its filtered heights and motion sums.
inline void Vector(double fh, double fmx, double fmy, double maxHeight, double& mx, double& my) {
  if (fh > 1e-6 * maxHeight) {
    mx = fmx / fh;
    my = fmy / fh;
  } else {
    mx = 0.0;
    my = 0.0;
  }
}

}  // namespace motion

// The scale S of the written vectors, both kinds: the largest whole step of
// any wave in any frame (engine/motion_steps.h).
double MotionScale(const TWaterTexture& texture);

// The encoded vectors of every frame, as an export writes them.
struct MotionFrames {
  int Width = 0;
  int Height = 0;
  int Frames = 0;
  double Scale = 0.0;  // S
  // PNG: the red and green channel of every texel, frame after frame, row by
  // row (0..65535 at depth 16, 0..255 at depth 8).
  int Depth = 16;
  std::vector<std::uint16_t> Channels;
  // OpenEXR: channels "R" and "G"; empty for PNG.
  FloatFrames Floats;

  bool Empty() const { return Frames == 0; }
  const std::uint16_t* Frame(int index) const {
    return Channels.data() + std::size_t(index) * std::size_t(Width) * std::size_t(Height) * 2;
  }
};

// One frame's vectors before encoding: mx and my per texel, row by row.
struct MotionField {
  std::vector<double> X, Y;
};

// Every frame's vectors of settings.MotionVectorKind in the form settings
// asks for (PNG at settings.MotionDepth with settings.MotionYAxis, or
// OpenEXR floats), from the texture's waves, filter and filtered heights,
// which must be kept.
// Fails when they are not, memory does not suffice or the job is cancelled;
// the texture is not changed.
Expected<MotionFrames> MotionVectorFrames(const TWaterTexture& texture, const ExportSettings& settings,
                                          const ExecutionContext& context);

// The steps' mx and my of every texel of every frame as doubles, by the
// direct method throughout: the reference the encoded frames are made to
// equal.
Expected<std::vector<MotionField>> MotionVectorsDirect(const TWaterTexture& texture,
                                                       const ExecutionContext& context);

}  // namespace vundral
