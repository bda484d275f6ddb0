// Pictures whose headers announce more than the machine can hold are
// refused before the memory is asked for; libjpeg's working memory and its
// number of scans are bounded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "app/cli/error_text.h"
#include "core/available_memory.h"
#include "io/image_io.h"
#include "tests/image/picture_test_support.h"
#include "tests/image/test_encoders.h"
#include "tests/image/test_files.h"
#include "tests/reliability/allocation_faults.h"

namespace vundral {
namespace {

using test::Bytes;
using ::testing::HasSubstr;

// Pretends the machine has this much memory for as long as it lives.
class AvailableMemory {
 public:
  explicit AvailableMemory(std::uint64_t bytes) { SetAvailableMemoryForTesting(bytes); }
  ~AvailableMemory() { SetAvailableMemoryForTesting(std::nullopt); }
};

constexpr std::uint64_t kMiB = 1 << 20;

Bytes PngOf(int width, int height) {
  test::PngFixture f;
  f.width = width;
  f.height = height;
  f.colorType = 6;  // RGBA
  f.samples.assign(std::size_t(width) * std::size_t(height) * 4, 0);
  for (std::size_t i = 0; i < f.samples.size(); i += 7) f.samples[i] = unsigned(i % 251);
  return test::EncodePng(f);
}

Bytes JpegOf(int width, int height, bool progressive) {
  test::JpegFixture f;
  f.width = width;
  f.height = height;
  f.kind = test::JpegKind::kRgb;
  f.progressive = progressive;
  f.samples.resize(std::size_t(width) * std::size_t(height) * 3);
  for (std::size_t i = 0; i < f.samples.size(); ++i) f.samples[i] = std::uint8_t((i * 31) ^ (i >> 9));
  return test::EncodeJpeg(f);
}

// A 24-bit BMP with rows stored bottom row first.
Bytes BmpOf(int width, int height) {
  const std::uint32_t stride = (std::uint32_t(width) * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = stride * std::uint32_t(height);
  Bytes b(54 + pixels, 0);
  auto put32 = [&b](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, std::uint32_t(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, std::uint32_t(width));
  put32(22, std::uint32_t(height));
  b[26] = 1;   // planes
  b[28] = 24;  // bits per pixel
  for (std::size_t i = 54; i < b.size(); ++i) b[i] = std::uint8_t(i * 13);
  return b;
}

TEST(PictureMemory, TinyPngClaimingTheLargestSizeIsRefusedWithoutAllocatingIt) {
  Bytes png = PngOf(4, 4);
  test::WriteBigEndian32(png, 16, 16384);
  test::WriteBigEndian32(png, 20, 16384);
  test::FixPngCrc(png, 8);
  fault::ResetCounters();
  test::ExpectRefused(png, "truncated file");
  // Not the gigabyte the header asks for, nor any sizeable part of it.
  EXPECT_LT(fault::LargestAllocation(), kMiB);
}

// The same for a JPEG: every block costs at least a bit, so 0.7 KiB cannot
// hold 4 million blocks.
TEST(PictureMemory, TinyJpegClaimingTheLargestSizeIsRefusedWithoutAllocatingIt) {
  for (bool progressive : {false, true}) {
    Bytes jpeg = JpegOf(16, 16, progressive);
    std::size_t frame = 2;
    while (frame + 1 < jpeg.size() && !(jpeg[frame] == 0xFF && (jpeg[frame + 1] == 0xC0 || jpeg[frame + 1] == 0xC2)))
      ++frame;
    ASSERT_LT(frame + 9, jpeg.size());
    for (std::size_t at : {frame + 5, frame + 7}) {  // height, width
      jpeg[at] = 0x40;
      jpeg[at + 1] = 0x00;
    }
    fault::ResetCounters();
    test::ExpectRefused(jpeg, "truncated file");
    EXPECT_LT(fault::LargestAllocation(), kMiB) << progressive;
  }
}

struct FormatCase {
  const char* Name;
  Bytes (*Make)();
  // What the decoder holds at its peak besides the 4 MiB picture.
  std::uint64_t Working;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Name; }

class PictureMemory : public ::testing::TestWithParam<FormatCase> {};

// Each format: with too little memory for a 1024 x 1024 picture the header
// is enough to refuse it, with the picture's own size and the available
// memory in the reason; with enough, the same file loads.
TEST_P(PictureMemory, PictureLargerThanTheAvailableMemoryIsRefusedFromItsHeader) {
  const Bytes file = GetParam().Make();
  const std::uint64_t needed = 4 * kMiB + GetParam().Working;
  {
    AvailableMemory memory(needed);  // a tenth of it is kept back
    fault::ResetCounters();
    auto loaded = test::Load(file);
    ASSERT_FALSE(loaded);
    EXPECT_THAT(EnglishText(loaded), HasSubstr("not enough memory for a picture of 1024 x 1024"));
    EXPECT_LT(fault::LargestAllocation(), kMiB);
  }
  AvailableMemory memory(needed + needed / 8 + 16 * kMiB);
  auto loaded = test::Load(file);
  ASSERT_TRUE(loaded) << EnglishText(loaded);
  EXPECT_EQ(loaded.Value()->Width(), 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureMemory,
    ::testing::Values(FormatCase{"png", [] { return PngOf(1024, 1024); }, 0},
                      FormatCase{"jpeg", [] { return JpegOf(1024, 1024, false); }, 0},
                      // stb decodes into a copy of its own
                      FormatCase{"bmp", [] { return BmpOf(1024, 1024); }, 4 * kMiB}),
    [](const auto& info) { return std::string(info.param.Name); });

// A picture file is read into one buffer of the file's size, checked against
// the available memory first; only a pipe grows its buffer. The file here is
// a small PNG followed by 8 MiB of bytes the decoder never looks at.
TEST(PictureFile, IsReadInOneBufferOfItsSizeThatTheMemoryCheckCounts) {
  test::TempDir dir;
  Bytes file = PngOf(4, 4);
  file.resize(file.size() + 8 * kMiB, 0x5A);
  const std::string path = dir.File("padded.png");
  test::WriteFileBytes(path, file);

  fault::ResetCounters();
  auto loaded = LoadImage(path);
  ASSERT_TRUE(loaded) << EnglishText(loaded);
  EXPECT_EQ(fault::LargestAllocation(), file.size()) << "no buffer grown beyond the file";

  {
    AvailableMemory memory(8 * kMiB);  // less than the file, a tenth kept back
    fault::ResetCounters();
    auto refused = LoadImage(path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Details().Code, ErrorCode::kCannotRead);
    EXPECT_EQ(refused.Details().Path, path);
    EXPECT_THAT(EnglishText(refused), HasSubstr("not enough memory for a picture"));
    EXPECT_LT(fault::LargestAllocation(), kMiB);
  }

  // Through a pipe, whose size is unknown, the same file still loads.
  const std::string fifo = dir.File("pipe.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { test::WriteFileBytes(fifo, file); });
  auto piped = LoadImage(fifo);
  writer.join();
  ASSERT_TRUE(piped) << EnglishText(piped);
  EXPECT_EQ(piped.Value()->Width(), 4);
}

// A progressive JPEG keeps all its coefficients (6 MiB here) until the last
// scan; libjpeg may not take more than the memory left beside the picture.
TEST(JpegMemory, ProgressiveCoefficientsMustFitBesideThePicture) {
  const Bytes progressive = JpegOf(1024, 1024, true);
  const Bytes baseline = JpegOf(1024, 1024, false);
  {
    AvailableMemory memory(10 * kMiB);  // 9 MiB usable: 4 for the picture, 5 left
    auto refused = test::Load(progressive);
    ASSERT_FALSE(refused);
    EXPECT_EQ(EnglishText(refused), "not enough memory to decode the JPEG picture");
    auto loaded = test::Load(baseline);  // streams through a few rows of blocks
    EXPECT_TRUE(loaded) << EnglishText(loaded);
  }
  AvailableMemory memory(32 * kMiB);
  auto loaded = test::Load(progressive);
  EXPECT_TRUE(loaded) << EnglishText(loaded);
}

// The last scan of a progressive file repeated: libjpeg only warns about
// such a progression and would go over the whole picture once per copy.
Bytes WithLastScanRepeated(const Bytes& jpeg, int copies) {
  std::size_t lastScan = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) lastScan = i;
  }
  const std::size_t end = jpeg.size() - 2;  // the end-of-image marker
  EXPECT_GT(lastScan, 0u);
  EXPECT_EQ(jpeg[end], 0xFF);
  EXPECT_EQ(jpeg[end + 1], 0xD9);
  Bytes out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(end));
  for (int i = 0; i < copies; ++i) out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(lastScan), jpeg.begin() + std::ptrdiff_t(end));
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

TEST(JpegScans, AFileOfThousandsOfScansIsRefused) {
  const Bytes jpeg = JpegOf(16, 16, true);
  auto some = test::Load(WithLastScanRepeated(jpeg, 50));
  EXPECT_TRUE(some) << EnglishText(some);
  test::ExpectRefused(WithLastScanRepeated(jpeg, 1200), "too many scans");
}

}  // namespace
}  // namespace vundral
