// The export's files read back by the reference decoders: libpng for 16-bit
// greyscale PNGs, libwebp's animation decoder, giflib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vundral::test {

struct Grey16Picture {
  int Width = 0, Height = 0, BitDepth = 0, ColorType = -1;
  std::vector<std::string> Chunks;  // chunk types in file order
  std::vector<std::uint16_t> Samples;
};
// Reads any PNG's header and chunk list; the samples only for 16-bit grey.
Grey16Picture ReadGrey16Png(const std::string& path);

// Any 8- or 16-bit PNG's samples, every channel, row by row (libpng's
// own reading, no conversions).
struct PngSamples {
  int Width = 0, Height = 0, BitDepth = 0, ColorType = -1, Channels = 0;
  std::vector<std::uint16_t> Samples;
};
PngSamples ReadPngSamples(const std::string& path);

struct DecodedWebp {
  bool Ok = false;
  int Width = 0, Height = 0, LoopCount = -1;
  std::vector<int> Timestamps;                   // end of each frame, ms
  std::vector<std::vector<std::uint8_t>> Frames;  // RGBA, whole canvas
};
DecodedWebp DecodeWebpAnimation(const std::string& path);

struct DecodedGif {
  bool Ok = false;
  int Width = 0, Height = 0, Frames = 0;
  bool LoopsForever = false;  // NETSCAPE2.0 with count 0
  std::vector<int> Delays;     // hundredths of a second
  std::vector<int> TransparentIndex;
  int PaletteSize = 0;
  // Per frame: palette index of every pixel; and the palette colour as
  // RGB 0xRRGGBB.
  std::vector<std::vector<std::uint8_t>> Indices;
  std::vector<std::uint32_t> Palette;
};
DecodedGif DecodeGif(const std::string& path);

// An OpenEXR file as the OpenEXR library reads it back.
struct DecodedExr {
  bool Ok = false;
  std::string Error;
  int Parts = 0;
  bool Tiled = false;
  bool Zip = false;  // ZIP_COMPRESSION (16 lines per block)
  int Width = 0, Height = 0;
  // Per channel in the file's order: name, whether it holds 32-bit floats,
  // and its samples row by row.
  std::vector<std::string> Channels;
  std::vector<bool> Float32;
  std::vector<std::vector<float>> Samples;
};
DecodedExr ReadExr(const std::string& path);

}  // namespace vundral::test
