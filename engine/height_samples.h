// 16-bit heightmap samples, computed from the filtered heights themselves
// (never from the 8-bit picture), for PNGs with 65536 grey levels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/available_memory.h"
#include "core/execution_context.h"
#include "engine/pixel_rules.h"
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

  // Zero samples of the texture's size and frame count.
  static Grey16Frames For(const TWaterTexture& texture);

  const std::uint16_t* Frame(int index) const {
    return Samples.data() + std::size_t(index) * std::size_t(Width) * std::size_t(Height);
  }
};

// Every frame's named float channels (OpenEXR's samples): frame after frame,
// within a frame channel after channel, each row by row.
struct FloatFrames {
  int Width = 0;
  int Height = 0;
  int Frames = 0;
  std::vector<std::string> Channels;
  std::vector<float> Samples;

  // Zero samples of these channels, of the texture's size and frame count.
  static FloatFrames For(const TWaterTexture& texture, std::vector<std::string> channels);

  std::size_t ChannelSize() const { return std::size_t(Width) * std::size_t(Height); }
  const float* Channel(int frame, int channel) const {
    return Samples.data() + (std::size_t(frame) * Channels.size() + std::size_t(channel)) * ChannelSize();
  }
  float* Channel(int frame, int channel) {
    return Samples.data() + (std::size_t(frame) * Channels.size() + std::size_t(channel)) * ChannelSize();
  }
};

// The common frame of the sample makers: checks that bytes more fit in
// memory (else the failure for use), then runs make, whose running out of
// memory (as use) or cancel becomes the value returned.
Status MakeSamples(std::uint64_t bytes, MemoryUse use, const std::function<Status()>& make);

// The samples of every frame at strength s from the texture's filtered
// heights, which must still be kept. Fails when they are not or memory does
// not suffice; the texture is not changed.
Expected<Grey16Frames> HeightSamples16(const TWaterTexture& texture, double s, const ExecutionContext& context);

// The filtered heights themselves, not normalised, as channel "Y" (each the
// float nearest to its height).
Expected<FloatFrames> HeightFloats(const TWaterTexture& texture, const ExecutionContext& context);

}  // namespace vundral
