/*
 * Converts RGBA pixmaps into ARGB images whose alpha is only 0 or 255, and keeps them in a list
 * ordered by last use. Entries are keyed by image address and frame index and checked against the
 * frame's generation. bytes_ tracks the total size so that Get can evict from the least recently
 * used end.
 */
#include "platform/qt/frame_cache.h"

#include <new>

#include <algorithm>

namespace vundral::gui {

namespace {

std::size_t ByteSize(const ConvertedFrame& frame) { return std::size_t(frame.Pixels.sizeInBytes()); }

}  // namespace

// Because every kept pixel ends up fully opaque, its premultiplied value equals its straight
// colour. For example, a texel with alpha 127 becomes 0 (transparent), and one with alpha 128
// becomes 0xFF with its red, green and blue unchanged.
ConvertedFrame ConvertFrame(const TPixmap& pixmap) {
  ConvertedFrame converted;
  converted.Pixels = QImage(pixmap.Width(), pixmap.Height(), QImage::Format_ARGB32_Premultiplied);
  // Qt reports a failed allocation with a null image, whose scanLine() is
  // null: this is running out of memory like any other.
  if (converted.Pixels.isNull() && pixmap.Width() > 0 && pixmap.Height() > 0) throw std::bad_alloc();
  converted.Opaque = true;
  for (int y = 0; y < pixmap.Height(); ++y) {
    const std::uint8_t* source = pixmap.Row(y);
    auto* target = reinterpret_cast<std::uint32_t*>(converted.Pixels.scanLine(y));
    // Opaque starts true and is cleared by the first texel with alpha below 128. DrawFrame relies
    // on this flag to copy whole rows.
    for (int x = 0; x < pixmap.Width(); ++x, source += TPixmap::kBytesPerPixel) {
      if (source[3] < 128) {
        target[x] = 0;
        converted.Opaque = false;
      } else {
        target[x] = MakeArgb(255, source[0], source[1], source[2]);
      }
    }
  }
  return converted;
}

const ConvertedFrame& FrameCache::Get(const TImage& image, int frame) {
  const TPixmap& pixmap = image.Frame(frame);
  const std::uint64_t generation = image.FrameGeneration(frame);
  auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.Image == &image && e.Frame == frame;
  });
  if (hit != entries_.end()) {
    if (hit->Generation == generation) {
      // Moving a list node keeps it in place in memory. The returned reference stays valid until a
      // later Get evicts or replaces this entry.
      if (hit != entries_.begin()) entries_.splice(entries_.begin(), entries_, hit);
      return entries_.front().Converted;
    }
    // A changed generation means the cached pixels are stale: the entry is removed and its bytes
    // subtracted before converting again.
    bytes_ -= ByteSize(hit->Converted);
    entries_.erase(hit);
  }

  entries_.push_front(Entry{&image, frame, generation, ConvertFrame(pixmap)});
  bytes_ += ByteSize(entries_.front().Converted);
  // The frame just converted stays even when it alone exceeds the budget.
  while (bytes_ > byteBudget_ && entries_.size() > 1) {
    bytes_ -= ByteSize(entries_.back().Converted);
    entries_.pop_back();
  }
  return entries_.front().Converted;
}

}  // namespace vundral::gui
