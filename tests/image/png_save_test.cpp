/*
 * Tests SavePixmapAsPng end to end. Each case writes a pixmap into a TempDir and checks the file
 * with the libpng-based readers from test_encoders as well as with LoadImage. Success cases cover
 * the chunk layout, exact pixel round trips, clamping of the compression level, very wide rows,
 * replacing an existing file, permissions, unusual paths and parallel saves. Failure cases require
 * the Status text to name the path and the system's reason, and the folder to stay as it was.
 * Tests that change process-wide state restore it before any assertion can return early.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/cli/error_text.h"
#include "io/image_io.h"
#include "test_encoders.h"
#include "test_files.h"

namespace vundral {
namespace {

using test::Bytes;
using test::TempDir;
using ::testing::HasSubstr;

// Every pixel different, alpha included, so that a swapped channel or a
// dropped row shows.
TPixmap PatternPixmap(int width, int height, int seed = 0) {
  TPixmap pixmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each argument mixes x, y and seed differently, so each channel varies in its own pattern;
      // at (1, 2) with seed 0 the four arguments are 248, 59, 106 and 103.
      pixmap.WritePixel(x, y, MakeArgb(255 - (x * 7 + seed) % 256, (x * 37 + y * 11 + seed) % 256,
                                       (y * 53 + seed * 3) % 256, (x * y + 101) % 256));
    }
  }
  return pixmap;
}

// Copies the raw pixel buffer, so comparisons cover every byte in the pixmap's own memory layout.
Bytes PixmapBytes(const TPixmap& pixmap) { return Bytes(pixmap.Data(), pixmap.Data() + pixmap.ByteSize()); }

TEST(SavePixmapAsPng, WritesOnlyHeaderDataAndEnd) {
  TempDir dir;
  const std::string path = dir.File("frame.png");
  ASSERT_TRUE(SavePixmapAsPng(PatternPixmap(37, 23), path, 5, ExecutionContext{})) << path;

  const std::vector<test::PngChunk> chunks = test::ParsePngChunks(test::ReadFileBytes(path));
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_TRUE(chunks.back().data.empty());
  // Everything between the first and last chunk must be IDAT, so any extra ancillary chunk written
  // by the saver fails here.
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].type, "IDAT") << "chunk " << i;
  for (const test::PngChunk& chunk : chunks) EXPECT_TRUE(chunk.crcOk) << chunk.type;

  const Bytes& ihdr = chunks.front().data;
  ASSERT_EQ(ihdr.size(), 13u);
  // IHDR holds width and height as big-endian 32-bit values at offsets 0 and 4, followed by the
  // five one-byte fields checked below.
  EXPECT_EQ(test::ReadBigEndian32(ihdr, 0), 37u);
  EXPECT_EQ(test::ReadBigEndian32(ihdr, 4), 23u);
  EXPECT_EQ(ihdr[8], 8);   // bit depth
  EXPECT_EQ(ihdr[9], 6);   // truecolour with alpha
  EXPECT_EQ(ihdr[10], 0);  // deflate
  EXPECT_EQ(ihdr[11], 0);  // adaptive filtering
  EXPECT_EQ(ihdr[12], 0);  // not interlaced
}

TEST(SavePixmapAsPng, PixelsReadBackExactly) {
  TempDir dir;
  const std::string path = dir.File("round trip.png");
  const TPixmap original = PatternPixmap(61, 17, 3);
  ASSERT_TRUE(SavePixmapAsPng(original, path, 9, ExecutionContext{}));

  int width = 0;
  int height = 0;
  // This compares libpng's RGBA output byte for byte with the pixmap buffer, so the test expects
  // the pixmap to store its bytes in the same R, G, B, A order.
  EXPECT_EQ(test::DecodeRgbaWithLibpng(test::ReadFileBytes(path), &width, &height), PixmapBytes(original));
  EXPECT_EQ(width, 61);
  EXPECT_EQ(height, 17);

  auto loaded = LoadImage(path);
  ASSERT_TRUE(loaded) << EnglishText(loaded);
  ASSERT_EQ(loaded.Value()->Frames(), 1);
  EXPECT_EQ(PixmapBytes(loaded.Value()->Frame(0)), PixmapBytes(original));
}

// Levels outside 0..9 behave as the nearest end, and the level reaches zlib.
TEST(SavePixmapAsPng, ClampsTheCompressionLevel) {
  TempDir dir;
  const TPixmap pixmap = PatternPixmap(64, 64);
  const auto saved = [&](int level) {
    const std::string path = dir.File("level" + std::to_string(level) + ".png");
    EXPECT_TRUE(SavePixmapAsPng(pixmap, path, level, ExecutionContext{}));
    return test::ReadFileBytes(path);
  };
  // The level -4 and 12 files are compared byte for byte with the level 0 and 9 files, which only
  // works because the same pixmap and settings give identical output.
  const Bytes stored = saved(0);
  const Bytes best = saved(9);
  EXPECT_EQ(saved(-4), stored);
  EXPECT_EQ(saved(12), best);
  // 64 x 64 x 4 = 16384 pixel bytes; stored blocks add filter bytes and headers on top, so the
  // file must be larger.
  EXPECT_GT(stored.size(), pixmap.ByteSize());  // level 0 only stores
  EXPECT_LT(best.size(), stored.size());
}

// libpng refuses rows wider than a million pixels unless told otherwise;
// a strip of many wide frames is wider.
TEST(SavePixmapAsPng, WritesAndReadsAStripWiderThanAMillionPixels) {
  TempDir dir;
  const std::string path = dir.File("strip.png");
  // Only the last pixel of the second row is set, so a row that is cut short or wrongly placed
  // loses that pixel.
  TPixmap strip(1'000'001, 2);
  strip.WritePixel(1'000'000, 1, MakeArgb(1, 2, 3, 4));
  ASSERT_TRUE(SavePixmapAsPng(strip, path, 1, ExecutionContext{}));
  auto loaded = LoadImage(path);
  ASSERT_TRUE(loaded) << EnglishText(loaded);
  EXPECT_EQ(loaded.Value()->Width(), 1'000'001);
  EXPECT_EQ(loaded.Value()->Frame(0).ReadPixel(1'000'000, 1), MakeArgb(1, 2, 3, 4));
}

TEST(SavePixmapAsPng, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir.File("wave.png");
  // The 5000 bytes are not a PNG, so the first save must replace a file that could never be read
  // as an image.
  test::WriteFileBytes(path, Bytes(5000, 'x'));
  const TPixmap second = PatternPixmap(9, 4, 8);
  ASSERT_TRUE(SavePixmapAsPng(PatternPixmap(12, 3), path, 5, ExecutionContext{}));
  ASSERT_TRUE(SavePixmapAsPng(second, path, 5, ExecutionContext{}));
  // Exactly one entry after two saves means any side file used while writing was removed or
  // renamed into place.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.png"});
  auto loaded = LoadImage(path);
  ASSERT_TRUE(loaded) << EnglishText(loaded);
  EXPECT_EQ(PixmapBytes(loaded.Value()->Frame(0)), PixmapBytes(second));
}

// A new file is readable like any other the user creates (0666 less the
// umask), not private like a bare temporary file.
TEST(SavePixmapAsPng, NewFileGetsTheUsualPermissions) {
  TempDir dir;
  // Fixing the umask at 022 makes the expected mode 0666 & ~022 = 0644, whatever umask the test
  // runner has.
  const mode_t previous = ::umask(022);
  const Status saved = SavePixmapAsPng(PatternPixmap(2, 2), dir.File("shared.png"), 5, ExecutionContext{});
  ::umask(previous);
  ASSERT_TRUE(saved) << EnglishText(saved);
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("shared.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(SavePixmapAsPng, NonAsciiPathWithSpaces) {
  TempDir dir;
  // Both the folder and the file name hold a space and non-ASCII letters, so neither part of the
  // path may be mangled.
  std::filesystem::create_directory(dir.Path() / "Wasser Übung");
  const std::string path = dir.File("Wasser Übung/wäve.png");
  const TPixmap pixmap = PatternPixmap(5, 6);
  const Status saved = SavePixmapAsPng(pixmap, path, 5, ExecutionContext{});
  ASSERT_TRUE(saved) << EnglishText(saved);
  EXPECT_EQ(dir.Entries("Wasser Übung"), std::vector<std::string>{"wäve.png"});
  auto loaded = LoadImage(path);
  ASSERT_TRUE(loaded) << EnglishText(loaded);
  EXPECT_EQ(PixmapBytes(loaded.Value()->Frame(0)), PixmapBytes(pixmap));
}

TEST(SavePixmapAsPng, RelativePathWithoutFolder) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  // The path has no folder part at all, so the saver must cope with an empty parent directory; the
  // working directory is restored before asserting so a failure does not leave the process
  // elsewhere.
  std::filesystem::current_path(dir.Path());
  const Status saved = SavePixmapAsPng(PatternPixmap(3, 3), "plain.png", 5, ExecutionContext{});
  std::filesystem::current_path(previous);
  ASSERT_TRUE(saved) << EnglishText(saved);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plain.png"});
}

std::string FrameName(int i) {
  std::string name = "frame";
  name += std::to_string(i);
  name += ".png";
  return name;
}

// Frames are exported from several threads at once.
TEST(SavePixmapAsPng, ParallelSavesOfDifferentFiles) {
  TempDir dir;
  constexpr int kThreads = 6;
  std::vector<TPixmap> pixmaps;
  for (int i = 0; i < kThreads; ++i) pixmaps.push_back(PatternPixmap(90 + i, 70, i));
  std::vector<Status> results(kThreads);
  {
    // The jthreads join when this block ends, so results are read only after every save has
    // finished; each thread writes only its own slot of results.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back(
          [&, i] { results[i] = SavePixmapAsPng(pixmaps[i], dir.File(FrameName(i)), 5, ExecutionContext{}); });
    }
  }
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_TRUE(results[i]) << EnglishText(results[i]);
    auto loaded = LoadImage(dir.File(FrameName(i)));
    ASSERT_TRUE(loaded) << EnglishText(loaded);
    EXPECT_EQ(PixmapBytes(loaded.Value()->Frame(0)), PixmapBytes(pixmaps[i])) << i;
  }
}

struct SaveFailure {
  const char* name;
  const char* target;  // inside the test folder
  const char* reason;
};
// gtest calls this to print a parameter, so failures show the case name instead of raw pointers.
void PrintTo(const SaveFailure& c, std::ostream* out) { *out << c.name; }

class SaveFailureTest : public ::testing::TestWithParam<SaveFailure> {};

TEST_P(SaveFailureTest, NamesThePathAndTheReasonAndLeavesTheFolderAsItWas) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "existing folder");
  test::WriteFileBytes(dir.File("keep.txt"), Bytes{'k'});
  // Snapshot of the folder before the failed save; a stray partial or side file would make the
  // later comparison fail.
  const auto before = dir.Entries();
  const std::string path = dir.File(GetParam().target);

  const Status saved = SavePixmapAsPng(PatternPixmap(4, 4), path, 5, ExecutionContext{});
  ASSERT_FALSE(saved);
  EXPECT_THAT(EnglishText(saved), HasSubstr(path));
  EXPECT_THAT(EnglishText(saved), HasSubstr(GetParam().reason));
  EXPECT_EQ(dir.Entries(), before);
  EXPECT_TRUE(dir.Entries("existing folder").empty());
}

// The reason strings are the standard C library texts for EISDIR, ENOENT and ENOTDIR, plus the
// saver's own text for a path ending in a slash; the last argument makes each case name the test
// name.
INSTANTIATE_TEST_SUITE_P(
    Targets, SaveFailureTest,
    ::testing::Values(SaveFailure{"TargetIsAFolder", "existing folder", "Is a directory"},
                      SaveFailure{"FolderDoesNotExist", "gone/wave.png", "No such file or directory"},
                      SaveFailure{"FolderIsAFile", "keep.txt/wave.png", "Not a directory"},
                      SaveFailure{"NoFileName", "existing folder/", "not a file name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SavePixmapAsPng, EmptyPixmapIsAnError) {
  TempDir dir;
  const Status saved = SavePixmapAsPng(TPixmap(), dir.File("empty.png"), 5, ExecutionContext{});
  EXPECT_FALSE(saved);
  // No file may be created for an empty pixmap.
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(SavePixmapAsPng, UnwritableFolder) {
  // Root bypasses permission bits, so the folder would not refuse the write.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempDir dir;
  const auto locked = dir.Path() / "locked";
  std::filesystem::create_directory(locked);
  // Read and search but no write permission, so creating a file inside fails with EACCES.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const Status saved = SavePixmapAsPng(PatternPixmap(4, 4), (locked / "wave.png").string(), 5, ExecutionContext{});
  // Write permission is given back before asserting, so TempDir can delete the folder even when
  // the test fails.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  ASSERT_FALSE(saved);
  EXPECT_THAT(EnglishText(saved), HasSubstr("Permission denied"));
}

// A write that fails half-way (here: the file size limit, which fails like a
// full disk, but works without privileges) leaves the old file as it was.
TEST(SavePixmapAsPng, FailedWriteKeepsTheExistingFile) {
  TempDir dir;
  const std::string path = dir.File("wave.png");
  const Bytes old(100, 'o');
  test::WriteFileBytes(path, old);
  const TPixmap noisy = PatternPixmap(256, 256);

  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  // 4096 bytes is far below the output: level 0 stores 256 x 256 x 4 = 262144 pixel bytes
  // uncompressed.
  small.rlim_cur = 4096;
  // With SIGXFSZ ignored, writing past the limit fails with EFBIG ("File too large") instead of
  // killing the test process; both the limit and the handler are restored before any assertion.
  auto* const previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status saved = SavePixmapAsPng(noisy, path, 0, ExecutionContext{});
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, previousHandler);

  ASSERT_FALSE(saved);
  EXPECT_THAT(EnglishText(saved), HasSubstr(path));
  EXPECT_THAT(EnglishText(saved), HasSubstr("File too large"));
  // The old 100 bytes must still be there, so the saver may not write into the target file before
  // the new data is complete.
  EXPECT_EQ(test::ReadFileBytes(path), old);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"wave.png"});
}

}  // namespace
}  // namespace vundral
