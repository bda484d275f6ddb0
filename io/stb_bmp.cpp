// stb_image compiled here with nothing but its BMP decoder and its
// allocations on malloc/free, so that it neither reads files nor pulls the
// other formats into reach of a hostile file. It is compiled with internal
// linkage so it cannot clash with another copy (Debian's libstb holds one).

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_SIMD
// The picture size limit is checked before stb runs; stb's own limit per
// side would otherwise refuse a legal 2^28 x 1 picture.
#define STBI_MAX_DIMENSIONS (1 << 28)

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "io/stb_bmp.h"

namespace vundral::picture {

StbPixels DecodeBmpWithStb(const std::uint8_t* data, int length, int* width, int* height,
                           const char** reason) {
  int channels = 0;
  StbPixels pixels(stbi_load_from_memory(data, length, width, height, &channels, 4));
  *reason = pixels ? nullptr : stbi_failure_reason();
  return pixels;
}

}  // namespace vundral::picture
