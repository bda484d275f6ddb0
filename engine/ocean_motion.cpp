// Where the ocean's fitted motion vectors start: the drift of its dominant
// waves, and the scale that holds them.
#include <algorithm>
#include <cmath>

#include "engine/ocean.h"

namespace vundral {
namespace {

constexpr double kG = 9.81;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegree = 0.017453292519943295;

}  // namespace

OceanDrift OceanDominantDrift(const OceanParameters& p, int width, int frames) {
  OceanDrift drift;
  if (frames < 3 || width < 1 || !(p.Patch > 0.0) || !(p.Wind > 0.0)) return drift;
  // The Phillips spectrum k^-4 exp(-1 / (k Lw)^2) peaks at k = 1 / (sqrt(2) Lw).
  const double lw = p.Wind * p.Wind / kG;
  const double k = 1.0 / (std::sqrt(2.0) * lw);
  const double turns = std::max(1.0, std::round(std::sqrt(kG * k) * p.Period / kTwoPi));
  // Modes of half a turn per frame or more are not kept: the fastest kept
  // ones make (F - 1) / 2 turns.
  const double kept = std::min(turns, double((frames - 1) / 2));
  const double wavelength = kTwoPi / k;  // metres
  const double texelsPerFrame = (wavelength * kept / double(frames)) * (double(width) / p.Patch);
  drift.X = texelsPerFrame * std::cos(p.WindDirection * kDegree);
  drift.Y = texelsPerFrame * std::sin(p.WindDirection * kDegree);
  return drift;
}

double OceanMotionScale(const OceanParameters& p, int width, int frames) {
  const OceanDrift d = OceanDominantDrift(p, width, frames);
  return std::max(1.0, std::ceil(2.0 * std::max(std::fabs(d.X), std::fabs(d.Y))));
}

}  // namespace vundral
