// The ocean: a wind-driven sea as a second water model, which fills the raw
// heights of every frame instead of the circular waves (docs/ocean.md).
//
// Every mode (n, m) of the texture's grid is a plane wave that makes a whole
// number M of turns per loop, and every phase is computed from integers, so
// frame F equals frame 0 bit for bit and the tile wraps in x and y. The
// heights are defined as a direct sum over the kept modes (OceanDirect);
// the fast path sums the same modes per frame by an inverse real FFT and
// settles the lowest trough from the direct sum (OceanRawHeights).
#pragma once

#include <cstdint>
#include <vector>

#include "core/execution_context.h"
#include "core/status.h"

namespace vundral {

// Which model makes the raw heights.
enum class WaterModel { kWaves, kOcean };

// The ocean's seven values, with their defaults.
struct OceanParameters {
  double Patch = 400.0;        // side of the texture along x, metres
  double Wind = 10.0;          // wind speed U, m/s
  double WindDirection = 0.0;  // degrees, as the waves' directions
  double Alignment = 24.0;     // s of the cos^2s(theta / 2) spread
  double Height = 1.0;         // significant wave height Hs, metres
  double Period = 8.0;         // T, seconds: the loop's duration
  double Cutoff = 2.0;         // l, metres: small-wave damping

  bool operator==(const OceanParameters&) const = default;
};

// The counter-based mixer of the modes' draws (unsigned 64-bit, mod 2^64).
std::uint64_t OceanMix(std::uint64_t z);

// One mode of a texture's ocean: its turns per loop and its coefficients
// (ar, ai); Kept false for a mode that is not summed.
struct OceanMode {
  bool Kept = false;
  std::int64_t Turns = 0;  // M
  double Ar = 0.0;
  double Ai = 0.0;
};

// The modes of one texture size and frame count: everything the sums need,
// made once (the sum of the spectrum over every kept mode); each mode's
// values are computed again where they are needed, so nothing per mode is
// kept.
class OceanModes {
 public:
  // Throws std::bad_alloc and JobCancelled.
  OceanModes(const OceanParameters& p, int width, int height, int frames, std::int32_t seed,
             const ExecutionContext& context = {});

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Frames() const { return frames_; }
  // |n| <= NMax(), |m| <= MMax(): the strict |n| < W/2, |m| < H/2.
  int NMax() const { return (width_ - 1) / 2; }
  int MMax() const { return (height_ - 1) / 2; }
  // Whether any mode is summed (no: every height is 0).
  bool AnyKept() const { return sigma_ > 0.0; }
  double Sigma() const { return sigma_; }
  // W / Lx: metres to texels.
  double Lx() const { return lx_; }
  // Mode (n, m) in full: whether it is kept, M, ar and ai.
  OceanMode Mode(int n, int m) const;
  // The sum over kept modes of 2 (|ar| + |ai|), bounded from above, in
  // metres: what the error bounds of the sums scale with.
  double AbsoluteSum() const { return absoluteSum_; }
  std::int64_t KeptCount() const { return kept_; }

 private:
  // Whether (n, m) is kept, its M and its spectrum Q.
  bool Spectrum(int n, int m, std::int64_t& turns, double& q) const;

  int width_, height_, frames_;
  std::uint64_t seedMix_;
  double lx_, ly_;
  double cosWind_, sinWind_;
  double lw_;
  double alignment_, cutoff_, hs_, period_;
  double sigma_ = 0.0;
  double absoluteSum_ = 0.0;
  std::int64_t kept_ = 0;
};

// A texel of one frame.
struct OceanTexel {
  int X = 0, Y = 0, F = 0;
};

// The definition's heights in texels, ht = (h * W) / Lx, of the given
// texels, each summed over the kept modes in order (m ascending, then n).
// Work: modes x texels. Throws std::bad_alloc and JobCancelled.
std::vector<double> OceanDirectHeights(const OceanModes& modes, const std::vector<OceanTexel>& texels,
                                       const ExecutionContext& context);

// How the raw heights are made: kDirect sums every texel over every mode
// (the definition itself; slow, for the tests and as a reference), kFft
// transforms each frame's spectrum and sums directly the texels that settle
// the lowest trough (Hmin), the highest crest and the steepest slope.
enum class OceanMethod { kFft, kDirect };

// The raw heights of every frame, RawData as the definition gives it
// (ht - Hmin), written into frameData[f] (width x height values each, row
// by row). Fewer than 3 frames, or no kept mode, give 0 everywhere. Bound:
// how far any raw height may lie from the definition's (0 for the direct
// method); Hmin is the definition's, exactly. Out of memory and a cancel
// come back as a Status.
struct OceanResult {
  double Bound = 0.0;
  double Hmin = 0.0;
};
Expected<OceanResult> OceanRawHeights(const OceanParameters& p, int width, int height, int frames,
                                      std::int32_t seed, const std::vector<double*>& frameData,
                                      const ExecutionContext& context, OceanMethod method = OceanMethod::kFft);

class TWaterTexture;

// The texture's frames get the ocean's raw heights, in place of the circular
// waves' (RenderHeightmap): the model switch of the pipeline.
Status RenderOcean(TWaterTexture& texture, const OceanParameters& p, std::int32_t seed,
                   const ExecutionContext& context = {});

}  // namespace vundral
