#include <new>
#include <system_error>

#include "core/available_memory.h"
#include "platform/image/image_io.h"
#include "platform/image/picture_decoders.h"

namespace vundral::picture {

Status CheckSize(std::int64_t width, std::int64_t height, std::uint64_t workingBytes) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width <= 0 || height <= 0) return Status::Failure("invalid picture size: " + size);
  // Each side is below 2^32 in every format, so the product cannot overflow.
  if (width > 0xFFFFFFFFll || height > 0xFFFFFFFFll ||
      std::uint64_t(width) * std::uint64_t(height) > kMaxPicturePixels) {
    return Status::Failure("picture too large: " + size);
  }
  // A header is a few bytes, the picture it announces up to a gigabyte: the
  // memory is checked before it is asked for, not found missing halfway.
  const std::uint64_t pictureBytes = std::uint64_t(width) * std::uint64_t(height) * TPixmap::kBytesPerPixel;
  return CheckAvailableMemory(pictureBytes + workingBytes, "a picture of " + size);
}

Result NewPicture(int width, int height) {
  try {
    return std::make_unique<TImage>(width, height, 1);
  } catch (const std::bad_alloc&) {
    return Status::Failure("not enough memory for a picture of " + std::to_string(width) + " x " +
                           std::to_string(height));
  }
}

std::string SystemReason(int errorNumber) {
  return std::generic_category().message(errorNumber);
}

}  // namespace vundral::picture
