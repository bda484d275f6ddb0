#include <memory>
#include <new>
#include <vector>

#include "engine/ocean.h"
#include "engine/water_texture.h"

namespace vundral {

Status RenderOcean(TWaterTexture& texture, const OceanParameters& p, std::int32_t seed,
                   const ExecutionContext& context) {
  std::vector<double*> frames;
  try {
    frames.reserve(texture.Frame.size());
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kWaves);
  }
  for (TFrame& frame : texture.Frame) frames.push_back(frame.RawData->data());
  auto made = OceanRawHeights(p, texture.Width, texture.Height, texture.Frames, seed, frames, context);
  if (!made) return made.AsStatus();
  try {
    texture.Ocean = std::make_shared<const OceanSource>(OceanSource{p, seed, made.Value().Hmin});
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kWaves);
  }
  return Status::Success();
}

}  // namespace vundral
