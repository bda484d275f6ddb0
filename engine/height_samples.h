// 16-bit heightmap samples, computed from the filtered heights themselves
// (never from the 8-bit picture), for PNGs with 65536 grey levels.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/pixel_rules.h"
#include "core/execution_context.h"
#include "engine/water_texture.h"

namespace vundral {

// The heightmap rule at 16 bits: t = (h - min) / (max - min), clamped to
// 0..1 exactly as the 8-bit heightmap clamps it (not a number -> 0), then
// trunc((t * s) * 65535.0), keeping the low 16 bits.
inline std::uint16_t HeightSample16(double h, double minHeight, double maxHeight, double s) {
  double v = (h - minHeight) / (maxHeight - minHeight);
  if (!(v >= 0)) v = 0;
  if (v > 1) v = 1;
  return std::uint16_t(std::uint64_t(TruncToInteger((v * s) * 65535.0)) & 0xFFFFu);
}

// Every frame's samples, row by row, frame after frame.
struct Grey16Frames {
  int Width = 0;
  int Height = 0;
  int Frames = 0;
  std::vector<std::uint16_t> Samples;

  const std::uint16_t* Frame(int index) const {
    return Samples.data() + std::size_t(index) * std::size_t(Width) * std::size_t(Height);
  }
};

// The samples of every frame at strength s from the texture's filtered
// heights, which must still be kept. Fails when they are not or memory does
// not suffice; the texture is not changed.
Expected<Grey16Frames> HeightSamples16(const TWaterTexture& texture, double s, const ExecutionContext& context = {});

}  // namespace vundral
