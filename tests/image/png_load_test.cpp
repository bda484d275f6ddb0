/*
 * Builds PNG files in memory from fixtures, loads them through the picture loader and compares the
 * RGBA words exactly, then patches valid files to check refusals. PngCases lists 3 x 2 pictures in
 * palette, grey, grey-alpha, RGB and RGBA storage at several bit depths, some with transparency or
 * gamma. The parameterised test runs each case through ExpectPicture. PatternRgba and WordsOf give
 * an 8-bit RGBA picture and its expected words for the interlaced and damaged files. The offsets
 * in those files follow the PNG layout: an 8-byte signature, then the 25-byte IHDR chunk.
 */
#include <png.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "picture_test_support.h"
#include "test_encoders.h"

namespace vundral {
namespace {

using test::Bytes;
using test::PngFixture;

// Takes alpha first, like MakeArgb, to keep the expected tables short.
constexpr Argb W(unsigned a, unsigned r, unsigned g, unsigned b) { return MakeArgb(a, r, g, b); }

struct PngCase {
  const char* name;
  PngFixture fixture;
  std::vector<Argb> expected;
};
void PrintTo(const PngCase& c, std::ostream* out) { *out << c.name; }

// Pictures of 3 x 2 pixels in every storage the loader expands to RGBA.
std::vector<PngCase> PngCases() {
  std::vector<PngCase> cases;
  // Four entries, so indexes 0 to 3 also fit the 2-bit palette case.
  const std::vector<std::array<std::uint8_t, 3>> palette = {{10, 20, 30}, {200, 100, 0}, {0, 255, 7}, {1, 2, 3}};
  cases.push_back({"Palette8",
                   {3, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 2, 3, 2, 1}, palette, {}, {}, 0},
                   {W(255, 10, 20, 30), W(255, 200, 100, 0), W(255, 0, 255, 7), W(255, 1, 2, 3),
                    W(255, 0, 255, 7), W(255, 200, 100, 0)}});
  // The transparency list covers only entries 0 and 1; entries past its end stay opaque, as PNG
  // specifies.
  cases.push_back({"Palette2WithTransparency",
                   {3, 2, PNG_COLOR_TYPE_PALETTE, 2, false, {0, 1, 2, 3, 0, 1}, palette, {0, 128}, {}, 0},
                   {W(0, 10, 20, 30), W(128, 200, 100, 0), W(255, 0, 255, 7), W(255, 1, 2, 3),
                    W(0, 10, 20, 30), W(128, 200, 100, 0)}});
  cases.push_back({"Grey8",
                   {3, 2, PNG_COLOR_TYPE_GRAY, 8, false, {0, 17, 255, 128, 1, 254}, {}, {}, {}, 0},
                   {W(255, 0, 0, 0), W(255, 17, 17, 17), W(255, 255, 255, 255), W(255, 128, 128, 128),
                    W(255, 1, 1, 1), W(255, 254, 254, 254)}});
  cases.push_back({"Grey1",
                   {3, 2, PNG_COLOR_TYPE_GRAY, 1, false, {1, 0, 1, 0, 0, 1}, {}, {}, {}, 0},
                   {W(255, 255, 255, 255), W(255, 0, 0, 0), W(255, 255, 255, 255), W(255, 0, 0, 0),
                    W(255, 0, 0, 0), W(255, 255, 255, 255)}});
  // 4-bit greys scale by 17: 5 becomes 85, 15 becomes 255, 2 becomes 34; samples equal to the
  // transparent value 5 get alpha 0.
  cases.push_back({"Grey4WithTransparentValue",
                   {3, 2, PNG_COLOR_TYPE_GRAY, 4, false, {5, 15, 0, 5, 1, 2}, {}, {}, {{5, 0, 0}}, 0},
                   {W(0, 85, 85, 85), W(255, 255, 255, 255), W(255, 0, 0, 0), W(0, 85, 85, 85),
                    W(255, 17, 17, 17), W(255, 34, 34, 34)}});
  // Samples come in grey, alpha pairs: (200, 77) becomes W(77, 200, 200, 200).
  cases.push_back({"GreyAlpha8",
                   {3, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {9, 0, 9, 255, 200, 77, 0, 1, 255, 254, 3, 3},
                    {}, {}, {}, 0},
                   {W(0, 9, 9, 9), W(255, 9, 9, 9), W(77, 200, 200, 200), W(1, 0, 0, 0), W(254, 255, 255, 255),
                    W(3, 3, 3, 3)}});
  // 16-bit samples keep their high byte: 0x12FF gives 0x12, not 0x13.
  cases.push_back({"Grey16",
                   {3, 2, PNG_COLOR_TYPE_GRAY, 16, false, {0x12FF, 0xFFFF, 0x0080, 0x8000, 0x7FFF, 0x0100},
                    {}, {}, {}, 0},
                   {W(255, 0x12, 0x12, 0x12), W(255, 255, 255, 255), W(255, 0, 0, 0), W(255, 0x80, 0x80, 0x80),
                    W(255, 0x7F, 0x7F, 0x7F), W(255, 1, 1, 1)}});
  cases.push_back({"Rgb8",
                   {3, 2, PNG_COLOR_TYPE_RGB, 8, false,
                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252, 0, 0, 0, 255, 255, 255}, {}, {}, {}, 0},
                   {W(255, 1, 2, 3), W(255, 4, 5, 6), W(255, 7, 8, 9), W(255, 250, 251, 252), W(255, 0, 0, 0),
                    W(255, 255, 255, 255)}});
  // Only exact matches of the transparent colour 1, 2, 3 lose their alpha; 1, 2, 4 is one step off
  // and stays opaque.
  cases.push_back({"Rgb8WithTransparentColour",
                   {3, 2, PNG_COLOR_TYPE_RGB, 8, false,
                    {1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 2, 4, 0, 0, 0, 1, 2, 3}, {}, {}, {{1, 2, 3}}, 0},
                   {W(0, 1, 2, 3), W(255, 4, 5, 6), W(0, 1, 2, 3), W(255, 1, 2, 4), W(255, 0, 0, 0),
                    W(0, 1, 2, 3)}});
  // Each pixel keeps the high byte of its four samples, with alpha last in the file: 0x01FF,
  // 0x02FF, 0x03FF, 0x04FF becomes W(4, 1, 2, 3), and 0x0001, 0x00FF, 0xFF00, 0xFEFF becomes
  // W(0xFE, 0, 0, 0xFF).
  cases.push_back({"Rgba16",
                   {3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
                    {0x01FF, 0x02FF, 0x03FF, 0x04FF, 0xFFFF, 0, 0x8000, 0x80FF, 0, 0, 0, 0,
                     0xAB00, 0xCD00, 0xEF00, 0x1200, 0x0001, 0x00FF, 0xFF00, 0xFEFF, 1, 2, 3, 4},
                    {}, {}, {}, 0},
                   {W(4, 1, 2, 3), W(0x80, 0xFF, 0, 0x80), W(0, 0, 0, 0), W(0x12, 0xAB, 0xCD, 0xEF),
                    W(0xFE, 0, 0, 0xFF), W(0, 0, 0, 0)}});
  // Pixels as stored: a gamma of 1.0 in the file must not change them.
  cases.push_back({"Rgba8WithGamma",
                   {3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false,
                    {10, 20, 30, 40, 128, 128, 128, 255, 200, 100, 50, 0, 1, 1, 1, 1, 64, 0, 0, 255, 0, 0, 254, 9},
                    {}, {}, {}, 1.0},
                   {W(40, 10, 20, 30), W(255, 128, 128, 128), W(0, 200, 100, 50), W(1, 1, 1, 1), W(255, 64, 0, 0),
                    W(9, 0, 0, 254)}});
  return cases;
}

class PngLoadTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngLoadTest, ExpandsToRgba) {
  const PngCase& c = GetParam();
  test::ExpectPicture(test::EncodePng(c.fixture), c.fixture.width, c.fixture.height, c.expected);
}

// The name generator names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Storage, PngLoadTest, ::testing::ValuesIn(PngCases()),
                         [](const auto& info) { return std::string(info.param.name); });

PngFixture PatternRgba(int width, int height) {
  PngFixture fixture{width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {}, {}, 0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Alpha is 255 minus (x * y % 256), so it varies across the picture and alpha errors show;
      // e.g. x = 3, y = 2 gives 39, 58, 35, 249.
      for (unsigned v : {x * 13 % 256, y * 29 % 256, (x + y) * 7 % 256, 255 - x * y % 256}) {
        fixture.samples.push_back(v);
      }
    }
  }
  return fixture;
}

std::vector<Argb> WordsOf(const PngFixture& rgba) {
  std::vector<Argb> words;
  for (std::size_t i = 0; i < rgba.samples.size(); i += 4) {
    // Fixture samples run R, G, B, A, while MakeArgb takes alpha first.
    words.push_back(MakeArgb(rgba.samples[i + 3], rgba.samples[i], rgba.samples[i + 1], rgba.samples[i + 2]));
  }
  return words;
}

// Adam7 puts the pixels of one row into several passes; an odd size leaves
// some passes short or empty.
TEST(PngLoad, InterlacedPicturesMatchTheirPixels) {
  // A 1 x 1 picture leaves every pass after the first empty, and 3 x 9 leaves several passes
  // short.
  for (const auto& [width, height] : {std::pair{13, 11}, std::pair{1, 1}, std::pair{3, 9}}) {
    PngFixture fixture = PatternRgba(width, height);
    fixture.interlaced = true;
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    test::ExpectPicture(test::EncodePng(fixture), width, height, WordsOf(fixture));
  }
}

TEST(PngLoad, RefusesHugeOrEmptyHeaderBeforeDecoding) {
  const Bytes valid = test::EncodePng(PatternRgba(4, 4));
  const struct {
    std::uint32_t width, height;
    const char* reason;
  } cases[] = {
      {1'000'000, 1'000'000, "picture too large: 1000000 x 1000000"},
      {16385, 16384, "picture too large: 16385 x 16384"},
      {0, 4, "invalid picture size: 0 x 4"},
      {4, 0, "invalid picture size: 4 x 0"},
      {0x80000000u, 1, "picture too large"},
  };
  // 0x80000000 does not fit a signed 32-bit side; for that case only the prefix of the message is
  // required.
  for (const auto& c : cases) {
    Bytes bytes = valid;
    // Bytes 16 to 23 are IHDR's width and height, after the signature, the chunk length and the
    // chunk type.
    test::WriteBigEndian32(bytes, 16, c.width);
    test::WriteBigEndian32(bytes, 20, c.height);
    // With the header's CRC made to match again, only the size can refuse the file.
    test::FixPngCrc(bytes, 8);
    SCOPED_TRACE(c.reason);
    test::ExpectRefused(bytes, c.reason);
  }
}

TEST(PngLoad, RefusesTruncatedFiles) {
  const Bytes full = test::EncodePng(PatternRgba(40, 30));
  const std::vector<test::PngChunk> chunks = test::ParsePngChunks(full);
  ASSERT_EQ(chunks[1].type, "IDAT");
  // The 8-byte signature plus IHDR (4 length, 4 type, 13 data and 4 CRC bytes) puts IDAT at 33,
  // given that the assert above makes it the second chunk.
  const std::size_t idatStart = 8 + 25;
  for (std::size_t length : {std::size_t(8), std::size_t(12), std::size_t(20), std::size_t(30), idatStart + 4,
                             idatStart + 8 + chunks[1].data.size() / 2, idatStart + 8 + chunks[1].data.size()}) {
    SCOPED_TRACE(length);
    // The cuts leave the signature alone, end inside IHDR's length, data or CRC, or end after
    // IDAT's length, halfway through its data or just before its CRC; each one must report
    // truncation.
    test::ExpectRefused(Bytes(full.begin(), full.begin() + std::ptrdiff_t(length)), "truncated file");
  }
}

TEST(PngLoad, RefusesCorruptImageData) {
  const Bytes valid = test::EncodePng(PatternRgba(20, 20));
  const std::size_t idat = 8 + 25;
  // The IDAT length field is big-endian at the start of the chunk.
  const std::size_t idatLength = test::ReadBigEndian32(valid, idat);

  Bytes badCrc = valid;
  // idat + 8 + idatLength is the first byte of IDAT's CRC, after the length, type and data.
  badCrc[idat + 8 + idatLength] ^= 0x55;
  test::ExpectRefused(badCrc, "CRC error");

  Bytes badData = valid;
  // Byte 10 of IDAT's data lies in the deflate stream, past the 2-byte zlib header.
  badData[idat + 8 + 10] ^= 0x55;
  test::FixPngCrc(badData, idat);  // only the deflate stream is broken
  // The decoder's complaint must name IDAT; ExpectRefused also searches the detail line, where the
  // decoder's own words appear.
  test::ExpectRefused(badData, "IDAT");
}

TEST(PngLoad, RefusesAFileWithoutHeaderChunk) {
  Bytes bytes = test::EncodePng(PatternRgba(2, 2));
  // Offset 12 is the first letter of the first chunk's type, which turns IHDR into XHDR.
  bytes[12] = 'X';
  test::ExpectRefused(bytes, "IHDR");
}

}  // namespace
}  // namespace vundral
