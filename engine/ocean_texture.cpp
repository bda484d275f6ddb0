/*
 * Writes the ocean's raw heights into every frame's own raw data in place, then attaches to the
 * texture an ocean source holding the parameters, seed, Hmin and per-frame certificates built over
 * those same frames. The short overload uses the FFT method without raising the bound. Allocation
 * failures return OutOfMemory instead of throwing.
 */
#include <memory>
#include <new>
#include <vector>

#include "engine/ocean.h"
#include "engine/ocean_certificate.h"
#include "engine/water_texture.h"

namespace vundral {

Status RenderOcean(TWaterTexture& texture, const OceanParameters& p, std::int32_t seed,
                   const ExecutionContext& context) {
  return RenderOcean(texture, p, seed, context, OceanMethod::kFft, 0.0);
}

Status RenderOcean(TWaterTexture& texture, const OceanParameters& p, std::int32_t seed,
                   const ExecutionContext& context, OceanMethod method, double leastBound) {
  std::vector<double*> frames;
  try {
    // Reserving first means the push_backs below cannot reallocate, so they cannot throw outside
    // the try.
    frames.reserve(texture.Frame.size());
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kWaves);
  }
  for (TFrame& frame : texture.Frame) frames.push_back(frame.RawData->data());
  auto made = OceanRawHeights(p, texture.Width, texture.Height, texture.Frames, seed, frames, context, method);
  if (!made) return made.AsStatus();
  try {
    std::vector<std::shared_ptr<const HeightField>> raw;
    for (const TFrame& frame : texture.Frame) raw.push_back(frame.RawData);
    // Both the certificates and the source are built before the assignment, so a std::bad_alloc
    // leaves texture.Ocean unchanged.
    texture.Ocean = std::make_shared<const OceanSource>(
        OceanSource{p, seed, made.Value().Hmin, OceanCertificates(made.Value(), raw, leastBound)});
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kWaves);
  }
  return Status::Success();
}

}  // namespace vundral
