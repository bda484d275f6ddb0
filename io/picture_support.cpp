#include <new>

#include "core/available_memory.h"
#include "io/image_io.h"
#include "io/picture_decoders.h"

namespace vundral::picture {

Status CheckSize(std::int64_t width, std::int64_t height, std::uint64_t workingBytes) {
  if (width <= 0 || height <= 0) {
    return Status::Failure(Error(ErrorCode::kInvalidPictureSize).Sized(width, height));
  }
  // Each side is below 2^32 in every format, so the product cannot overflow.
  if (width > 0xFFFFFFFFll || height > 0xFFFFFFFFll ||
      std::uint64_t(width) * std::uint64_t(height) > kMaxPicturePixels) {
    return Status::Failure(Error(ErrorCode::kPictureTooLarge).Sized(width, height));
  }
  // A header is a few bytes, the picture it announces up to a gigabyte: the
  // memory is checked before it is asked for, not found missing halfway.
  const std::uint64_t pictureBytes = std::uint64_t(width) * std::uint64_t(height) * TPixmap::kBytesPerPixel;
  return CheckAvailableMemory(pictureBytes + workingBytes, MemoryUse::kPicture, width, height);
}

Result NewPicture(int width, int height) {
  try {
    return std::make_unique<TImage>(width, height, 1);
  } catch (const std::bad_alloc&) {
    return Status::Failure(
        Error(ErrorCode::kOutOfMemory).For(MemoryUse::kPicture).Sized(width, height));
  }
}

}  // namespace vundral::picture
