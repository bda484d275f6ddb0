// PNG pictures through libpng, expanded to 8-bit RGBA rows that are read
// straight into the picture's pixmap.
//
// libpng reports errors by longjmp. The functions that call setjmp hold only
// trivially destructible locals and nothing that is read after the jump, and
// every C++ object lives in their caller, so no destructor is ever skipped.

#include <png.h>

#include <cstdio>
#include <cstring>

#include "io/image_io.h"
#include "io/picture_decoders.h"

namespace vundral::picture {
namespace {

constexpr std::size_t kSignatureSize = 8;
// Signature, then the IHDR chunk's length and type, width, height, bit
// depth and colour type.
constexpr std::size_t kIhdrSizeEnd = kSignatureSize + 16;
constexpr std::size_t kIhdrColorTypeEnd = kSignatureSize + 18;
// Deflate codes at best 258 repeated bytes in two bits.
constexpr std::uint64_t kMaxInflateRatio = 1032;

struct PngSource {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
  bool truncated = false;  // the data ran out; otherwise error holds libpng's words
  char error[160] = {};
};

Status Failure(const PngSource& source) {
  if (source.truncated) return Fail(ErrorCode::kTruncatedFile);
  return PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kPngData, source.error);
}

void OnError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->error, sizeof source->error, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (unknown chunks, bad ancillary CRCs, odd profiles) describe data
// that libpng has already skipped; the picture is still right.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, std::size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->size - source->offset < count) {
    source->truncated = true;
    png_error(png, "truncated file");
  }
  std::memcpy(out, source->data + source->offset, count);
  source->offset += count;
}

// The bits of one pixel as stored, 0 for a colour type PNG does not know
// (libpng refuses that later with its own message).
unsigned StoredBitsPerPixel(unsigned bitDepth, unsigned colorType) {
  switch (colorType) {
    case 0: return bitDepth;          // grey
    case 2: return 3 * bitDepth;      // RGB
    case 3: return bitDepth;          // palette
    case 4: return 2 * bitDepth;      // grey and alpha
    case 6: return 4 * bitDepth;      // RGBA
    default: return 0;
  }
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

class ReadStruct {
 public:
  explicit ReadStruct(PngSource* source)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, source, OnError, OnWarning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~ReadStruct() { png_destroy_read_struct(&png_, &info_, nullptr); }
  ReadStruct(const ReadStruct&) = delete;
  ReadStruct& operator=(const ReadStruct&) = delete;

  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// Reads the chunks up to the image data and asks libpng for 8-bit RGBA
// without gamma correction. False after a libpng error.
bool ReadHeader(png_structp png, png_infop info, int* passes) {
  if (setjmp(png_jmpbuf(png))) return false;
  // The size has been checked against kMaxPicturePixels already; libpng's
  // own default width and height limits are lower than that.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  // libpng reads a whole ancillary chunk into memory at the length its header
  // claims, up to 2 GiB for a file of a few bytes. None of them changes the
  // pixels as they are read here (no gamma or colour management), so they
  // are skipped unread, and any other chunk is held to libpng's usual 8 MB.
  static constexpr png_byte kIgnored[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                         "sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, int(sizeof kIgnored / 5));
  png_set_chunk_malloc_max(png, 8000000);
  png_read_info(png, info);

  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (hasTransparency) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);  // keeps the high byte
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency) {
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  *passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

// Every interlace pass fills its pixels into the same rows, as
// png_read_image does, without an array of row pointers as long as the
// picture is high.
bool ReadRows(png_structp png, TPixmap* pixmap, int passes) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < pixmap->Height(); ++y) png_read_row(png, pixmap->Row(y), nullptr);
  }
  return true;
}

}  // namespace

// The pixels are complete once the last row is read; the chunks after the
// image data (text, IEND) are not looked at, so a file cut off after its
// image data still loads.
Result DecodePng(const std::uint8_t* data, std::size_t size) {
  if (size < kIhdrSizeEnd) return Fail(ErrorCode::kTruncatedFile);
  if (std::memcmp(data + kSignatureSize + 4, "IHDR", 4) != 0) {
    return PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kPngMissingHeader);
  }
  // Refused here, before libpng allocates anything for the rows. A file too
  // short to inflate to the rows its header announces is cut off (or
  // hostile), whatever memory the machine has.
  const std::uint64_t width = BigEndian32(data + kSignatureSize + 8);
  const std::uint64_t height = BigEndian32(data + kSignatureSize + 12);
  if (size >= kIhdrColorTypeEnd && width * height <= kMaxPicturePixels) {
    const std::uint64_t bits = StoredBitsPerPixel(data[kSignatureSize + 16], data[kSignatureSize + 17]);
    if (width * height * bits / 8 > std::uint64_t(size) * kMaxInflateRatio) {
      return Fail(ErrorCode::kTruncatedFile);
    }
  }
  if (Status fits = CheckSize(std::int64_t(width), std::int64_t(height)); !fits) return fits;

  PngSource source{data, size, 0, false, {}};
  ReadStruct reader(&source);
  if (!reader.Png() || !reader.Info()) return OutOfMemory(MemoryUse::kPngDecode);
  png_set_read_fn(reader.Png(), &source, ReadBytes);
  int passes = 1;
  if (!ReadHeader(reader.Png(), reader.Info(), &passes)) return Failure(source);

  // libpng has read the same IHDR; it is checked again so that nothing
  // below relies on the bytes having been parsed alike twice.
  const png_uint_32 pngWidth = png_get_image_width(reader.Png(), reader.Info());
  const png_uint_32 pngHeight = png_get_image_height(reader.Png(), reader.Info());
  if (pngWidth != width || pngHeight != height) return PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kPngHeader);
  if (png_get_rowbytes(reader.Png(), reader.Info()) != std::size_t(width) * TPixmap::kBytesPerPixel ||
      png_get_bit_depth(reader.Png(), reader.Info()) != 8) {
    return PictureProblem(ErrorCode::kUnsupportedPicture, PictureDetail::kPngPixelLayout);
  }

  Result picture = NewPicture(int(width), int(height));
  if (!picture) return picture;
  if (!ReadRows(reader.Png(), &picture.Value()->LockFrame(0), passes)) {
    return Failure(source);
  }
  return picture;
}

}  // namespace vundral::picture
