// The PNG encoder's bands: a small picture is exactly libpng's file, a big
// one is compressed in bands on several threads into one zlib stream of the
// same form, with the rows filtered as libpng filters them, and the bytes
// never depend on the number of threads.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/cli/error_text.h"
#include "io/image_io.h"
#include "io/png_encoder.h"
#include "test_encoders.h"
#include "test_files.h"

namespace vundral {
namespace {

using test::Bytes;
using test::TempDir;
using ::testing::HasSubstr;

// Smooth gradients with a little noise, like a shaded texture: every filter
// type wins somewhere, and a dropped or swapped row shows.
TPixmap Picture(int width, int height, int seed = 1) {
  TPixmap pixmap(width, height);
  std::uint32_t noise = std::uint32_t(seed) * 2654435761u;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const unsigned n = noise >> 29;
      pixmap.WritePixel(x, y, MakeArgb(200 + (x + y) % 56, (x * 3 + n) % 256, (y * 5 + x / 7) % 256,
                                       (x * y / 64 + n * (y % 3)) % 256));
    }
  return pixmap;
}

std::vector<std::uint16_t> GreySamples(int width, int height) {
  std::vector<std::uint16_t> samples(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      samples[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          std::uint16_t(x * 977 + y * 131 + ((x * y) % 17) * 1000);
  return samples;
}

Bytes PixmapBytes(const TPixmap& pixmap) { return Bytes(pixmap.Data(), pixmap.Data() + pixmap.ByteSize()); }

// PNG's big-endian rows of 16-bit samples.
Bytes BigEndian(const std::vector<std::uint16_t>& samples) {
  Bytes bytes;
  for (std::uint16_t s : samples) {
    bytes.push_back(std::uint8_t(s >> 8));
    bytes.push_back(std::uint8_t(s));
  }
  return bytes;
}

void ExpectOnlyHeaderDataAndEnd(const Bytes& file) {
  const std::vector<test::PngChunk> chunks = test::ParsePngChunks(file);
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].type, "IDAT") << "chunk " << i;
  for (const test::PngChunk& chunk : chunks) EXPECT_TRUE(chunk.crcOk) << chunk.type;
}

struct SmallCase {
  const char* name;
  int width;
  int height;
  bool grey16;
  int level;
};
void PrintTo(const SmallCase& c, std::ostream* out) { *out << c.name; }

class SmallPictureTest : public ::testing::TestWithParam<SmallCase> {};

// Up to one band the file is libpng's to the byte: its filters, its window
// for small data, its zlib settings and its IDAT sizes.
TEST_P(SmallPictureTest, IsExactlyTheFileLibpngWrites) {
  const SmallCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("small.png");
  Bytes expected;
  if (c.grey16) {
    const auto samples = GreySamples(c.width, c.height);
    ASSERT_TRUE(SaveGrey16AsPng(samples.data(), c.width, c.height, path, c.level, ExecutionContext{}));
    expected = test::WritePngWithLibpng(c.width, c.height, 16, 0, BigEndian(samples), c.level);
  } else {
    const TPixmap pixmap = Picture(c.width, c.height);
    ASSERT_TRUE(SavePixmapAsPng(pixmap, path, c.level, ExecutionContext{}));
    expected = test::WritePngWithLibpng(c.width, c.height, 8, 6, PixmapBytes(pixmap), c.level);
  }
  EXPECT_EQ(test::ReadFileBytes(path), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SmallPictureTest,
    ::testing::Values(SmallCase{"OnePixel", 1, 1, false, 5}, SmallCase{"OneColumn", 1, 40, false, 5},
                      SmallCase{"OneRow", 50, 1, false, 5}, SmallCase{"Tiny", 5, 3, false, 5},
                      SmallCase{"Frame", 128, 128, false, 5}, SmallCase{"Level9", 61, 17, false, 9},
                      SmallCase{"Stored", 40, 30, false, 0}, SmallCase{"Grey16", 37, 23, true, 5},
                      SmallCase{"Grey16OneColumn", 1, 9, true, 5},
                      SmallCase{"AlmostOneBand", 255, 256, false, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture of many bands: the same form and pixels as libpng's file, the
// very rows libpng would compress (same filter per row), the level-5 zlib
// header, one complete zlib stream, and the same bytes on 1 and 2 threads.
TEST(PngBands, BigPictureKeepsLibpngsRowsAndFormOnAnyNumberOfThreads) {
  TempDir dir;
  const TPixmap pixmap = Picture(700, 300, 7);  // 820 KiB: four bands
  const std::string one = dir.File("one.png");
  const std::string two = dir.File("two.png");
  ASSERT_TRUE(SavePixmapAsPng(pixmap, one, 5, ExecutionContext{}.WithThreads(1)));
  ASSERT_TRUE(SavePixmapAsPng(pixmap, two, 5, ExecutionContext{}.WithThreads(2)));
  const Bytes file = test::ReadFileBytes(one);
  EXPECT_EQ(test::ReadFileBytes(two), file);
  ExpectOnlyHeaderDataAndEnd(file);

  const Bytes libpng = test::WritePngWithLibpng(700, 300, 8, 6, PixmapBytes(pixmap), 5);
  EXPECT_NE(file, libpng) << "expected a picture of several bands";
  EXPECT_EQ(test::ParsePngChunks(file).front().data, test::ParsePngChunks(libpng).front().data);
  const Bytes stream = test::IdatStream(file);
  ASSERT_GE(stream.size(), 2u);
  EXPECT_EQ(stream[0], 0x78);
  EXPECT_EQ(stream[1], 0x5E);
  EXPECT_EQ(test::InflateZlib(stream), test::InflateZlib(test::IdatStream(libpng)));

  int width = 0, height = 0;
  EXPECT_EQ(test::DecodeRgbaWithLibpng(file, &width, &height), PixmapBytes(pixmap));
  EXPECT_EQ(width, 700);
  EXPECT_EQ(height, 300);
  // The bands cost little: within 2 % of libpng's one stream.
  EXPECT_LT(double(file.size()), 1.02 * double(libpng.size()));
}

// Where a band's last block ends inside its last byte decides how the join
// is written; pictures of many sizes and contents put it everywhere, and
// every file must decode to its pixels and inflate as one zlib stream.
TEST(PngBands, EveryJoinOfBandsDecodes) {
  TempDir dir;
  for (int k = 0; k < 24; ++k) {
    const int width = 300 + 37 * k;
    const int height = png::RowsPerBand(std::size_t(width) * 4 + 1) * (2 + k % 4) + 13 * k;
    const TPixmap pixmap = Picture(width, height, 100 + k);
    const std::string path = dir.File("join" + std::to_string(k) + ".png");
    ASSERT_TRUE(SavePixmapAsPng(pixmap, path, 5, ExecutionContext{}));
    const Bytes file = test::ReadFileBytes(path);
    int w = 0, h = 0;
    ASSERT_EQ(test::DecodeRgbaWithLibpng(file, &w, &h), PixmapBytes(pixmap)) << width << " x " << height;
    EXPECT_EQ(test::InflateZlib(test::IdatStream(file)).size(), std::size_t(height) * (std::size_t(width) * 4 + 1));
  }
}

// 16-bit greyscale over several bands reads back as the very samples.
TEST(PngBands, Grey16ReadsBackExactly) {
  TempDir dir;
  for (const auto& [width, height] : {std::pair{37, 23}, std::pair{640, 500}}) {
    const auto samples = GreySamples(width, height);
    const std::string path = dir.File("grey" + std::to_string(width) + ".png");
    ASSERT_TRUE(SaveGrey16AsPng(samples.data(), width, height, path, 5, ExecutionContext{}));
    const Bytes file = test::ReadFileBytes(path);
    ExpectOnlyHeaderDataAndEnd(file);
    const Bytes ihdr = test::ParsePngChunks(file).front().data;
    EXPECT_EQ(ihdr[8], 16);  // bit depth
    EXPECT_EQ(ihdr[9], 0);   // greyscale
    EXPECT_EQ(ihdr[12], 0);  // not interlaced
    int w = 0, h = 0;
    EXPECT_EQ(test::DecodeGrey16WithLibpng(file, &w, &h), samples) << width;
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
  }
}

// Rows made on demand give the file of the assembled picture.
TEST(PngBands, RowsOnDemandGiveTheSameFileAsThePixmap) {
  TempDir dir;
  const TPixmap pixmap = Picture(520, 400, 3);
  ASSERT_TRUE(SavePixmapAsPng(pixmap, dir.File("pixmap.png"), 5, ExecutionContext{}));
  ASSERT_TRUE(SaveRgbaRowsAsPng(
      520, 400, [&](int y, std::uint8_t* out) { std::memcpy(out, pixmap.Row(y), pixmap.Stride()); },
      dir.File("rows.png"), 5, ExecutionContext{}));
  EXPECT_EQ(test::ReadFileBytes(dir.File("rows.png")), test::ReadFileBytes(dir.File("pixmap.png")));
}

// Every writer fails the same way: the path and the reason in the message,
// no temporary file left behind, also for a picture of many bands.
TEST(PngBands, MissingFolderFailsForEveryWriterAndLeavesNothing) {
  TempDir dir;
  const TPixmap big = Picture(600, 600);
  const auto samples = GreySamples(600, 600);
  const std::string path = dir.File("gone/wave.png");
  const std::vector<std::pair<const char*, std::function<Status()>>> writers = {
      {"pixmap", [&] { return SavePixmapAsPng(big, path, 5, ExecutionContext{}); }},
      {"grey16", [&] { return SaveGrey16AsPng(samples.data(), 600, 600, path, 5, ExecutionContext{}); }},
      {"rows",
       [&] {
         return SaveRgbaRowsAsPng(
             600, 600, [](int, std::uint8_t*) {}, path, 5, ExecutionContext{});
       }},
  };
  for (const auto& [name, write] : writers) {
    const Status saved = write();
    ASSERT_FALSE(saved) << name;
    EXPECT_THAT(EnglishText(saved), HasSubstr(path)) << name;
    EXPECT_THAT(EnglishText(saved), HasSubstr("No such file or directory")) << name;
    EXPECT_TRUE(dir.Entries().empty()) << name;
  }
  const Status empty = SaveGrey16AsPng(samples.data(), 0, 5, dir.File("empty.png"), 5, ExecutionContext{});
  EXPECT_FALSE(empty);
  EXPECT_TRUE(dir.Entries().empty());
}

// A write that fails half-way through a big picture keeps the old file and
// leaves no temporary one.
TEST(PngBands, FailedWriteOfABigPictureKeepsTheExistingFile) {
  TempDir dir;
  const std::string path = dir.File("wave.png");
  const Bytes old(100, 'o');
  test::WriteFileBytes(path, old);
  // The file size limit fails like a full disk, without privileges.
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  small.rlim_cur = 64 << 10;
  auto* const previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status saved = SavePixmapAsPng(Picture(800, 800), path, 0, ExecutionContext{});
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, previousHandler);
  ASSERT_FALSE(saved);
  EXPECT_THAT(EnglishText(saved), HasSubstr("File too large"));
  EXPECT_EQ(test::ReadFileBytes(path), old);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.png"});
}

}  // namespace
}  // namespace vundral
