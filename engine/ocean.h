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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/execution_context.h"
#include "core/status.h"

namespace vundral {

class HeightCertificate;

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
// values are computed where they are needed (the fast path keeps them in a
// table where that fits its memory).
class OceanModes {
 public:
  // Throws std::bad_alloc and JobCancelled. With a table (tableRows: row
  // m + MMax() of 2 NMax() + 1 modes, kTableValues doubles each, column
  // n + NMax()), the one pass over the modes that sums Sigma also leaves each
  // mode's Q and M there (M 0: not kept), for FillTable to finish.
  OceanModes(const OceanParameters& p, int width, int height, int frames, std::int32_t seed,
             const ExecutionContext& context, const std::vector<double*>* tableRows = nullptr);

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
  // A table's values per mode: ar, ai and M (0 for a mode not kept).
  static constexpr int kTableValues = 3;
  // Turns the table the constructor filled into every mode's values, the
  // very bits of Mode(n, m), the rows in parallel. Returns the sum over the
  // kept modes of 2 (|ar| + |ai|) in metres, each row's in n's order, then
  // the rows in m's (the actual sum AbsoluteSum bounds). Throws JobCancelled.
  double FillTable(const std::vector<double*>& tableRows, const ExecutionContext& context) const;
  // The sum over kept modes of 2 (|ar| + |ai|) of their draws, bounded
  // from above (a relative margin for its own rounding), in metres: what
  // the error bounds of the sums scale with.
  double AbsoluteSum() const { return absoluteSum_; }
  std::int64_t KeptCount() const { return kept_; }

 private:
  // Whether (n, m) is kept, its M and its spectrum Q.
  bool Spectrum(int n, int m, std::int64_t& turns, double& q) const;
  // A kept mode's draw scaled by its amplitude, from its spectrum Q.
  void Draw(int n, int m, double q, double& ar, double& ai) const;
  // The draw of (n, m): rho and phi.
  void RhoPhi(int n, int m, double& rho, double& phi) const;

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
// method); Hmin is the definition's, exactly. RealBound: how far any raw
// height may lie from the exact (real-number) sum of the definition's terms,
// less Hmin: what the frames' certificates check against
// (engine/ocean_certificate.h); the definition's own sum lies as far from
// that sum as its summation order rounds, which the definition excuses.
// Settled: the texels whose raw heights were summed directly (they hold the
// definition's). Modes: the sums' modes, for the certificates. Out of
// memory and a cancel come back as a Status.
struct OceanResult {
  double Bound = 0.0;
  double RealBound = 0.0;
  double Hmin = 0.0;
  std::vector<OceanTexel> Settled;
  std::shared_ptr<const OceanModes> Modes;
};
Expected<OceanResult> OceanRawHeights(const OceanParameters& p, int width, int height, int frames,
                                      std::int32_t seed, const std::vector<double*>& frameData,
                                      const ExecutionContext& context, OceanMethod method = OceanMethod::kFft);

// What a texture's ocean was made from, kept with the texture (its field
// Ocean) so that the steps after synthesis can sum the same modes again:
// the in-between frames and the fitted motion vectors' seeds.
struct OceanSource {
  OceanParameters Parameters;
  std::int32_t Seed = 0;
  double Hmin = 0.0;  // the frames' Hmin, which the in-between frames subtract too
  // Of the fast path: frame f's raw heights' certificate
  // (engine/ocean_certificate.h), which the frame's shadings consult while
  // its heights are the raw ones; empty otherwise.
  std::vector<std::shared_ptr<const HeightCertificate>> Certificates;
};

// The definition's heights in texels at the real frame index t (0 <= t <=
// F) of the given texels (their F unused): the phase term p * W * H of q
// becomes the real pt * (W * H), pt = fmod(M * t, F), and
//   q0 = (n * x * F * H + m * y * F * W) mod (F * W * H), taken in 0..F*W*H-1 (64-bit integers)
//   qt = q0 - pt * (W * H), plus F * W * H where it is below 0
//   angle = (TWO_PI * qt) / (F * W * H)
// At a whole t (then pt is the integer p, and qt is q) the very sums of
// frame t mod F. Throws std::bad_alloc and JobCancelled.
std::vector<double> OceanDirectHeightsAt(const OceanModes& modes, const std::vector<OceanTexel>& texels, double t,
                                         const ExecutionContext& context);

// The raw heights (ht - source.Hmin) at the real frame indices times[i],
// written into out[i] (width x height values each): the direct sum by
// kDirect, else one inverse transform per index, each within twice the
// bound of OceanRawHeights of the definition's (the real phase rounds twice
// more; nothing is settled: these heights are measured, never written). Throws std::bad_alloc and JobCancelled.
void OceanRawHeightsAt(const OceanSource& source, int width, int height, int frames,
                       const std::vector<double>& times, const std::vector<double*>& out,
                       const ExecutionContext& context, OceanMethod method = OceanMethod::kFft);

// The motion of the ocean's dominant waves in texels per frame (x right, y
// down): the spectrum's peak wavenumber 1 / (sqrt(2) U^2 / g) along the
// wind, moving by M / F of its wavelength per frame (M as the definition
// rounds it, at most (F - 1) / 2), in texels (W / Lx). The fitted vectors
// start from it.
struct OceanDrift {
  double X = 0.0, Y = 0.0;
};
OceanDrift OceanDominantDrift(const OceanParameters& p, int width, int frames);

// The scale S of the ocean's motion vectors: an integer, at least 1, twice
// the dominant drift's larger component rounded up (the fit's vectors stay
// within +-S).
double OceanMotionScale(const OceanParameters& p, int width, int frames);

class TWaterTexture;

// The texture's frames get the ocean's raw heights, in place of the circular
// waves' (RenderHeightmap): the model switch of the pipeline. The fast
// path's frames get their certificates with the texture's Ocean.
Status RenderOcean(TWaterTexture& texture, const OceanParameters& p, std::int32_t seed,
                   const ExecutionContext& context);
// The same by the given method, the certificates' bound raised to at least
// leastBound: for the tests, which put many texels in doubt that way.
Status RenderOcean(TWaterTexture& texture, const OceanParameters& p, std::int32_t seed,
                   const ExecutionContext& context, OceanMethod method, double leastBound);

}  // namespace vundral
