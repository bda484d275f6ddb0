// Runs the built vundral-cli as a user would and checks what it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/cli/error_text.h"
#include "cli_fixture.h"
#include "engine/disc_filter.h"
#include "engine/memory_budget.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"
#include "literal_reference.h"
#include "io/image_io.h"

namespace vundral {
namespace {

namespace fs = std::filesystem;

using cli_test::Outcome;
using cli_test::Slurp;
using CliRun = cli_test::CliFixture;

// Reads four bytes from position at as one unsigned 32-bit big-endian number, as PNG stores its
// header fields. Each char goes through uint8_t first, so bytes above 0x7F do not sign-extend into
// the higher bits. For example, the bytes 00 00 04 00 give 1024. The caller must make sure at + 3
// lies inside b.
std::uint32_t BigEndian(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}

// Loads the file through LoadImage. On failure it records a non-fatal failure carrying the path
// and the English error text, and returns null. Callers therefore check the pointer with
// ASSERT_TRUE before they use it.
std::unique_ptr<TImage> Decode(const std::string& path) {
  auto loaded = LoadImage(path);
  EXPECT_TRUE(loaded.Ok()) << path << ": " << EnglishText(loaded);
  return loaded.Ok() ? std::move(loaded).Value() : nullptr;
}

TEST_F(CliRun, DefaultsMakeA1024By128RgbaStrip) {
  // Without options and with an output name that has no extension, the tool adds ".png" and prints
  // the full name, followed by a newline, on standard output.
  const Outcome o = Run("-o '" + P("water") + "'");
  ASSERT_EQ(o.Exit, 0) << o.Err;
  EXPECT_EQ(o.Out, P("water.png") + "\n");
  EXPECT_EQ(o.Err, "");  // no progress when standard error is not a terminal
  const std::string png = Slurp(P("water.png"));
  // The signature (8 bytes), the IHDR length and type (8), its 13 data bytes and its CRC (4) come
  // to 33 bytes. A longer file holds the whole header read below.
  ASSERT_GT(png.size(), 33u);
  // The first chunk's type sits at bytes 12 to 15, the width at 16, the height at 20, then the bit
  // depth and the colour type at 24 and 25.
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(BigEndian(png, 16), 1024u);
  EXPECT_EQ(BigEndian(png, 20), 128u);
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 6);  // RGBA
}

TEST_F(CliRun, FramesLayoutWritesNumberedFiles) {
  // With 11 frames the numbered names get two-digit indices. With 3 frames (see
  // StripEqualsFramesPixelForPixel) they get one digit, so the padding follows the largest index.
  const Outcome o = Run("--width 2 --height 2 --frames 11 --waves 1 --layout frames -o '" + P("w.png") + "'");
  ASSERT_EQ(o.Exit, 0) << o.Err;
  std::string expected;
  for (int i = 0; i < 11; ++i) {
    // Builds w_00.png to w_09.png, then w_10.png. Standard output must list them in that order.
    const std::string name = P("w_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png");
    expected += name + "\n";
    EXPECT_TRUE(fs::exists(name)) << name;
  }
  EXPECT_EQ(o.Out, expected);
}

TEST_F(CliRun, UsageErrorsExitWithTwoAndWriteNothing) {
  // The cases cover a zero width, a non-numeric width, an option with no value, reference mode
  // with no --reference picture, an unknown option, an unknown blur name and a five-digit colour.
  const char* cases[] = {"--width 0", "--width x", "--frames", "--mode reference", "--nonsense 1",
                         "--blur gaussian", "--ambient 0088F"};
  for (const char* args : cases) {
    const Outcome o = Run(std::string(args) + " -o '" + P("bad.png") + "'");
    EXPECT_EQ(o.Exit, 2) << args;
    EXPECT_NE(o.Err.find("--help"), std::string::npos) << o.Err;
    EXPECT_EQ(o.Out, "");
    // The fixture's Empty() must hold after every refused run, whatever the case.
    EXPECT_TRUE(Empty()) << args;
  }
}

TEST_F(CliRun, RuntimeFailuresExitWithOne) {
  const struct {
    std::string args;
    const char* mentions;
  } cases[] = {
      {"--width 4 --height 4 -o '" + P("missing/dir/x.png") + "'", "missing/dir"},
      {"--mode reference --reference '" + P("nothing.bmp") + "' -o '" + P("y.png") + "'", "nothing.bmp"},
  };
  for (const auto& c : cases) {
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.Exit, 1) << c.args;
    EXPECT_NE(o.Err.find(c.mentions), std::string::npos) << o.Err;
    // A runtime failure is reported as exactly one line on standard error, and that line names the
    // path that failed.
    EXPECT_EQ(std::count(o.Err.begin(), o.Err.end(), '\n'), 1) << o.Err;
    EXPECT_FALSE(fs::exists(P("y.png")));
  }
}

// An output that names a folder, by its form or because one is there, would
// give a hidden file named after the extension alone ("sub/.png"): refused
// as a usage error, with nothing written into the folder.
TEST_F(CliRun, OutputNamingAFolderIsAUsageError) {
  // This folder's name ends in .png, so only its existence, not its form, makes it a folder.
  fs::create_directories(P("a folder.png"));
  fs::create_directories(P("sub"));
  // A trailing slash, "." and ".." name a folder by their form alone, even though nothing exists
  // under those exact names.
  for (const std::string& output : {P("sub") + "/", P("sub") + "/.", P("sub") + "/..", P("a folder.png")}) {
    const Outcome o = Run("--width 4 --height 4 -o '" + output + "'");
    EXPECT_EQ(o.Exit, 2) << output;
    EXPECT_NE(o.Err.find("names a folder"), std::string::npos) << o.Err;
    EXPECT_NE(o.Err.find(output), std::string::npos) << o.Err;
    EXPECT_EQ(o.Out, "");
  }
  EXPECT_TRUE(fs::is_empty(P("sub")));
  EXPECT_TRUE(fs::is_empty(P("a folder.png")));
}

TEST_F(CliRun, SeedDecidesTheTexture) {
  const std::string common = "--width 16 --height 16 --frames 2 --waves 6 -o ";
  // The same seed must give identical bytes whatever the thread count. A different seed must
  // change the picture. A run without --seed must equal --seed 4660, which makes 4660 the default.
  ASSERT_EQ(Run(common + "'" + P("a.png") + "' --seed 99").Exit, 0);
  ASSERT_EQ(Run(common + "'" + P("b.png") + "' --seed 99 --threads 1").Exit, 0);
  ASSERT_EQ(Run(common + "'" + P("c.png") + "' --seed 100").Exit, 0);
  ASSERT_EQ(Run(common + "'" + P("d.png") + "'").Exit, 0);
  ASSERT_EQ(Run(common + "'" + P("e.png") + "' --seed 4660").Exit, 0);
  EXPECT_EQ(Slurp(P("a.png")), Slurp(P("b.png")));
  EXPECT_NE(Slurp(P("a.png")), Slurp(P("c.png")));
  EXPECT_EQ(Slurp(P("d.png")), Slurp(P("e.png")));
}

TEST_F(CliRun, StripEqualsFramesPixelForPixel) {
  const std::string common = "--width 5 --height 3 --frames 3 --waves 4 --size-min 2 --size-max 6 ";
  ASSERT_EQ(Run(common + "-o '" + P("s.png") + "'").Exit, 0);
  // Both runs use the output s.png. The strip is written as s.png and the frames as s_0.png to
  // s_2.png, so the second run does not overwrite the first.
  ASSERT_EQ(Run(common + "--layout frames -o '" + P("s.png") + "'").Exit, 0);
  auto strip = Decode(P("s.png"));
  ASSERT_TRUE(strip);
  // Three frames of width 5 side by side give 15 columns. Frame i fills columns i*5 to i*5+4,
  // which is the offset used in the comparison below.
  ASSERT_EQ(strip->Width(), 15);
  for (int i = 0; i < 3; ++i) {
    auto frame = Decode(P("s_" + std::to_string(i) + ".png"));
    ASSERT_TRUE(frame);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        ASSERT_EQ(frame->Frame(0).ReadPixel(x, y), strip->Frame(0).ReadPixel(i * 5 + x, y));
  }
}

// The heightmap of a small Gaussian-filtered texture, computed here from the
// plain loops and the grey formula, must be what the tool writes.
TEST_F(CliRun, HeightmapMatchesAnIndependentComputation) {
  const Outcome o = Run("--width 24 --height 20 --frames 3 --waves 9 --size-min 4 --size-max 30 "
                        "--blur gauss --radius 3 --mode heightmap --strength 0.8 -o '" + P("h.png") + "'");
  ASSERT_EQ(o.Exit, 0) << o.Err;
  auto strip = Decode(P("h.png"));
  ASSERT_TRUE(strip);

  // The tool ran without --seed, so the texture rebuilt here from a default-constructed
  // RandomSource must start from the same state for the pictures to match. The first six fields
  // mirror width, height, frames, waves, size-min and size-max.
  RandomSource random;
  auto t =
      std::move(TWaterTexture::Create({24, 20, 3, 9, 4, 30, 1.0, 2.0, 0, 360}, random, ExecutionContext{})).Value();
  std::vector<std::vector<double>> heights;
  for (const auto& raw : literal::Synthesis(*t)) heights.push_back(literal::BlurGauss(raw, 24, 20, 3));
  // One range over all frames together, so the whole strip shares one normalisation. lo starts at
  // -1 so that the first height replaces it; hi starts at 0.
  double lo = -1.0, hi = 0.0;
  for (const auto& f : heights)
    for (double h : f) {
      if (h < lo || lo < 0) lo = h;
      if (h > hi) hi = h;
    }
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) {
        double v = (heights[std::size_t(i)][std::size_t(x + y * 24)] - lo) / (hi - lo);
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        // The value is scaled by the strength and truncated to a byte. For example, a normalised
        // 1.0 gives int(0.8 * 255) = 204, and 0.5 gives 102. The result becomes an opaque grey.
        const unsigned c = unsigned(int((v * 0.8) * 255.0)) & 0xFF;
        ASSERT_EQ(strip->Frame(0).ReadPixel(i * 24 + x, y), MakeArgb(255, c, c, c))
            << "frame " << i << " at " << x << "," << y;
      }
}

// Sparse waves under filters wide enough for the FFT method, in all four
// modes: what the tool writes equals the plain loops of synthesis, filter
// and shading, but for a few channels per 100,000 where a value lies within
// rounding of a truncation step. Flat water shades as flat: a normal of
// 127, 127, 254, the reference picture's centre.
TEST_F(CliRun, SparseWavesUnderWideFiltersMatchThePlainLoopsInEveryMode) {
  // At 129 by 129 the centre texel is (64, 64). Red is x, green is y and blue is x ^ y, so every
  // texel differs and each channel stays within a byte.
  TPixmap reference(129, 129);
  for (int y = 0; y < 129; ++y)
    for (int x = 0; x < 129; ++x) reference.WritePixel(x, y, MakeArgb(255, unsigned(x), unsigned(y), unsigned(x ^ y)));
  ASSERT_TRUE(SavePixmapAsPng(reference, P("reference.png"), 5, ExecutionContext{}));
  // Comparisons use the picture as decoded from the saved PNG, the same file the tool reads,
  // rather than the pixmap in memory.
  auto picture = Decode(P("reference.png"));
  ASSERT_TRUE(picture);

  const struct {
    const char* blur;
    int radius;
  } filters[] = {{"average", 5}, {"average", 20}, {"gauss", 14}};
  const char* modes[] = {"heightmap", "normalmap", "texture", "reference"};
  const int size = 128;
  for (const auto& f : filters) {
    // A fresh default RandomSource for each filter rebuilds the same two 16-texel waves that the
    // unseeded tool run makes.
    RandomSource random;
    auto t = std::move(TWaterTexture::Create({size, size, 1, 2, 16, 16, 1.0, 2.0, 0, 360}, random, ExecutionContext{}))
                 .Value();
    std::vector<std::vector<double>> heights;
    for (const auto& raw : literal::Synthesis(*t))
      heights.push_back(std::string(f.blur) == "gauss" ? literal::BlurGauss(raw, size, size, f.radius)
                                                       : literal::BlurAV(raw, size, size, f.radius));
    // The mode index also selects the shading in literal::Shade, so it must stay in the same order
    // as modes[].
    for (int mode = 0; mode < 4; ++mode) {
      const std::string what = std::string(f.blur) + " " + std::to_string(f.radius) + " " + modes[mode];
      const std::string out = P(std::string("water-") + modes[mode] + ".png");
      const Outcome o = Run("--width 128 --height 128 --frames 1 --waves 2 --size-min 16 --size-max 16 --blur " +
                            std::string(f.blur) + " --radius " + std::to_string(f.radius) + " --mode " +
                            modes[mode] + " --reference '" + P("reference.png") + "' -o '" + out + "'");
      ASSERT_EQ(o.Exit, 0) << what << ": " << o.Err;
      auto written = Decode(out);
      ASSERT_TRUE(written) << what;
      const auto expected = literal::Shade(heights, size, size, mode, 1.0, picture.get());
      int differing = 0, flat = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const Argb got = written->Frame(0).ReadPixel(x, y), want = expected[0][std::size_t(x + y * size)];
          // Counts differing 8-bit channels of the ARGB value one by one, so a texel with two
          // channels off counts twice.
          for (int shift = 0; shift < 32; shift += 8) differing += ((got >> shift) & 0xFF) != ((want >> shift) & 0xFF);
          // A texel counts as flat when it, its right neighbour and its lower neighbour all have
          // height 0. The neighbours wrap around at the right and bottom edges.
          if (heights[0][std::size_t(x + y * size)] == 0.0 && heights[0][std::size_t((x + 1) % size + y * size)] == 0.0 &&
              heights[0][std::size_t(x + ((y + 1) % size) * size)] == 0.0) {
            ++flat;
            if (mode == 1) {
              ASSERT_EQ(got, MakeArgb(255, 127, 127, 254)) << what << " flat at " << x << "," << y;
            }
            if (mode == 3) {
              // In reference mode a flat texel shows the reference picture's centre texel, (64,
              // 64).
              ASSERT_EQ(got, reference.ReadPixel(64, 64)) << what << " flat at " << x << "," << y;
            }
          }
        }
      }
      EXPECT_GT(flat, size * size / 4) << what << ": the waves are sparse";
      // At most 12 channels in 100,000 may differ. With 128 * 128 * 4 = 65,536 channels that
      // allows 7, since 8 * 100,000 exceeds 12 * 65,536.
      EXPECT_LE(differing * 100000, 12 * size * size * 4) << what << ": " << differing << " channels differ";
    }
  }
}

// One small picture per mode, kept in the repository; any change to a pixel
// of any mode shows up here. VUNDRAL_UPDATE_GOLDENS=1 rewrites them.
TEST_F(CliRun, GoldenImagesPerMode) {
  TPixmap reference(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      reference.WritePixel(x, y, MakeArgb(unsigned(255 - 20 * y), unsigned(36 * x), unsigned(50 * y), 128));
  ASSERT_TRUE(SavePixmapAsPng(reference, P("reference.png"), 5, ExecutionContext{}));

  const struct {
    const char* name;
    std::string args;
  } modes[] = {
      {"heightmap", "--mode heightmap --blur average --radius 2"},
      {"normalmap", "--mode normalmap --blur gauss --radius 3 --strength 0.7"},
      {"texture", "--mode texture --blur gauss --radius 2 --ambient 203040 --light-color F0E0D0"},
      {"texture-defaults", "--mode texture"},
      {"reference", "--mode reference --reference '" + P("reference.png") + "' --strength 0.9"},
      // Filters wide enough for the FFT method.
      {"normalmap-fft", "--mode normalmap --blur average --radius 6"},
      {"reference-fft", "--mode reference --reference '" + P("reference.png") + "' --blur gauss --radius 9"},
  };
  // On a 16-by-16 texture these filters take the FFT path while Gauss radius 3 stays direct, so
  // the goldens cover both methods.
  ASSERT_EQ(ChooseDiscFilterMethod(16, 16, 6, DiscKernel::kAverage), DiscFilterMethod::kFft);
  ASSERT_EQ(ChooseDiscFilterMethod(16, 16, 9, DiscKernel::kGauss), DiscFilterMethod::kFft);
  ASSERT_EQ(ChooseDiscFilterMethod(16, 16, 3, DiscKernel::kGauss), DiscFilterMethod::kDirect);
  // Any value of the variable, including an empty one, turns on updating.
  const bool update = std::getenv("VUNDRAL_UPDATE_GOLDENS") != nullptr;
  for (const auto& m : modes) {
    // Not P("reference.png"): that is the reference picture itself.
    const std::string out = P(std::string("out-") + m.name + ".png");
    const Outcome o = Run("--width 16 --height 16 --frames 2 --waves 12 --size-min 3 --size-max 14 " + m.args +
                          " -o '" + out + "'");
    ASSERT_EQ(o.Exit, 0) << m.name << ": " << o.Err;
    const std::string golden = std::string(VUNDRAL_GOLDEN_DIR) + "/" + m.name + ".png";
    // In update mode the golden file is overwritten before the comparison, so that run compares
    // the output with itself.
    if (update) fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
    auto got = Decode(out);
    auto want = Decode(golden);
    ASSERT_TRUE(got && want) << m.name;
    // With 2 frames of 16 the strip is 32 wide, which is the x range compared below.
    ASSERT_EQ(got->Width(), want->Width());
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(got->Frame(0).ReadPixel(x, y), want->Frame(0).ReadPixel(x, y))
            << m.name << " at " << x << "," << y;
  }
}

// The largest texture the options allow needs 96 GiB: refused before
// anything is computed, with the size in the message.
TEST_F(CliRun, TextureBeyondTheMachinesMemoryIsRefusedAtOnce) {
  WaterParameters largest;
  largest.Width = largest.Height = 4096;
  largest.Frames = 256;
  // Skips the test on machines where the memory check would pass. There the refusal could not be
  // observed.
  if (CheckAvailableMemory(memory_budget::TextureBytes(largest), MemoryUse::kTexture).Ok())
    GTEST_SKIP() << "this machine has " << FormatByteCount(AvailableMemoryBytes());
  const auto start = std::chrono::steady_clock::now();
  const Outcome o = Run("--width 4096 --height 4096 --frames 256 -o '" + P("big.png") + "'");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The time taken is only recorded as a test property; no assertion checks it.
  RecordProperty("refusal_seconds", std::to_string(seconds));
  EXPECT_EQ(o.Exit, 1);
  // 4096 * 4096 * 256 is 2^32 texels. At 96 GiB that works out to 24 bytes per texel.
  EXPECT_NE(o.Err.find("not enough memory for a texture of 4096 x 4096 texels and 256 frames: needs 96.0 GiB"),
            std::string::npos)
      << o.Err;
  EXPECT_EQ(std::count(o.Err.begin(), o.Err.end(), '\n'), 1) << o.Err;
  EXPECT_TRUE(Empty());
}

// Past the file size limit (here 64 blocks) a write fails like on a full
// disk: exit status 1 naming the file, the earlier file kept, no temporary
// file left. Without the tool ignoring SIGXFSZ the system would kill it
// halfway instead.
TEST_F(CliRun, OutputPastTheFileSizeLimitExitsWithOneAndKeepsTheOldFile) {
  const std::string big = "--width 512 --height 512 --frames 2 --waves 800 --size-min 8 --size-max 30 --mode normalmap ";
  // A small first run leaves a w.png whose bytes every later failed run must leave unchanged.
  ASSERT_EQ(Run("--width 4 --height 4 -o '" + P("w.png") + "'").Exit, 0);
  const std::string old = Slurp(P("w.png"));
  for (const char* layout : {"strip", "frames"}) {
    // The second argument is placed in front of the command. Here it sets the shell's file size
    // limit to 64 blocks for the tool's run.
    const Outcome o = Run(big + "--layout " + layout + " -o '" + P("w.png") + "'", "ulimit -f 64; ");
    EXPECT_EQ(o.Exit, 1) << layout << ": " << o.Err;
    EXPECT_NE(o.Err.find(std::strerror(EFBIG)), std::string::npos) << o.Err;
    // P("w") matches w.png as well as the numbered w_N.png names of the frames layout.
    EXPECT_NE(o.Err.find(P("w")), std::string::npos) << o.Err;
    EXPECT_EQ(Slurp(P("w.png")), old);
    std::vector<std::string> names;
    // The folder must hold exactly w.png: no temporary file and no partly written frame file.
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"w.png"}) << layout;
  }
}

// Folder and file names with spaces and letters beyond ASCII, for the
// reference picture as for both kinds of output.
TEST_F(CliRun, NamesWithSpacesAndUmlautsWork) {
  // The folder name has both a space and a letter beyond ASCII, and the paths are passed inside
  // single quotes.
  const fs::path folder = dir_ / "Wasser Übung";
  fs::create_directories(folder);
  TPixmap picture(6, 4);
  // Only row 1 is drawn. The test checks the names and the heights of the outputs, not their
  // pixels.
  for (int x = 0; x < 6; ++x) picture.WritePixel(x, 1, MakeArgb(255, 40 * x, 0, 200));
  ASSERT_TRUE(SavePixmapAsPng(picture, (folder / "Bild ä.png").string(), 5, ExecutionContext{}));
  const std::string common = "--width 8 --height 8 --frames 2 --waves 3 --mode reference --reference '" +
                             (folder / "Bild ä.png").string() + "' ";
  const Outcome strip = Run(common + "-o '" + (folder / "wäve.png").string() + "'");
  ASSERT_EQ(strip.Exit, 0) << strip.Err;
  EXPECT_EQ(strip.Out, (folder / "wäve.png").string() + "\n");
  const Outcome frames = Run(common + "--layout frames -o '" + (folder / "wäve.png").string() + "'");
  ASSERT_EQ(frames.Exit, 0) << frames.Err;
  // The frames layout keeps the non-ASCII stem and adds _0 and _1 before the extension.
  EXPECT_EQ(frames.Out, (folder / "wäve_0.png").string() + "\n" + (folder / "wäve_1.png").string() + "\n");
  for (const char* name : {"wäve.png", "wäve_0.png", "wäve_1.png"}) {
    auto written = Decode((folder / name).string());
    ASSERT_TRUE(written) << name;
    EXPECT_EQ(written->Height(), 8);
  }
}

}  // namespace
}  // namespace vundral
