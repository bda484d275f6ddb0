// The animated previews decoded by libwebp's animation decoder and giflib.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "decoded_files.h"
#include "app/cli/error_text.h"
#include "io/animation_io.h"
#include "test_files.h"

namespace vundral {
namespace {

using test::TempDir;
using ::testing::HasSubstr;

// Frames where every pixel differs from its neighbours and from the frame
// before; with alpha, a pattern of values around 128.
TImage Frames(int width, int height, int count, bool alpha) {
  TImage image(width, height, count);
  for (int i = 0; i < count; ++i) {
    // LockFrame gives a writable frame; Frame gives read access.
    TPixmap& f = image.LockFrame(i);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // When alpha is on it varies over the whole range 0 to 255 with position and frame;
        // otherwise every pixel is opaque.
        const unsigned a = alpha ? unsigned((x * 61 + y * 17 + i * 29) % 256) : 255u;
        // Red depends on x, green on y and blue on x·y, and each is shifted by the frame number,
        // so no two frames are equal.
        f.WritePixel(x, y, MakeArgb(a, (x * 40 + i * 9) % 256, (y * 50 + i * 3) % 256, (x * y + 11 * i) % 256));
      }
  }
  return image;
}

TEST(WebpPreview, DecodesToTheFramesExactly) {
  for (bool alpha : {false, true}) {
    for (int count : {1, 4}) {
      SCOPED_TRACE(std::string(alpha ? "with alpha, " : "opaque, ") + std::to_string(count) + " frames");
      const TImage frames = Frames(13, 7, count, alpha);
      TempDir dir;
      // 100 is the frame duration in milliseconds, which the timestamps 100, 200, … below confirm.
      ASSERT_TRUE(SaveAnimationAsWebp(frames, dir.File("p.webp"), 100, ExecutionContext{}));
      const test::DecodedWebp d = test::DecodeWebpAnimation(dir.File("p.webp"));
      ASSERT_TRUE(d.Ok);
      EXPECT_EQ(d.Width, 13);
      EXPECT_EQ(d.Height, 7);
      ASSERT_EQ(int(d.Frames.size()), count);
      // One frame is a still picture (see SaveAnimationAsWebp).
      if (count > 1) {
        // For an animated WebP a loop count of 0 means it repeats forever.
        EXPECT_EQ(d.LoopCount, 0);
      }
      for (int i = 0; i < count; ++i) {
        if (count > 1) {
          EXPECT_EQ(d.Timestamps[std::size_t(i)], 100 * (i + 1)) << "frame " << i;
        }
        const TPixmap& want = frames.Frame(i);
        // The size check comes first so the memcmp cannot read past the shorter buffer. The memcmp
        // itself needs the pixmap's bytes to be the same packed RGBA rows the decoder returns.
        ASSERT_EQ(d.Frames[std::size_t(i)].size(), want.ByteSize());
        EXPECT_EQ(0, std::memcmp(d.Frames[std::size_t(i)].data(), want.Data(), want.ByteSize())) << "frame " << i;
      }
    }
  }
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Frames are encoded on several threads and put together in order: more
// frames than threads, with and without alpha, decode exactly and make the
// same file whatever the number of threads.
TEST(WebpPreview, FramesFromSeveralThreadsDecodeExactlyToTheSameFile) {
  for (bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with alpha" : "opaque");
    // Seven frames outnumber every thread count tried, so some thread encodes more than one frame.
    const TImage frames = Frames(37, 21, 7, alpha);
    TempDir dir;
    std::vector<std::uint8_t> first;
    for (int threads : {1, 2, 3}) {
      // Each thread count writes its own file, so later runs cannot overwrite the reference.
      const std::string path = dir.File(threads == 1 ? "one.webp" : threads == 2 ? "two.webp" : "three.webp");
      ASSERT_TRUE(SaveAnimationAsWebp(frames, path, 100, ExecutionContext{}.WithThreads(threads)));
      const std::vector<std::uint8_t> bytes = FileBytes(path);
      if (threads == 1) {
        // The single-threaded file is the reference, and only it is decoded. The other runs must
        // match it byte for byte, which proves the frames are joined in order.
        first = bytes;
        const test::DecodedWebp d = test::DecodeWebpAnimation(path);
        ASSERT_TRUE(d.Ok);
        ASSERT_EQ(int(d.Frames.size()), 7);
        EXPECT_EQ(d.LoopCount, 0);
        for (int i = 0; i < 7; ++i) {
          EXPECT_EQ(d.Timestamps[std::size_t(i)], 100 * (i + 1)) << "frame " << i;
          const TPixmap& want = frames.Frame(i);
          ASSERT_EQ(d.Frames[std::size_t(i)].size(), want.ByteSize());
          EXPECT_EQ(0, std::memcmp(d.Frames[std::size_t(i)].data(), want.Data(), want.ByteSize())) << "frame " << i;
        }
      } else {
        EXPECT_TRUE(bytes == first) << threads << " threads";
      }
    }
  }
}

TEST(GifPreview, FramesLoopAndOnePalette) {
  const TImage frames = Frames(16, 9, 5, false);
  TempDir dir;
  // false asks for no transparency; the 100 ms duration becomes 10 hundredths per frame.
  ASSERT_TRUE(SaveAnimationAsGif(frames, dir.File("p.gif"), 100, false, ExecutionContext{}));
  const test::DecodedGif d = test::DecodeGif(dir.File("p.gif"));
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.Width, 16);
  EXPECT_EQ(d.Height, 9);
  EXPECT_EQ(d.Frames, 5);
  EXPECT_TRUE(d.LoopsForever);
  // Frames() makes far more than 256 colours, so the whole palette is filled.
  EXPECT_EQ(d.PaletteSize, 256);
  ASSERT_EQ(d.Delays.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(d.Delays[i], 10);
    // The decoder reports -1 for a frame without a transparent index.
    EXPECT_EQ(d.TransparentIndex[i], -1) << "opaque frames have no transparent index";
  }
}

// Few colours fit the palette: each pixel comes back as its own colour.
TEST(GifPreview, FewColoursComeBackExactly) {
  TImage frames(8, 8, 3);
  const Argb colours[] = {0xFF0088FFu, 0xFFFFFFFFu, 0xFF204060u, 0xFF000000u};
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) frames.LockFrame(i).WritePixel(x, y, colours[(x + y + i) % 4]);
  TempDir dir;
  ASSERT_TRUE(SaveAnimationAsGif(frames, dir.File("p.gif"), 100, false, ExecutionContext{}));
  const test::DecodedGif d = test::DecodeGif(dir.File("p.gif"));
  ASSERT_TRUE(d.Ok);
  ASSERT_EQ(d.Frames, 3);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 64; ++k)
      ASSERT_EQ(d.Palette[d.Indices[std::size_t(i)][std::size_t(k)]],
                frames.Frame(i).ReadPixel(k % 8, k / 8) & 0xFFFFFFu)
          << "frame " << i << " pixel " << k;
}

// More colours than the palette holds, each at different places in different
// frames: a colour has one index everywhere, opaque pixels never take the
// transparent one, and the file is the same on any number of threads.
TEST(GifPreview, AColourHasOneIndexInEveryFrameOnAnyNumberOfThreads) {
  // 600 colours exceed the 256 palette entries, so colours must be merged, yet each must still
  // keep one index.
  constexpr int kColours = 600, kWidth = 40, kHeight = 30, kFrames = 5;
  const auto colourOf = [](int k) { return MakeArgb(255, (k * 37) % 256, (k * 11) % 256, (k * 5 + k / 7) % 256); };
  for (bool transparency : {false, true}) {
    SCOPED_TRACE(transparency ? "with transparency" : "opaque");
    TImage frames(kWidth, kHeight, kFrames);
    std::vector<std::vector<int>> colourAt(kFrames, std::vector<int>(kWidth * kHeight));
    for (int i = 0; i < kFrames; ++i)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          // Adding i·31 moves every colour to new pixels in each frame.
          const int k = (x * 7 + y * 13 + i * 31) % kColours;
          // With transparency every ninth colour is see-through; its colour
          // varies, so that the transparent pixels are of many colours.
          const bool clear = transparency && k % 9 == 0;
          // -1 marks a see-through pixel in the expected map; any other value is the colour number
          // k.
          colourAt[std::size_t(i)][std::size_t(x + kWidth * y)] = clear ? -1 : k;
          // See-through pixels keep their colour's RGB but get alpha 0x40, below the 128
          // threshold.
          frames.LockFrame(i).WritePixel(x, y, clear ? (colourOf(k) & 0x00FFFFFFu) | 0x40000000u : colourOf(k));
        }
    TempDir dir;
    std::vector<std::uint8_t> first;
    for (int threads : {1, 2, 3}) {
      const std::string path = dir.File(threads == 1 ? "one.gif" : threads == 2 ? "two.gif" : "three.gif");
      ASSERT_TRUE(SaveAnimationAsGif(frames, path, 100, transparency, ExecutionContext{}.WithThreads(threads)));
      // Runs with more threads are only compared with the single-threaded bytes.
      if (threads > 1) {
        EXPECT_TRUE(FileBytes(path) == first) << threads << " threads";
        continue;
      }
      first = FileBytes(path);
      const test::DecodedGif d = test::DecodeGif(path);
      ASSERT_TRUE(d.Ok);
      ASSERT_EQ(d.Frames, kFrames);
      EXPECT_TRUE(d.LoopsForever);
      EXPECT_LE(d.PaletteSize, 256);
      // indexOf stores the first index seen for each colour. Every later pixel of that colour, in
      // any frame, must carry the same index.
      std::vector<int> indexOf(kColours, -1);
      std::set<int> used;
      for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(d.Delays[std::size_t(i)], 10);
        const int transparent = d.TransparentIndex[std::size_t(i)];
        // A transparent index is present in a frame exactly when transparency was requested.
        EXPECT_EQ(transparent >= 0, transparency);
        for (int p = 0; p < kWidth * kHeight; ++p) {
          const int index = d.Indices[std::size_t(i)][std::size_t(p)];
          const int k = colourAt[std::size_t(i)][std::size_t(p)];
          if (k < 0) {
            ASSERT_EQ(index, transparent) << "frame " << i << " pixel " << p;
            continue;
          }
          // This is the check that opaque pixels never take the transparent index.
          ASSERT_NE(index, transparent) << "frame " << i << " pixel " << p;
          if (indexOf[std::size_t(k)] < 0) indexOf[std::size_t(k)] = index;
          ASSERT_EQ(index, indexOf[std::size_t(k)]) << "colour " << k << " in frame " << i;
          used.insert(index);
        }
      }
      // The palette is used, not a few entries for everything.
      EXPECT_GT(used.size(), 128u);
    }
  }
}

// The reference mode's alpha: below 128 exactly the transparent index.
TEST(GifPreview, AlphaBelowHalfIsTheTransparentIndex) {
  // The varying alpha of Frames() puts pixels on both sides of 128 in every frame.
  const TImage frames = Frames(16, 9, 3, true);
  TempDir dir;
  ASSERT_TRUE(SaveAnimationAsGif(frames, dir.File("p.gif"), 100, true, ExecutionContext{}));
  const test::DecodedGif d = test::DecodeGif(dir.File("p.gif"));
  ASSERT_TRUE(d.Ok);
  ASSERT_EQ(d.Frames, 3);
  for (int i = 0; i < 3; ++i) {
    const int transparent = d.TransparentIndex[std::size_t(i)];
    ASSERT_GE(transparent, 0);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool clear = AlphaOf(frames.Frame(i).ReadPixel(x, y)) < 128;
        // A pixel has the transparent index if and only if its alpha is below 128; alpha 127 is
        // clear and 128 is opaque.
        ASSERT_EQ(d.Indices[std::size_t(i)][std::size_t(x + 16 * y)] == transparent, clear)
            << "frame " << i << " at " << x << "," << y;
      }
  }
}

TEST(Previews, UnwritableTargetsAreErrorsNamingThePath) {
  const TImage frames = Frames(4, 4, 2, false);
  TempDir dir;
  // The folders under dir do not exist, and nothing is expected to create them.
  const std::string missing = dir.File("no/such/folder/p");
  const Status webp = SaveAnimationAsWebp(frames, missing + ".webp", 100, ExecutionContext{});
  const Status gif = SaveAnimationAsGif(frames, missing + ".gif", 100, false, ExecutionContext{});
  ASSERT_FALSE(webp);
  ASSERT_FALSE(gif);
  // Both statuses are checked the same way, each paired with the path it should name.
  for (const auto& [status, path] : {std::pair{webp, missing + ".webp"}, std::pair{gif, missing + ".gif"}}) {
    EXPECT_EQ(status.Code(), ErrorCode::kCannotWrite) << path;
    EXPECT_EQ(status.Details().Path, path);
    // The operating system's error is kept, here "no such file or directory".
    EXPECT_EQ(status.Details().SystemError, ENOENT) << path;
    EXPECT_THAT(EnglishText(status), HasSubstr(path));
  }
  // Neither writer leaves a partial file or folder behind.
  EXPECT_TRUE(dir.Entries().empty());
}

// A cancelled job writes nothing and leaves an existing file as it was.
TEST(Previews, ACancelledJobLeavesTheTargetAsItWas) {
  const TImage frames = Frames(64, 48, 6, true);
  TempDir dir;
  ExecutionContext cancelled;
  // The token is cancelled before either save starts, so each must stop without writing.
  cancelled.Cancel = CancelToken::Make();
  cancelled.Cancel.Cancel();
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  for (const bool webp : {true, false}) {
    SCOPED_TRACE(webp ? "WebP" : "GIF");
    const std::string path = dir.File(webp ? "p.webp" : "p.gif");
    {
      // The inner scope closes the stream, so "old" is on disk before the save runs.
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
    }
    const Status s = webp ? SaveAnimationAsWebp(frames, path, 100, cancelled)
                                      : SaveAnimationAsGif(frames, path, 100, true, cancelled);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.Code(), ErrorCode::kCancelled);
    // The existing three bytes must survive the cancelled save unchanged.
    EXPECT_EQ(FileBytes(path), old);
  }
  // Only p.webp and p.gif remain.
  EXPECT_EQ(dir.Entries().size(), 2u) << "no temporary file is left";
}

}  // namespace
}  // namespace vundral
