/*
 * Allocates pixmaps, pastes one pixmap into another with clipping, and builds an image's frames,
 * whose generation stamps come from one process-wide counter.
 */
#include "core/pixmap.h"

#include <algorithm>
#include <cstring>

namespace vundral {

TPixmap::TPixmap(int width, int height)
    : width_(width), height_(height), bytes_(std::size_t(width) * std::size_t(height) * kBytesPerPixel) {}

void TPixmap::Paste(const TPixmap& source, int x, int y) {
  // Clipped column range: with width 10, x = -3 and source width 5, x0 = 0 and x1 = 2, so source
  // columns 3 and 4 are copied.
  const int x0 = std::max(0, x);
  const int x1 = std::min(width_, x + source.Width());
  if (x1 <= x0) return;
  const std::size_t bytes = std::size_t(x1 - x0) * kBytesPerPixel;
  for (int sy = 0; sy < source.Height(); ++sy) {
    const int ty = y + sy;
    if (ty < 0 || ty >= height_) continue;
    std::memcpy(Row(ty) + std::size_t(x0) * kBytesPerPixel,
                source.Row(sy) + std::size_t(x0 - x) * kBytesPerPixel, bytes);
  }
}

TImage::TImage(int width, int height, int frames)
    : width_(width), height_(height), generations_(std::size_t(frames)) {
  frames_.reserve(std::size_t(frames));
  for (int i = 0; i < frames; ++i) {
    frames_.emplace_back(width, height);
    // Each new frame gets its own stamp, so no two frames start with the same generation.
    Touch(i);
  }
}

std::uint64_t TImage::NewGeneration() {
  // Shared by all images and threads; 2^64 increments never wrap in practice.
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace vundral
