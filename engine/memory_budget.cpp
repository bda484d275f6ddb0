/*
 * Estimates in bytes what each stage of a run allocates. Every function multiplies texel and frame
 * counts by per-texel sizes, counting negative sizes as zero. Most of them add scratch for the
 * threads that run at once, up to the frame count. RunPeakBytes adds only the largest chosen stage
 * to the texture's own bytes.
 */
#include "engine/memory_budget.h"

#include "engine/water_texture.h"

namespace vundral::memory_budget {

std::uint64_t TextureBytes(const WaterParameters& p) {
  const std::uint64_t texels = std::uint64_t(p.Width > 0 ? p.Width : 0) *
                               std::uint64_t(p.Height > 0 ? p.Height : 0) *
                               std::uint64_t(p.Frames > 0 ? p.Frames : 0);
  // For 512 × 512 texels and 64 frames this is 16,777,216 texel-frames, which comes to 402,653,184
  // bytes.
  return texels * 24;
}

std::uint64_t StageBytes(int width, int height, int frames, bool newRaw, bool newFiltered, bool newImage, bool fft,
                         int threads) {
  const std::uint64_t all = std::uint64_t(width > 0 ? width : 0) * std::uint64_t(height > 0 ? height : 0) *
                            std::uint64_t(frames > 0 ? frames : 0);
  std::uint64_t bytes = newImage ? all * 4 : 0;
  if (newRaw) bytes += all * 8;
  // New raw heights have to be filtered again, so the filter's memory is counted whenever either
  // the raw or the filtered heights are new.
  if (newRaw || newFiltered) bytes += FilterBytes(width, height, frames, fft, threads);
  return bytes;
}

std::uint64_t FilterBytes(int width, int height, int frames, bool fft, int threads) {
  const std::uint64_t texels = std::uint64_t(width > 0 ? width : 0) * std::uint64_t(height > 0 ? height : 0);
  const std::uint64_t heights = texels * std::uint64_t(frames > 0 ? frames : 0) * 8;
  if (!fft) return heights;
  // Threads beyond the frame count add nothing. For 256 × 256 texels, 32 frames and 8 threads this
  // is 16,777,216 bytes of heights, 524,288 of spectrum and 8 × 65,536 × 20 = 10,485,760 of
  // scratch, 27,787,264 in all.
  const std::uint64_t running = std::uint64_t(threads < frames ? threads : frames);
  return heights + texels * 8 + running * texels * (16 + 4);
}

std::uint64_t MotionBytes(int width, int height, int frames, bool fft, int threads, bool floats) {
  const std::uint64_t texels = std::uint64_t(width > 0 ? width : 0) * std::uint64_t(height > 0 ? height : 0);
  const std::uint64_t all = texels * std::uint64_t(frames > 0 ? frames : 0);
  // Threads beyond the frame count add no scratch, and neither does any thread when frames is not
  // positive.
  const std::uint64_t running = std::uint64_t(threads < frames ? threads : frames > 0 ? frames : 0);
  std::uint64_t bytes = all * 16 + all * (floats ? 8 : 4) + running * texels * 16;
  if (fft) bytes += texels * 8 + running * texels * 16;
  return bytes;
}

std::uint64_t FitBytes(int width, int height, int frames, int threads, bool floats) {
  const std::uint64_t texels = std::uint64_t(width > 0 ? width : 0) * std::uint64_t(height > 0 ? height : 0);
  const std::uint64_t all = texels * std::uint64_t(frames > 0 ? frames : 0);
  const std::uint64_t running = std::uint64_t(threads < frames ? threads : frames > 0 ? frames : 0);
  // The steps' raw sums, the fields, the in-between frames, the output; per
  // running filter a plan's scratch, per frame pass its sums and the
  // smoothed field.
  return all * 16 + all * 16 + all * 8 + all * (floats ? 8 : 4) + running * texels * 32 + texels * 48;
}

std::uint64_t MotionVectorsBytes(int width, int height, int frames, bool fft, int threads, bool floats, bool fit) {
  return fit ? FitBytes(width, height, frames, threads, floats) : MotionBytes(width, height, frames, fft, threads, floats);
}

std::uint64_t CausticsBytes(int width, int height, int frames, int threads) {
  const std::uint64_t texels = std::uint64_t(width > 0 ? width : 0) * std::uint64_t(height > 0 ? height : 0);
  const std::uint64_t running = std::uint64_t(threads < frames ? threads : frames > 0 ? frames : 0);
  return texels * std::uint64_t(frames > 0 ? frames : 0) * 4 + running * texels * 32;
}

std::uint64_t PreviewBytes(int width, int height, int frames, int threads) {
  const std::uint64_t texels = std::uint64_t(width > 0 ? width : 0) * std::uint64_t(height > 0 ? height : 0);
  const std::uint64_t running = std::uint64_t(threads < frames ? threads : frames > 0 ? frames : 0);
  return texels * std::uint64_t(frames > 0 ? frames : 0) * 2 + running * texels * 8;
}

std::uint64_t RunPeakBytes(const WaterParameters& p, const RunStages& stages, int threads, MemoryUse* largest) {
  std::uint64_t stage = 0;
  MemoryUse use = MemoryUse::kTexture;
  const auto consider = [&](std::uint64_t bytes, MemoryUse stageUse) {
    // Only a strictly larger need replaces the one held. On equal bytes the stage considered first
    // is named, in the order filter, caustics, motion vectors, preview. With no stage chosen, the
    // use stays the texture's.
    if (bytes <= stage) return;
    stage = bytes;
    use = stageUse;
  };
  if (stages.Filter) consider(FilterBytes(p.Width, p.Height, p.Frames, true, threads), MemoryUse::kFilteredHeights);
  if (stages.Caustics) consider(CausticsBytes(p.Width, p.Height, p.Frames, threads), MemoryUse::kCaustics);
  if (stages.Motion) {
    // The motion vectors are counted with the FFT method exactly when a filter is applied.
    consider(MotionVectorsBytes(p.Width, p.Height, p.Frames, stages.Filter, threads, stages.Floats, stages.Fit),
             MemoryUse::kMotionVectors);
  }
  if (stages.Preview) consider(PreviewBytes(p.Width, p.Height, p.Frames, threads), MemoryUse::kPreview);
  if (largest) *largest = use;
  return TextureBytes(p) + stage;
}

}  // namespace vundral::memory_budget
