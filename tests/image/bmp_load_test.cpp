/*
 * Writes BMP files in memory from a small description and checks the loader on them. MakeBmp turns
 * a BmpFixture into the bytes of a file. The parameterised decode test compares each layout with
 * its expected pixels through test::ExpectPicture. The refusal test builds broken files, most of
 * them a valid file with one header field overwritten by Patched, and expects test::ExpectRefused
 * to see the given reason. A last test cuts two valid files at every length and expects each load
 * to fail.
 */
#include <climits>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "picture_test_support.h"

namespace vundral {
namespace {

using test::Bytes;

constexpr Argb W(unsigned a, unsigned r, unsigned g, unsigned b) { return MakeArgb(a, r, g, b); }

// Writes little-endian, low byte first; at() throws std::out_of_range for a field that lies past
// the buffer.
void Put16(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  bytes.at(offset) = std::uint8_t(value);
  bytes.at(offset + 1) = std::uint8_t(value >> 8);
}
// The low half goes at offset, the high half two bytes later.
void Put32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  Put16(bytes, offset, value);
  Put16(bytes, offset + 2, value >> 16);
}

// Offsets of the fields that the refusal cases change.
constexpr std::size_t kPixelOffsetField = 10;
// Offsets count from the start of the file: the 14-byte file header comes first, so the info
// header begins here with its own size. The 12-byte core header uses 16-bit fields at other
// places, which MakeBmp writes by number.
constexpr std::size_t kHeaderSizeField = 14;
constexpr std::size_t kWidthField = 18;
constexpr std::size_t kHeightField = 22;
constexpr std::size_t kPlanesField = 26;
constexpr std::size_t kBitsField = 28;
constexpr std::size_t kCompressionField = 30;

// Fields are in brace-initialisation order, which every case below relies on: header size, width,
// height, bits, compression, palette, masks, rows.
struct BmpFixture {
  std::uint32_t headerSize = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: rows stored top row first
  std::uint16_t bitsPerPixel = 24;
  std::uint32_t compression = 0;
  std::vector<std::array<std::uint8_t, 3>> palette;  // red, green, blue
  std::vector<std::uint32_t> masks;                  // red, green, blue (, alpha)
  std::vector<Bytes> rows;                           // in file order, without padding
};

// A BMP file as Windows writes it: file header, info header, BI_BITFIELDS
// masks after a 40-byte header (inside a larger one), palette, padded rows.
Bytes MakeBmp(const BmpFixture& fixture) {
  // Masks take 12 bytes of their own only after a 40-byte header; larger headers hold them at the
  // same offsets inside themselves.
  const bool masksAfterHeader = fixture.headerSize == 40 && !fixture.masks.empty();
  // Core palette entries are three bytes each, the others four with a spare byte.
  const std::size_t paletteBytes = fixture.palette.size() * (fixture.headerSize == 12 ? 3 : 4);
  // Pixels start after everything before them; for Valid8 this is 14 + 40 + 0 + 2 * 4 = 62.
  const std::size_t offset = 14 + fixture.headerSize + (masksAfterHeader ? 12 : 0) + paletteBytes;
  // A negative width counts as zero here so that the stride stays small; the header still gets the
  // width as given.
  const std::size_t width = std::size_t(fixture.width < 0 ? 0 : fixture.width);
  // Rows are padded to whole 32-bit words: 10 pixels at 1 bit give (10 + 31) / 32 * 4 = 4 bytes,
  // and 3 pixels at 24 bits give 103 / 32 * 4 = 12.
  const std::size_t stride = (width * fixture.bitsPerPixel + 31) / 32 * 4;
  Bytes bytes(offset, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, kPixelOffsetField, std::uint32_t(offset));
  Put32(bytes, kHeaderSizeField, fixture.headerSize);
  if (fixture.headerSize == 12) {
    Put16(bytes, 18, std::uint32_t(fixture.width));
    Put16(bytes, 20, std::uint32_t(fixture.height));
    Put16(bytes, 22, 1);
    Put16(bytes, 24, fixture.bitsPerPixel);
  } else {
    Put32(bytes, kWidthField, std::uint32_t(fixture.width));
    Put32(bytes, kHeightField, std::uint32_t(fixture.height));
    Put16(bytes, kPlanesField, 1);
    Put16(bytes, kBitsField, fixture.bitsPerPixel);
    Put32(bytes, kCompressionField, fixture.compression);
    // The image size field is the stride times the number of rows.
    Put32(bytes, 34, std::uint32_t(stride * fixture.rows.size()));
    Put32(bytes, 38, 2835);
    Put32(bytes, 42, 2835);
    Put32(bytes, 46, std::uint32_t(fixture.palette.size()));
    // Right after the 40-byte header, or inside a V4/V5 header at the same place.
    for (std::size_t i = 0; i < fixture.masks.size(); ++i) Put32(bytes, 54 + 4 * i, fixture.masks[i]);
  }
  // The palette is written blue, green, red, the reverse of the fixture's order.
  std::size_t at = 14 + fixture.headerSize + (masksAfterHeader ? 12 : 0);
  for (const auto& c : fixture.palette) {
    bytes[at++] = c[2];
    bytes[at++] = c[1];
    bytes[at++] = c[0];
    if (fixture.headerSize != 12) ++at;
  }
  for (const Bytes& row : fixture.rows) {
    Bytes padded = row;
    // Zero padding fills each row up to the stride.
    padded.resize(stride, 0);
    bytes.insert(bytes.end(), padded.begin(), padded.end());
  }
  // The file size field is set last, once the rows are appended.
  Put32(bytes, 2, std::uint32_t(bytes.size()));
  return bytes;
}

// Entry i is (16 i, 255 - i, i); P16 gives the opaque colour that index i must decode to.
std::vector<std::array<std::uint8_t, 3>> Palette16() {
  std::vector<std::array<std::uint8_t, 3>> palette;
  for (int i = 0; i < 16; ++i) palette.push_back({std::uint8_t(i * 16), std::uint8_t(255 - i), std::uint8_t(i)});
  return palette;
}
Argb P16(int i) { return W(255, unsigned(i * 16), unsigned(255 - i), unsigned(i)); }

struct BmpCase {
  const char* name;
  BmpFixture fixture;
  std::vector<Argb> expected;  // top row first
};
// Lets gtest print a case by its name.
void PrintTo(const BmpCase& c, std::ostream* out) { *out << c.name; }

std::vector<BmpCase> BmpCases() {
  std::vector<BmpCase> cases;
  const Argb k0 = W(255, 0, 0, 0);
  // In Bits1 each pixel is one bit, highest bit first. The first stored row, 0xAA 0x80, is the
  // bottom row: 1010101010 gives k1 and k0 alternating. The top row, 0x07 0xC0, gives five k0 then
  // five k1.
  const Argb k1 = W(255, 200, 100, 50);
  // Rows are stored bottom row first unless the height is negative.
  cases.push_back({"Bits1", {40, 10, 2, 1, 0, {{0, 0, 0}, {200, 100, 50}}, {}, {{0xAA, 0x80}, {0x07, 0xC0}}},
                   {k0, k0, k0, k0, k0, k1, k1, k1, k1, k1, k1, k0, k1, k0, k1, k0, k1, k0, k1, k0}});
  // Two pixels per byte, high nibble first: the top row 0x0E 0x30 reads as indices 0, 14, 3.
  cases.push_back({"Bits4", {40, 3, 2, 4, 0, Palette16(), {}, {{0x12, 0xF0}, {0x0E, 0x30}}},
                   {P16(0), P16(14), P16(3), P16(1), P16(2), P16(15)}});
  // Rows are stored bottom row first, so the last stored row {2, 0, 1} is the top one.
  cases.push_back({"Bits8",
                   {40, 3, 3, 8, 0, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {250, 251, 252}}, {},
                    {{0, 1, 2}, {3, 3, 3}, {2, 0, 1}}},
                   {W(255, 7, 8, 9), W(255, 1, 2, 3), W(255, 4, 5, 6), W(255, 250, 251, 252), W(255, 250, 251, 252),
                    W(255, 250, 251, 252), W(255, 1, 2, 3), W(255, 4, 5, 6), W(255, 7, 8, 9)}});
  // Three bytes per pixel in the order blue, green, red; no alpha stored.
  cases.push_back({"Bits24", {40, 3, 2, 24, 0, {}, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 0, 0, 255}}},
                   {W(255, 12, 11, 10), W(255, 15, 14, 13), W(255, 255, 0, 0), W(255, 3, 2, 1), W(255, 6, 5, 4),
                    W(255, 9, 8, 7)}});
  // The same rows with a negative height read top row first.
  cases.push_back({"Bits24TopDown",
                   {40, 3, -2, 24, 0, {}, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 0, 0, 255}}},
                   {W(255, 3, 2, 1), W(255, 6, 5, 4), W(255, 9, 8, 7), W(255, 12, 11, 10), W(255, 15, 14, 13),
                    W(255, 255, 0, 0)}});
  // The 12-byte core header has a 16-bit width and height and no compression field.
  cases.push_back({"Bits24CoreHeader", {12, 2, 1, 24, 0, {}, {}, {{1, 2, 3, 4, 5, 6}}},
                   {W(255, 3, 2, 1), W(255, 6, 5, 4)}});
  // Alpha is kept because some stored fourth bytes are non-zero, so a fourth byte of 0 stays
  // transparent.
  cases.push_back({"Bits32WithAlpha", {40, 2, -2, 32, 0, {}, {}, {{1, 2, 3, 0, 4, 5, 6, 128}, {7, 8, 9, 255, 1, 1, 1, 7}}},
                   {W(0, 3, 2, 1), W(128, 6, 5, 4), W(255, 9, 8, 7), W(7, 1, 1, 1)}});
  // Most 32-bit writers leave the fourth byte zero; such a picture is opaque.
  cases.push_back({"Bits32AllAlphaZero", {40, 2, 1, 32, 0, {}, {}, {{1, 2, 3, 0, 4, 5, 6, 0}}},
                   {W(255, 3, 2, 1), W(255, 6, 5, 4)}});
  // 5-5-5 without masks; 5 bits widen as (v << 3) | (v >> 2).
  cases.push_back({"Bits16Rgb555", {40, 3, 1, 16, 0, {}, {}, {{0x00, 0x7C, 0xE0, 0x03, 0x10, 0x00}}},
                   {W(255, 255, 0, 0), W(255, 0, 255, 0), W(255, 0, 0, 132)}});
  // The green 0x0020 under mask 0x07E0 is 1 in 6 bits, widened as (1 << 2) | (1 >> 4) = 4.
  cases.push_back({"BitFields565", {40, 3, 1, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, {{0x00, 0xF8, 0x20, 0x00, 0x1F, 0x00}}},
                   {W(255, 255, 0, 0), W(255, 0, 4, 0), W(255, 0, 0, 255)}});
  // The masks decide the channel, here red in the low byte; with no alpha mask the fourth byte,
  // 99, is ignored.
  cases.push_back({"BitFields32RedInLowByte",
                   {40, 2, 1, 32, 3, {}, {0x000000FF, 0x0000FF00, 0x00FF0000}, {{10, 20, 30, 0, 40, 50, 60, 99}}},
                   {W(255, 10, 20, 30), W(255, 40, 50, 60)}});
  // A 124-byte header carries four masks inside it; the bytes 1, 2, 3, 4 form 0x04030201, which
  // gives red 3, green 2, blue 1 and alpha 4.
  cases.push_back({"V5BitFieldsWithAlpha",
                   {124, 2, 1, 32, 3, {}, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {{1, 2, 3, 4, 5, 6, 7, 200}}},
                   {W(4, 3, 2, 1), W(200, 7, 6, 5)}});
  // A 108-byte header, followed by a 4-byte palette entry per colour.
  cases.push_back({"V4Bits8", {108, 2, 1, 8, 0, {{9, 8, 7}, {6, 5, 4}}, {}, {{1, 0}}},
                   {W(255, 6, 5, 4), W(255, 9, 8, 7)}});
  return cases;
}

class BmpLoadTest : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpLoadTest, DecodesRowsAndChannels) {
  const BmpCase& c = GetParam();
  // A negative height means top-down storage; the picture's height is its magnitude.
  const int height = c.fixture.height < 0 ? -c.fixture.height : c.fixture.height;
  test::ExpectPicture(MakeBmp(c.fixture), c.fixture.width, height, c.expected);
}

// Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(Layouts, BmpLoadTest, ::testing::ValuesIn(BmpCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Valid bases for the refusal cases: 3 x 2 at 24 bits, and 4 x 2 at 8 bits with two palette
// entries.
BmpFixture Valid24() { return {40, 3, 2, 24, 0, {}, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}}}; }
BmpFixture Valid8() { return {40, 4, 2, 8, 0, {{1, 1, 1}, {2, 2, 2}}, {}, {{0, 1, 1, 0}, {1, 1, 0, 0}}}; }

// A broken file built on demand, with the reason its refusal must carry.
struct BadBmp {
  const char* name;
  std::function<Bytes()> make;
  const char* reason;
};
void PrintTo(const BadBmp& c, std::ostream* out) { *out << c.name; }

// bytes selects a 16-bit or a 32-bit write; all other fields, the file size included, stay as
// MakeBmp wrote them.
Bytes Patched(BmpFixture fixture, std::size_t field, std::uint32_t value, int bytes = 4) {
  Bytes file = MakeBmp(fixture);
  if (bytes == 2) {
    Put16(file, field, value);
  } else {
    Put32(file, field, value);
  }
  return file;
}

// NoRoomForPalette puts the pixels at 54, right after the header, where Valid8's two palette
// entries should be. MostNegativeHeight is 0x80000000, whose magnitude 2147483648 appears in the
// message. IndexOutsidePalette uses index 2 with a two-entry palette, and MaskWiderThanEightBits
// has a red mask 10 bits wide.
std::vector<BadBmp> BadBmps() {
  return {
      {"Rle8", [] { return Patched(Valid8(), kCompressionField, 1); }, "unsupported BMP compression"},
      {"Rle4", [] { BmpFixture s = Valid8(); s.bitsPerPixel = 4; return Patched(s, kCompressionField, 2); },
       "unsupported BMP compression"},
      {"JpegInside", [] { return Patched(Valid24(), kCompressionField, 4); }, "unsupported BMP compression"},
      {"PixelsCutShort", [] { Bytes b = MakeBmp(Valid24()); b.pop_back(); return b; }, "truncated file"},
      {"HeaderCutShort", [] { Bytes b = MakeBmp(Valid24()); b.resize(30); return b; }, "truncated file"},
      {"OnlyMagic", [] { return Bytes{'B', 'M', 0, 0}; }, "truncated file"},
      {"PixelsBeyondTheEnd", [] { return Patched(Valid8(), kPixelOffsetField, 1000); }, "truncated file"},
      {"PixelsInsideHeader", [] { return Patched(Valid24(), kPixelOffsetField, 40); }, "unsupported BMP layout"},
      {"NoRoomForPalette", [] { return Patched(Valid8(), kPixelOffsetField, 54); }, "corrupt BMP palette"},
      {"ZeroWidth", [] { return Patched(Valid24(), kWidthField, 0); }, "invalid picture size: 0 x 2"},
      {"NegativeWidth", [] { return Patched(Valid24(), kWidthField, std::uint32_t(-5)); }, "invalid picture size: -5 x 2"},
      {"ZeroHeight", [] { return Patched(Valid24(), kHeightField, 0); }, "invalid picture size: 3 x 0"},
      {"HugeSides",
       [] { Bytes b = Patched(Valid24(), kWidthField, 100000); Put32(b, kHeightField, 100000); return b; },
       "picture too large: 100000 x 100000"},
      {"MostNegativeHeight", [] { return Patched(Valid24(), kHeightField, 0x80000000u); },
       "picture too large: 3 x 2147483648"},
      {"TwoBitsPerPixel", [] { return Patched(Valid8(), kBitsField, 2, 2); }, "unsupported BMP bit depth: 2"},
      {"CorePalette", [] { BmpFixture s = Valid8(); s.headerSize = 12; return MakeBmp(s); }, "unsupported BMP bit depth: 8"},
      {"BitFieldsOn24Bits", [] { return Patched(Valid24(), kCompressionField, 3); }, "corrupt BMP header"},
      {"NoPlanes", [] { return Patched(Valid24(), kPlanesField, 0, 2); }, "corrupt BMP header"},
      {"UnknownHeaderSize", [] { return Patched(Valid24(), kHeaderSizeField, 64); }, "unsupported BMP header"},
      {"IndexOutsidePalette", [] { BmpFixture s = Valid8(); s.rows[1][3] = 2; return MakeBmp(s); }, "outside the palette"},
      {"MasksAllEqual",
       [] { return MakeBmp({40, 2, 1, 32, 3, {}, {0xFF, 0xFF, 0xFF}, {{1, 2, 3, 4, 5, 6, 7, 8}}}); },
       "corrupt BMP"},
      {"MaskWiderThanEightBits",
       [] { return MakeBmp({40, 2, 1, 32, 3, {}, {0x3FF00000, 0xFF00, 0xFF}, {{1, 2, 3, 4, 5, 6, 7, 8}}}); },
       "corrupt BMP"},
  };
}

class BadBmpTest : public ::testing::TestWithParam<BadBmp> {};

TEST_P(BadBmpTest, IsRefusedWithItsReason) { test::ExpectRefused(GetParam().make(), GetParam().reason); }

INSTANTIATE_TEST_SUITE_P(Files, BadBmpTest, ::testing::ValuesIn(BadBmps()),
                         [](const auto& info) { return std::string(info.param.name); });

// Cutting a valid file anywhere must give an error, never a picture padded
// with zeros.
TEST(BmpLoad, EveryTruncationIsRefused) {
  // Valid24 is 54 + 2 * 12 = 78 bytes and Valid8 is 62 + 2 * 4 = 70; every shorter prefix, down to
  // one byte, is tried.
  for (const BmpFixture& fixture : {Valid24(), Valid8()}) {
    const Bytes full = MakeBmp(fixture);
    for (std::size_t length = 1; length < full.size(); ++length) {
      auto loaded = test::Load(Bytes(full.begin(), full.begin() + std::ptrdiff_t(length)));
      EXPECT_FALSE(loaded) << "length " << length;
    }
  }
}

}  // namespace
}  // namespace vundral
