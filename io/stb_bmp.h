// The private copy of stb_image that decodes BMP pixel data. Only
// bmp_reader.cpp calls it, after it has checked the header and the length.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vundral::picture {

struct StbPixelsDeleter {
  void operator()(std::uint8_t* pixels) const { std::free(pixels); }
};
using StbPixels = std::unique_ptr<std::uint8_t, StbPixelsDeleter>;

// RGBA rows, top row first, or null with stb's reason in *reason.
StbPixels DecodeBmpWithStb(const std::uint8_t* data, int length, int* width, int* height,
                           const char** reason);

}  // namespace vundral::picture
