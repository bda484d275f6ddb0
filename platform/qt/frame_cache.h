// Animation frames converted once into the form the canvas copies from.
//
// The preview draws the same frame many times per paint (a 1 x 1 texture is
// drawn 301 x 201 times) and the same frames over and over from paint to
// paint, so converting the RGBA pixmap on every draw would dominate. A frame
// is converted again only when its generation changes: every lock of a frame
// gives it a new one, and no two images ever share one, so neither a redraw
// nor a new image at a freed one's address can show stale pixels.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <list>

#include "core/pixmap.h"

namespace vundral::gui {

struct ConvertedFrame {
  // ARGB32 premultiplied; every pixel has alpha 0 (not drawn) or 255.
  QImage Pixels;
  // No pixel has alpha 0, so rows can be copied whole.
  bool Opaque = false;
};

// Turns an RGBA pixmap into a ConvertedFrame: texels with alpha below 128
// become transparent, all others opaque with their colour unchanged.
ConvertedFrame ConvertFrame(const TPixmap& pixmap);

class FrameCache {
 public:
  // Converted frames are dropped, oldest use first, beyond this many bytes.
  // The default keeps every frame of small and middle-sized animations (all
  // 128 frames of 256 x 256) and only the few on screen of large ones, where
  // the program already holds the image itself: 1024 x 1024 x 32 would
  // otherwise hold its 128 MiB twice. Converting a 1024 x 1024 frame per
  // tick of the playback costs a few milliseconds.
  explicit FrameCache(std::size_t byteBudget = std::size_t(32) << 20) : byteBudget_(byteBudget) {}

  const ConvertedFrame& Get(const TImage& image, int frame);
  std::size_t Entries() const { return entries_.size(); }

 private:
  struct Entry {
    // Where the frame was last seen: its successor there replaces the entry.
    const TImage* Image = nullptr;
    int Frame = 0;
    // What the entry holds: the frame's generation when it was converted.
    std::uint64_t Generation = 0;
    ConvertedFrame Converted;
  };

  std::list<Entry> entries_;  // most recently used first
  std::size_t bytes_ = 0;
  std::size_t byteBudget_;
};

}  // namespace vundral::gui
