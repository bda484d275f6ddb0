// The format decoders behind LoadImageFromMemory. Each one is handed the
// whole file, already recognised by its magic bytes, and refuses an absurd
// size before it allocates the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/pixmap.h"
#include "core/status.h"

namespace vundral::picture {

using Result = Expected<std::unique_ptr<TImage>>;

Result DecodePng(const std::uint8_t* data, std::size_t size);
Result DecodeJpeg(const std::uint8_t* data, std::size_t size);
Result DecodeBmp(const std::uint8_t* data, std::size_t size);

// Success when a header's width and height make a picture this layer will
// hold: both positive, at most kMaxPicturePixels pixels together, and the
// picture plus workingBytes (what the decoder holds beside it at its peak)
// within the available memory.
Status CheckSize(std::int64_t width, std::int64_t height, std::uint64_t workingBytes = 0);

// A zero-filled one-frame picture, or "not enough memory" instead of
// std::bad_alloc; call CheckSize first.
Result NewPicture(int width, int height);


}  // namespace vundral::picture
