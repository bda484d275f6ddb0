// Reference encoders and readers built on libpng, zlib and libjpeg alone,
// so that the fixtures and the checks do not go through the code under test.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "test_files.h"

namespace vundral::test {

struct PngFixture {
  int width = 0;
  int height = 0;
  int colorType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  // Row-major samples, one value per channel (one index for a palette).
  std::vector<unsigned> samples;
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::vector<std::uint8_t> paletteAlpha;       // tRNS of a palette picture
  std::optional<std::array<unsigned, 3>> transparent;  // tRNS of grey (first value) or RGB
  double gamma = 0;  // writes a gAMA chunk when positive
};
Bytes EncodePng(const PngFixture& fixture);

struct PngChunk {
  std::string type;
  Bytes data;
  bool crcOk = false;
};
// The chunks after the signature; throws when the signature or a length is wrong.
std::vector<PngChunk> ParsePngChunks(const Bytes& file);

// Decodes an 8-bit RGBA PNG with libpng's simplified reader: RGBA bytes.
Bytes DecodeRgbaWithLibpng(const Bytes& file, int* width, int* height);

// A PNG as libpng writes it with its default settings and the given zlib
// level: rows holds height rows of PNG sample bytes (big-endian for 16 bits).
Bytes WritePngWithLibpng(int width, int height, int bitDepth, int colorType, const Bytes& rows,
                         int level);

// Decodes a 16-bit greyscale PNG with libpng: samples in the host's order.
std::vector<std::uint16_t> DecodeGrey16WithLibpng(const Bytes& file, int* width, int* height);

// The zlib stream of the IDAT chunks joined, and what it inflates to (the
// filtered rows); throws when the stream is not one complete, valid stream.
Bytes IdatStream(const Bytes& file);
Bytes InflateZlib(const Bytes& stream);

enum class JpegKind { kGrey, kRgb, kCmykAdobe };
struct JpegFixture {
  int width = 0;
  int height = 0;
  JpegKind kind = JpegKind::kRgb;
  bool progressive = false;
  Bytes samples;  // 1, 3 or 4 bytes per pixel, row-major
};
// Quality 100 without chroma subsampling, so decoded pixels stay close.
Bytes EncodeJpeg(const JpegFixture& fixture);

std::uint32_t ReadBigEndian32(const Bytes& bytes, std::size_t offset);
void WriteBigEndian32(Bytes& bytes, std::size_t offset, std::uint32_t value);
// Recomputes the CRC of the chunk that starts (with its length) at offset.
void FixPngCrc(Bytes& file, std::size_t chunkOffset);

}  // namespace vundral::test
