// TEMPORARY, to be replaced by the 16-bit writer of the PNG writer rework:
// a minimal SaveGrey16AsPng on libpng, so that the 16-bit export works until
// then. Delete this file (and its line in platform/CMakeLists.txt) when that
// writer arrives.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/image/atomic_file.h"
#include "platform/image/image_io.h"

namespace vundral {
namespace {

// The whole PNG stream is collected in memory. error keeps libpng's last message, cut to 159
// characters.
struct Sink {
  std::vector<std::uint8_t> bytes;
  char error[160] = {};
};

// libpng expects this handler not to return: it jumps back to the setjmp in Encode.
void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->error, sizeof sink->error, "%s", message);
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}
// A bad_alloc becomes png_error, which jumps back to Encode instead of letting the exception pass
// through libpng.
void Append(png_structp png, png_bytep data, std::size_t count) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  try {
    sink->bytes.insert(sink->bytes.end(), data, data + count);
  } catch (const std::bad_alloc&) {
    png_error(png, "not enough memory");
  }
}
void Flush(png_structp) {}

// Only trivially destructible locals live across the setjmp.
bool Encode(png_structp png, png_infop info, const std::uint16_t* samples, int width, int height, int level,
            std::uint8_t* row) {
  // setjmp returns nonzero when OnError jumps back, so every libpng error ends here as false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint16_t* source = samples + std::size_t(y) * std::size_t(width);
    // For example, 0x1234 is written as 0x12 then 0x34.
    for (int x = 0; x < width; ++x) {  // PNG stores samples big-endian
      row[2 * x] = std::uint8_t(source[x] >> 8);
      row[2 * x + 1] = std::uint8_t(source[x] & 0xFF);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

Status SaveGrey16AsPng(const std::uint16_t* samples, int width, int height, const std::string& path, int level) {
  const auto failure = [&path](const std::string& reason) {
    return Status::Failure("cannot write " + path + ": " + reason);
  };
  if (width <= 0 || height <= 0) return failure("the picture is empty");
  try {
    Sink sink;
    // The row buffer holds 2 bytes per sample. It is made here, outside Encode, so that Encode
    // keeps only trivially destructible locals.
    std::vector<std::uint8_t> row(std::size_t(width) * 2);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
      png_destroy_write_struct(&png, nullptr);
      return failure("not enough memory");
    }
    png_set_write_fn(png, &sink, Append, Flush);
    // The level is clamped: 12 gives 9 and -3 gives 0.
    const bool encoded = Encode(png, info, samples, width, height, std::clamp(level, 0, 9), row.data());
    // The structs are destroyed whether or not encoding succeeded, before the result is looked at.
    png_destroy_write_struct(&png, &info);
    if (!encoded) return failure(sink.error);
    return WriteFileAtomically(path, sink.bytes.data(), sink.bytes.size());
  } catch (const std::bad_alloc&) {
    return failure("not enough memory");
  }
}

}  // namespace vundral
