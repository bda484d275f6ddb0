// Caustics: the light that the waves focus on a flat ground at depth D below
// the water, from light falling straight down. Each texel sends K x K
// photons through the surface; each is refracted by the surface normal at
// its point, lands on the ground and is splatted into the four texels around
// its landing point in fixed point. The sums are integers, so neither the
// order of the photons nor the number of threads changes a single bit, flat
// water gives exactly 1 everywhere and a frame's intensities sum to W x H.
// The ground wraps like the water, so the caustics tile and loop as it does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/execution_context.h"
#include "core/status.h"
#include "engine/height_samples.h"
#include "engine/pixel_rules.h"
#include "engine/water_texture.h"

namespace vundral {

class DeferredHeights;
class HeightCertificate;

struct CausticsParameters {
  double Depth = 0;        // D, texels, > 0
  double HeightScale = 0;  // A, > 0
  double Clip = 0;         // C, > 0: the intensity shown as white
  int Photons = 1;         // K, 1..4: K x K photons per texel
};

namespace caustics {

// eta = 1 / 1.333: from air into water.
inline constexpr double kEta = 1.0 / 1.333;

// The texels' accumulators of one frame: acc[x + y * W].
using Accumulator = std::vector<std::uint64_t>;

// Adds the photons of rows [rowFrom, rowTo) of a W x H height field (row by
// row, texel [x, y] at x + y * W) into acc (W x H, wrapping). Returns false,
// leaving acc part-filled, once context is cancelled (checked every row).
// certificate: when the heights came from the FFT method, every photon whose
// landing point could move to another 1/256 of a texel within the method's
// bound is sent again from the direct method's heights, so that the splats
// are those of the direct method. With later (a certificate whose requests
// defer, engine/deferred_heights.h): while it is not made, the texels whose
// exact heights those photons read are noted in it instead (acc is then
// not the direct method's where any was noted: the rows are to be sent
// again); once made, the heights come from it.
bool AddPhotons(const double* heights, int width, int height, const CausticsParameters& p, int rowFrom,
                int rowTo, std::uint64_t* acc, const ExecutionContext& context,
                const HeightCertificate* certificate = nullptr, DeferredHeights* later = nullptr);

// The whole frame's accumulator, on context's threads (bands of rows, each
// with an accumulator of its own, summed): the same bits on any number.
// A certificate whose requests defer is asked once for the texels that the
// bands noted, and the bands are sent again with those heights.
// Fails when cancelled or memory does not suffice.
Expected<Accumulator> FrameAccumulator(const double* heights, int width, int height, const CausticsParameters& p,
                                       const ExecutionContext& context,
                                       const HeightCertificate* certificate = nullptr);

// I = acc / (65536 K K).
inline double Intensity(std::uint64_t acc, int photons) {
  return double(acc) / double(std::uint64_t(65536) * std::uint64_t(photons) * std::uint64_t(photons));
}

// v = I / C, at most 1 (I is never negative).
inline double Clipped(double intensity, double clip) {
  double v = intensity / clip;
  if (v > 1) v = 1;
  return v;
}

// Grey c = trunc(v x 255.0): 0xFF000000 + c x 0x010101.
inline Argb Pixel(double intensity, double clip) {
  const std::uint32_t c = std::uint32_t(TruncToInteger(Clipped(intensity, clip) * 255.0));
  return 0xFF000000u + c * 0x010101u;
}

// trunc(v x 65535.0).
inline std::uint16_t Sample16(double intensity, double clip) {
  return std::uint16_t(TruncToInteger(Clipped(intensity, clip) * 65535.0));
}

// Calls use(frame, acc) with every frame's accumulator of the texture's
// filtered heights (which must be kept), frames in parallel where there are
// enough of them, otherwise one frame at a time on bands of rows. use may
// run on several threads at once, for different frames. Fails, having
// called use for some frames only, when the heights are gone, memory does
// not suffice or context is cancelled.
Status ForEachFrame(const TWaterTexture& texture, const CausticsParameters& p, const ExecutionContext& context,
                    const std::function<void(int frame, const std::uint64_t* acc)>& use);

}  // namespace caustics

// Every frame's caustics as grey pixels, into a new image of the texture's
// size. Fails as caustics::ForEachFrame does, or when the image does not fit.
Expected<std::unique_ptr<TImage>> CausticsImage(const TWaterTexture& texture, const CausticsParameters& p,
                                                const ExecutionContext& context);

// The 16-bit grey samples of every frame's caustics.
Expected<Grey16Frames> CausticSamples16(const TWaterTexture& texture, const CausticsParameters& p,
                                        const ExecutionContext& context);

// Every frame's intensities I, unclipped, as channel "Y".
Expected<FloatFrames> CausticFloats(const TWaterTexture& texture, const CausticsParameters& p,
                                    const ExecutionContext& context);

}  // namespace vundral
