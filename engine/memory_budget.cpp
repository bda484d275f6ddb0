#include "engine/memory_budget.h"

#include "engine/water_texture.h"

namespace vundral::memory_budget {

std::uint64_t TextureBytes(const WaterParameters& p) {
  const std::uint64_t texels = std::uint64_t(p.Width > 0 ? p.Width : 0) *
                               std::uint64_t(p.Height > 0 ? p.Height : 0) *
                               std::uint64_t(p.Frames > 0 ? p.Frames : 0);
  // 8 raw + 8 filtered + 16 slope + 4 image + 4 strip bytes per texel and
  // frame: all of them are held at once while a strip is written, so a
  // texture that is accepted can also be exported.
  return texels * 40;
}

}  // namespace vundral::memory_budget
