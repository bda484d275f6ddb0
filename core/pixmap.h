// Pixels in memory. A pixmap stores RGBA bytes (red, green, blue, alpha in
// that order, four bytes per pixel, so every row is already a multiple of
// 4 bytes); every read and write goes through a 32-bit ARGB word.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/big_buffer.h"

namespace vundral {

using Argb = std::uint32_t;

constexpr Argb MakeArgb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (Argb(a & 0xFF) << 24) | (Argb(r & 0xFF) << 16) | (Argb(g & 0xFF) << 8) | Argb(b & 0xFF);
}
constexpr unsigned AlphaOf(Argb w) { return (w >> 24) & 0xFF; }
constexpr unsigned RedOf(Argb w) { return (w >> 16) & 0xFF; }
constexpr unsigned GreenOf(Argb w) { return (w >> 8) & 0xFF; }
constexpr unsigned BlueOf(Argb w) { return w & 0xFF; }

class TPixmap {
 public:
  static constexpr int kBytesPerPixel = 4;

  TPixmap() = default;
  // Contents are zero. Throws std::bad_alloc when memory does not suffice.
  TPixmap(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t Stride() const { return std::size_t(width_) * kBytesPerPixel; }
  std::size_t ByteSize() const { return bytes_.size(); }

  std::uint8_t* Row(int y) { return bytes_.data() + std::size_t(y) * Stride(); }
  const std::uint8_t* Row(int y) const { return bytes_.data() + std::size_t(y) * Stride(); }
  std::uint8_t* Data() { return bytes_.data(); }
  const std::uint8_t* Data() const { return bytes_.data(); }

  Argb ReadPixel(int x, int y) const {
    const std::uint8_t* p = Row(y) + std::size_t(x) * kBytesPerPixel;
    return MakeArgb(p[3], p[0], p[1], p[2]);
  }
  void WritePixel(int x, int y, Argb word) {
    std::uint8_t* p = Row(y) + std::size_t(x) * kBytesPerPixel;
    p[0] = std::uint8_t(RedOf(word));
    p[1] = std::uint8_t(GreenOf(word));
    p[2] = std::uint8_t(BlueOf(word));
    p[3] = std::uint8_t(AlphaOf(word));
  }

  // Copies every row of source into this pixmap with the source's top-left
  // corner at (x, y); whatever falls outside this pixmap is clipped.
  void Paste(const TPixmap& source, int x, int y);

 private:
  int width_ = 0;
  int height_ = 0;
  BigVector<std::uint8_t> bytes_;
};

// Frames of one size, each backed by its own pixmap.
class TImage {
 public:
  // Throws std::bad_alloc when memory does not suffice.
  TImage(int width, int height, int frames);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Frames() const { return int(frames_.size()); }

  // Read-and-write access to one frame; the same pixmap at every lock. Every
  // lock and every unlock gives the frame a new generation, so a view that
  // caches converted pixels knows to convert them again. Frames may be
  // locked from several threads at once, each frame by one thread.
  TPixmap& LockFrame(int index) {
    Touch(index);
    return frames_[std::size_t(index)];
  }
  void UnlockFrame(int index) { Touch(index); }

  const TPixmap& Frame(int index) const { return frames_[std::size_t(index)]; }
  // A number that no other frame of any image of this process has had, nor
  // this frame before its last lock or unlock: a freed image's successor at
  // the same address never shows an old frame's generation.
  std::uint64_t FrameGeneration(int index) const {
    return generations_[std::size_t(index)].load(std::memory_order_relaxed);
  }

 private:
  void Touch(int index) {
    generations_[std::size_t(index)].store(NewGeneration(), std::memory_order_relaxed);
  }
  static std::uint64_t NewGeneration();

  int width_;
  int height_;
  std::vector<TPixmap> frames_;
  std::vector<std::atomic<std::uint64_t>> generations_;
};

}  // namespace vundral
