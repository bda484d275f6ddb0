/*
 * Estimates, from a picture's first bytes, the most bytes its file can need, so that a pipe or
 * device of unknown size is read no further. A PNG, JPEG or BMP header gives its width, height and
 * pixel size, and the bound is twice the raw pixel bytes plus fixed slack. std::nullopt means more
 * bytes are needed; an unreadable header allows only the slack.
 */
#include "io/picture_bound.h"

#include <cstring>

namespace vundral::picture {
namespace {

// 16 MiB of slack is added to every bound, and is the whole bound when no size can be read.
constexpr std::uint64_t kOverhead = std::uint64_t(16) << 20;

std::uint64_t Bound(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel) {
  // For example, 100 x 100 pixels at 4 bytes gives 2 x 40000 + 16777216 = 16857216 bytes.
  return 2 * width * height * bytesPerPixel + kOverhead;
}

std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint32_t Big16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
std::int64_t Little32(const std::uint8_t* p) {
  return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                      std::uint32_t(p[3]) << 24);
}

std::optional<std::uint64_t> PngBound(const std::uint8_t* data, std::size_t size) {
  // Signature (8), IHDR's length and type (8), width, height, depth, colour type.
  if (size < 26) return std::nullopt;
  // A first chunk other than IHDR gives no size to go by.
  if (std::memcmp(data + 12, "IHDR", 4) != 0) return kOverhead;
  const std::uint64_t depth = data[24], colour = data[25];
  // Colour types 2 (RGB), 4 (grey and alpha) and 6 (RGBA); grey and palette count as one channel.
  const std::uint64_t channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  const std::uint64_t sampleBytes = depth > 8 ? 2 : 1;
  // One filter byte per row comes to less than the doubling.
  return Bound(Big32(data + 16), Big32(data + 20), channels * sampleBytes);
}

std::optional<std::uint64_t> JpegBound(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 2;
  for (;;) {
    if (at + 4 > size) return std::nullopt;
    // Each marker starts with 0xFF; other bytes end the search with the slack.
    if (data[at] != 0xFF) return kOverhead;
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    // Start-of-frame markers, excluding 0xC4, 0xC8 and 0xCC, which share that range.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Length (2), precision (1), height (2), width (2), components (1).
      if (at + 10 > size) return std::nullopt;
      return Bound(Big16(data + at + 7), Big16(data + at + 5), data[at + 9]);
    }
    if (marker == 0xDA || marker == 0xD9) return kOverhead;  // scan or end before the frame
    // The segment length counts itself but not the two marker bytes.
    at += 2 + Big16(data + at + 2);
  }
}

std::optional<std::uint64_t> BmpBound(const std::uint8_t* data, std::size_t size) {
  // File header (14), header size (4), width, height, planes (2), bits.
  if (size < 30) return std::nullopt;
  const std::int64_t width = Little32(data + 18), height = Little32(data + 22);
  const std::uint64_t bits = std::uint64_t(data[28]) | std::uint64_t(data[29]) << 8;
  // A negative height means rows stored top-down, so only its size counts.
  const std::uint64_t w = std::uint64_t(width < 0 ? -width : width);
  const std::uint64_t h = std::uint64_t(height < 0 ? -height : height);
  // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 x 4 = 12.
  const std::uint64_t rowBytes = (w * (bits == 0 ? 32 : bits) + 31) / 32 * 4;
  // The pixels may start after a palette or a gap; kOverhead allows for it.
  return 2 * h * rowBytes + kOverhead;
}

}  // namespace

std::optional<std::uint64_t> PictureByteBound(const std::uint8_t* data, std::size_t size) {
  std::optional<std::uint64_t> bound;
  if (size >= 8 && data[0] == 0x89 && data[1] == 'P') bound = PngBound(data, size);
  else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8) bound = JpegBound(data, size);
  else if (size >= 2 && data[0] == 'B' && data[1] == 'M') bound = BmpBound(data, size);
  else if (size >= 8) bound = kOverhead;
  // A header not recognised within kHeaderSearchBytes caps the read at that many bytes.
  if (!bound && size >= kHeaderSearchBytes) bound = kHeaderSearchBytes;
  return bound;
}

}  // namespace vundral::picture
