// BMP pictures. stb_image decodes the pixels, but it reads past the end of
// its input as zeros and leaves palette entries that the file lacks
// uninitialised, so the header is parsed here first: everything stb would
// read has to be inside the file, and every colour index inside the palette.

#include <algorithm>
#include <cstring>
#include <string>

#include "io/picture_decoders.h"
#include "io/stb_bmp.h"

namespace vundral::picture {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
  return Le16(p) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

struct BmpLayout {
  std::int64_t width = 0;
  std::int64_t rows = 0;
  unsigned bitsPerPixel = 0;
  std::int64_t paletteEntries = 0;  // as many as stb will read
  std::uint64_t pixelOffset = 0;
  std::uint64_t stride = 0;  // bytes per stored row, a multiple of 4
};

Expected<BmpLayout> ParseHeader(const std::uint8_t* data, std::size_t size) {
  if (size < kFileHeaderSize + 4) return Fail(ErrorCode::kTruncatedFile);
  const std::uint32_t headerSize = Le32(data + kFileHeaderSize);
  // The core header of OS/2 and Windows 2, and Windows' info headers V1, V3, V4 and V5.
  if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
    return PictureProblem(ErrorCode::kUnsupportedPicture, PictureDetail::kBmpHeader);
  }
  if (size < kFileHeaderSize + headerSize) return Fail(ErrorCode::kTruncatedFile);
  const std::uint8_t* info = data + kFileHeaderSize;
  const bool core = headerSize == 12;

  BmpLayout layout;
  std::int64_t storedHeight = 0;
  std::uint32_t planes = 0;
  std::uint32_t compression = kRgb;
  if (core) {
    layout.width = Le16(info + 4);
    storedHeight = Le16(info + 6);
    planes = Le16(info + 8);
    layout.bitsPerPixel = Le16(info + 10);
  } else {
    layout.width = std::int32_t(Le32(info + 4));
    storedHeight = std::int32_t(Le32(info + 8));
    planes = Le16(info + 12);
    layout.bitsPerPixel = Le16(info + 14);
    compression = Le32(info + 16);
  }
  // A negative height marks rows stored top row first.
  layout.rows = storedHeight < 0 ? -storedHeight : storedHeight;
  if (planes != 1) return PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kBmpHeader);
  // stb decodes into a buffer of its own that is copied into the picture.
  if (Status fits = CheckSize(layout.width, layout.rows,
                              std::uint64_t(std::max<std::int64_t>(layout.width, 0)) *
                                  std::uint64_t(layout.rows) * TPixmap::kBytesPerPixel);
      !fits)
    return fits;

  if (compression == kRle8 || compression == kRle4) return PictureProblem(ErrorCode::kUnsupportedPicture, PictureDetail::kBmpCompression);
  if (compression != kRgb && compression != kBitFields) return PictureProblem(ErrorCode::kUnsupportedPicture, PictureDetail::kBmpCompression);
  const unsigned bpp = layout.bitsPerPixel;
  // stb miscounts the three-byte palette of the OS/2 core header, so of that
  // old layout only true colour is taken.
  const bool knownDepth =
      core ? bpp == 24 : bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  if (!knownDepth) return Status::Failure(
        Error(ErrorCode::kUnsupportedPicture).About(PictureDetail::kBmpBitDepth).Counted(std::int64_t(bpp)));
  if (compression == kBitFields && bpp != 16 && bpp != 32) return PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kBmpHeader);

  // stb reads the three colour masks of BI_BITFIELDS after the short
  // headers, and for a palette every entry between the header and the pixels.
  std::uint64_t headerEnd = kFileHeaderSize + headerSize;
  if (compression == kBitFields && (headerSize == 40 || headerSize == 56)) headerEnd += 12;
  if (size < headerEnd) return Fail(ErrorCode::kTruncatedFile);
  layout.pixelOffset = Le32(data + 10);
  if (bpp <= 8) {
    const std::int64_t gap = std::int64_t(layout.pixelOffset) - std::int64_t(headerEnd);
    layout.paletteEntries = gap / 4;
    if (layout.paletteEntries < 1 || layout.paletteEntries > 256) return PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kBmpPalette);
  } else if (layout.pixelOffset != headerEnd) {
    return PictureProblem(ErrorCode::kUnsupportedPicture, PictureDetail::kBmpLayout);
  }

  layout.stride = (std::uint64_t(layout.width) * bpp + 31) / 32 * 4;
  const std::uint64_t end = layout.pixelOffset + layout.stride * std::uint64_t(layout.rows);
  if (end > size) return Fail(ErrorCode::kTruncatedFile);
  if (end > 0x7FFFFFFF) return PictureProblem(ErrorCode::kUnsupportedPicture, PictureDetail::kBmpFileSize);
  return layout;
}

bool IndicesInPalette(const std::uint8_t* data, const BmpLayout& layout) {
  const unsigned bpp = layout.bitsPerPixel;
  if (std::int64_t(1) << bpp <= layout.paletteEntries) return true;
  const unsigned perByte = 8 / bpp;
  const unsigned mask = (1u << bpp) - 1;
  for (std::int64_t y = 0; y < layout.rows; ++y) {
    const std::uint8_t* row = data + layout.pixelOffset + std::uint64_t(y) * layout.stride;
    for (std::int64_t x = 0; x < layout.width; ++x) {
      const unsigned shift = 8 - bpp * unsigned(x % perByte + 1);
      if (((row[x / perByte] >> shift) & mask) >= layout.paletteEntries) return false;
    }
  }
  return true;
}

}  // namespace

Result DecodeBmp(const std::uint8_t* data, std::size_t size) {
  Expected<BmpLayout> parsed = ParseHeader(data, size);
  if (!parsed) return parsed.AsStatus();
  const BmpLayout& layout = parsed.Value();
  if (layout.bitsPerPixel <= 8 && !IndicesInPalette(data, layout)) {
    return PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kBmpColourIndex);
  }

  const std::uint64_t end = layout.pixelOffset + layout.stride * std::uint64_t(layout.rows);
  int width = 0;
  int height = 0;
  const char* reason = nullptr;
  StbPixels pixels = DecodeBmpWithStb(data, int(end), &width, &height, &reason);
  if (!pixels) {
    if (reason && std::strcmp(reason, "outofmem") == 0) return OutOfMemory(MemoryUse::kBmpDecode);
    return PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kBmpPixels, reason ? reason : "unknown");
  }
  if (width != layout.width || height != layout.rows) return PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kBmpHeader);

  Result picture = NewPicture(width, height);
  if (!picture) return picture;
  TPixmap& pixmap = picture.Value()->LockFrame(0);
  std::memcpy(pixmap.Data(), pixels.get(), pixmap.ByteSize());
  return picture;
}

}  // namespace vundral::picture
