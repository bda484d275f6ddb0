// The ocean model: the formula's loop and tiling, the modes' travel and
// draws, flat water below 3 frames, and the FFT path against the direct sum
// on every output a shading writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/height_samples.h"
#include "engine/ocean.h"
#include "engine/pipeline.h"
#include "engine/random_source.h"
#include "engine/shading.h"
#include "engine/water_texture.h"
#include "texture_fixture.h"

namespace vundral {
namespace {

constexpr std::int32_t kSeed = 4660;
constexpr double kTwoPi = 6.283185307179586;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Size {
  int W, H, F;
};

// Non-powers of two, odd sizes, one column, frames from 3 to 64.
const Size kSizes[] = {{24, 20, 3}, {17, 13, 7}, {32, 32, 16}, {20, 12, 64}, {1, 9, 5}, {15, 28, 9}};

std::vector<OceanTexel> FrameTexels(int w, int h, int f, int dx = 0, int dy = 0) {
  std::vector<OceanTexel> texels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) texels.push_back(OceanTexel{x + dx, y + dy, f});
  return texels;
}

// Frame F by the formula is frame 0, and the tile repeats across x and y:
// the phases are integers taken modulo F W H.
TEST(OceanFormula, LoopsInTimeAndTilesInSpace) {
  const OceanParameters p;
  for (const Size& s : kSizes) {
    const OceanModes modes(p, s.W, s.H, s.F, kSeed, ExecutionContext{});
    ASSERT_GT(modes.KeptCount(), 0) << s.W << "x" << s.H << "x" << s.F;
    const std::vector<double> first = OceanDirectHeights(modes, FrameTexels(s.W, s.H, 0), {});
    const struct {
      int f, dx, dy;
      const char* what;
    } shifted[] = {{s.F, 0, 0, "frame F"}, {0, s.W, 0, "one tile to the right"}, {0, 0, s.H, "one tile down"},
                   {2 * s.F, -s.W, 3 * s.H, "two loops, tiles away"}};
    for (const auto& c : shifted) {
      const std::vector<double> other = OceanDirectHeights(modes, FrameTexels(s.W, s.H, c.f, c.dx, c.dy), {});
      for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_TRUE(SameBits(first[i], other[i])) << c.what << ", " << s.W << "x" << s.H << ", texel " << i;
    }
    // And a frame in between is another picture.
    const std::vector<double> middle = OceanDirectHeights(modes, FrameTexels(s.W, s.H, 1), {});
    EXPECT_NE(first, middle);
  }
}

// With the wind along the only axis of modes and the tightest spread, one
// mode carries all the height: it is a cosine of amplitude 2 rho amp that
// moves along (n, m) by M / F of a turn per frame.
TEST(OceanFormula, ASingleModeTravelsItsTurnsPerLoop) {
  const struct {
    int w, h, n, m;
    double direction, patch;  // Ly = patch * H / W = 2 m along the modes
  } cases[] = {{3, 1, 1, 0, 0.0, 2.0}, {1, 3, 0, 1, 90.0, 2.0 / 3.0}, {3, 1, -1, 0, 180.0, 2.0}};
  for (const auto& c : cases) {
    OceanParameters p;
    p.WindDirection = c.direction;
    p.Alignment = 64.0;
    p.Patch = c.patch;
    p.Period = 3.0;
    const int frames = 16;
    const OceanModes modes(p, c.w, c.h, frames, kSeed, ExecutionContext{});
    const OceanMode kept = modes.Mode(c.n, c.m);
    ASSERT_TRUE(kept.Kept);
    ASSERT_EQ(modes.Mode(-c.n, -c.m).Ar, 0.0) << "the mode against the wind has no height";
    // k = 2 pi / 2 m, so M = round(sqrt(g pi) * 3 / (2 pi)) = 3.
    ASSERT_EQ(kept.Turns, 3);
    const double amplitude = 2.0 * std::hypot(kept.Ar, kept.Ai);
    const double phase = std::atan2(kept.Ai, kept.Ar);
    const double texels = double(c.w) / c.patch;  // ht = h * W / Lx
    for (int f = 0; f < frames; ++f) {
      const int along = c.w > 1 ? c.w : c.h;
      std::vector<OceanTexel> line;
      for (int i = 0; i < along; ++i) line.push_back(c.w > 1 ? OceanTexel{i, 0, f} : OceanTexel{0, i, f});
      const std::vector<double> ht = OceanDirectHeights(modes, line, {});
      for (int i = 0; i < along; ++i) {
        const int index = c.w > 1 ? c.n * i : c.m * i;
        const double turn = double(index) / double(along) - double(kept.Turns * f) / double(frames);
        const double expected = amplitude * std::cos(kTwoPi * turn + phase) * texels;
        EXPECT_NEAR(ht[std::size_t(i)], expected, 1e-12 * amplitude) << "frame " << f << ", texel " << i;
      }
    }
  }
}

// The draws are keyed by (n, m) and the seed alone: a mode present at two
// sizes of the same patch has the same draw (its amplitude scales with the
// sum of the spectrum, the same for every mode), the same M, and another
// seed draws anew.
TEST(OceanFormula, TheSameModeDrawsTheSameAtAnySize) {
  OceanParameters p;
  const OceanModes small(p, 64, 64, 32, kSeed, ExecutionContext{}), large(p, 128, 128, 32, kSeed, ExecutionContext{}),
      other(p, 64, 64, 32, kSeed + 1, ExecutionContext{});
  const double ratio = std::sqrt(large.Sigma() / small.Sigma());
  int compared = 0, redrawn = 0;
  for (int m = -small.MMax(); m <= small.MMax(); ++m)
    for (int n = -small.NMax(); n <= small.NMax(); ++n) {
      const OceanMode a = small.Mode(n, m), b = large.Mode(n, m), c = other.Mode(n, m);
      ASSERT_EQ(a.Kept, b.Kept) << n << ", " << m;
      if (!a.Kept) continue;
      EXPECT_EQ(a.Turns, b.Turns);
      EXPECT_NEAR(a.Ar, b.Ar * ratio, 1e-12 * std::fabs(a.Ar) + 1e-300) << n << ", " << m;
      EXPECT_NEAR(a.Ai, b.Ai * ratio, 1e-12 * std::fabs(a.Ai) + 1e-300) << n << ", " << m;
      redrawn += c.Ar != a.Ar;
      ++compared;
    }
  EXPECT_GT(compared, 3000);
  EXPECT_GT(redrawn, compared * 9 / 10);
}

// The counter-based mixer is SplitMix64's output function: its first value
// from state 0 is the published one, so a changed constant or shift shows.
TEST(OceanFormula, MixerIsSplitMix64) { EXPECT_EQ(OceanMix(0), 0xE220A8397B1DCDAFull); }

std::unique_ptr<TWaterTexture> OceanTexture(const Size& s, OceanMethod method, int threads = 0,
                                            const OceanParameters& p = {}, OceanResult* made = nullptr) {
  RandomSource random;
  auto created = TWaterTexture::Create({s.W, s.H, s.F, 1, 1, 1, 0.0, 0.0, 0, 0}, random, ExecutionContext{});
  EXPECT_TRUE(created.Ok());
  auto t = std::move(created).Value();
  std::vector<double*> frames;
  for (TFrame& f : t->Frame) frames.push_back(f.RawData->data());
  ExecutionContext context;
  context.Threads = threads;
  auto result = OceanRawHeights(p, s.W, s.H, s.F, kSeed, frames, context, method);
  EXPECT_TRUE(result.Ok());
  if (made != nullptr && result.Ok()) *made = result.Value();
  return t;
}

TEST(OceanHeights, FewerThanThreeFramesGiveFlatWater) {
  for (int frames : {1, 2})
    for (OceanMethod method : {OceanMethod::kFft, OceanMethod::kDirect}) {
      auto t = OceanTexture({16, 12, frames}, method);
      for (const TFrame& f : t->Frame)
        for (double v : *f.RawData) ASSERT_EQ(v, 0.0) << frames << " frames";
    }
  auto three = OceanTexture({16, 12, 3}, OceanMethod::kFft);
  const HeightField& raw = *three->Frame[0].RawData;
  EXPECT_GT(*std::max_element(raw.begin(), raw.end()), 0.0) << "3 frames keep modes";
}

// The transforms' heights lie within their bound of the direct sums, the
// bound is small, the lowest trough is 0 exactly and the highest crest is
// the direct one.
TEST(OceanHeights, FftPathStaysWithinItsBound) {
  for (const Size& s : kSizes) {
    OceanResult made;
    auto fast = OceanTexture(s, OceanMethod::kFft, 0, {}, &made);
    auto direct = OceanTexture(s, OceanMethod::kDirect);
    double worst = 0.0, lowest = 1.0, highestFast = 0.0, highestDirect = 0.0;
    for (int f = 0; f < s.F; ++f)
      for (std::size_t i = 0; i < fast->Frame[std::size_t(f)].RawData->size(); ++i) {
        const double a = (*fast->Frame[std::size_t(f)].RawData)[i], b = (*direct->Frame[std::size_t(f)].RawData)[i];
        worst = std::max(worst, std::fabs(a - b));
        lowest = std::min(lowest, a);
        highestFast = std::max(highestFast, a);
        highestDirect = std::max(highestDirect, b);
      }
    const std::string what = std::to_string(s.W) + "x" + std::to_string(s.H) + "x" + std::to_string(s.F);
    EXPECT_LE(worst, made.Bound) << what;
    EXPECT_LT(made.Bound, 1e-9 * highestDirect) << what;
    EXPECT_EQ(lowest, 0.0) << what;
    EXPECT_EQ(highestFast, highestDirect) << what;
  }
}

// A cancelled job stops with Cancelled() instead of an exception, by either
// method.
TEST(OceanHeights, ACancelledJobReturnsCancelled) {
  std::vector<double> frame(16 * 12 * 5);
  std::vector<double*> frames;
  for (int f = 0; f < 5; ++f) frames.push_back(frame.data() + f * 16 * 12);
  ExecutionContext context;
  context.Cancel = CancelToken::Make();
  context.Cancel.Cancel();
  for (OceanMethod method : {OceanMethod::kFft, OceanMethod::kDirect}) {
    auto result = OceanRawHeights(OceanParameters{}, 16, 12, 5, kSeed, frames, context, method);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.AsStatus().Code(), ErrorCode::kCancelled);
  }
}

// Every way of holding the modes: 8 threads hold them in a table beside
// the spectra; 1 thread (and 2 at 33 x 17 x 7) in the arrays of the frames
// written last, which then are made a group at a time, the rows of the
// hosts already written computed again; 3 threads at 32 x 24 x 5 likewise,
// but fill all of those frames' spectra before writing any; 3 threads at
// 33 x 17 x 7 compute the modes again for every group of frames.
TEST(OceanHeights, ThreadCountDoesNotChangeABit) {
  for (const Size& s : {Size{33, 17, 7}, Size{32, 24, 5}}) {
    auto one = OceanTexture(s, OceanMethod::kFft, 1);
    for (int threads : {2, 3, 8}) {
      auto more = OceanTexture(s, OceanMethod::kFft, threads);
      for (int f = 0; f < s.F; ++f)
        ASSERT_TRUE(std::memcmp(one->Frame[std::size_t(f)].RawData->data(),
                                more->Frame[std::size_t(f)].RawData->data(),
                                one->Frame[std::size_t(f)].RawData->size() * sizeof(double)) == 0)
            << threads << " threads, frame " << f;
    }
  }
}

// Every output a shading writes, from the FFT path's heights and from the
// direct sum's, after no filter and after either filter method: at most 2
// channels per 100,000 off, by 1 at most, where the two sums round apart;
// without a filter the ranges are the direct ones to the bit.
TEST(OceanHeights, FftPathWritesTheDirectOutputs) {
  const TImage picture = testing::ReferencePicture();
  const std::vector<DrawSettings> draws = testing::EveryShading();
  const struct {
    BlurKind kind;
    int radius;
    DiscFilterMethod method;
  } filters[] = {{BlurKind::kNone, 0, DiscFilterMethod::kDirect},
                 {BlurKind::kGauss, 2, DiscFilterMethod::kDirect},
                 {BlurKind::kAverage, 5, DiscFilterMethod::kFft}};
  std::int64_t channels = 0, differing = 0;
  for (const Size& s : kSizes)
    for (const auto& filter : filters) {
      const std::string what = std::to_string(s.W) + "x" + std::to_string(s.H) + "x" + std::to_string(s.F) +
                               " filter " + std::to_string(int(filter.kind));
      auto fast = OceanTexture(s, OceanMethod::kFft);
      auto direct = OceanTexture(s, OceanMethod::kDirect);
      for (auto* t : {fast.get(), direct.get()}) {
        if (filter.kind == BlurKind::kNone)
          ASSERT_TRUE(t->BlurNone());
        else
          ASSERT_TRUE(t->BlurWithMethod(filter.kind == BlurKind::kGauss ? DiscKernel::kGauss : DiscKernel::kAverage,
                                        filter.radius, filter.method, ExecutionContext{}));
        ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
      }
      ASSERT_GT(direct->MaxHeight, 0.0) << what << ": not flat";
      if (filter.kind == BlurKind::kNone) {
        EXPECT_EQ(fast->MinHeight, direct->MinHeight) << what;
        EXPECT_EQ(fast->MaxHeight, direct->MaxHeight) << what;
        EXPECT_EQ(fast->MaxDeviation, direct->MaxDeviation) << what;
      }
      for (const DrawSettings& d : draws) {
        auto a = ShadeNewImage(*fast, d, &picture, ExecutionContext{});
        auto b = ShadeNewImage(*direct, d, &picture, ExecutionContext{});
        ASSERT_TRUE(a.Ok() && b.Ok()) << what;
        for (int f = 0; f < s.F; ++f)
          for (int y = 0; y < s.H; ++y)
            for (int x = 0; x < s.W; ++x) {
              const Argb p = a.Value()->Frame(f).ReadPixel(x, y), q = b.Value()->Frame(f).ReadPixel(x, y);
              for (int shift = 0; shift < 32; shift += 8) {
                const int u = int((p >> shift) & 0xFF), v = int((q >> shift) & 0xFF);
                ASSERT_LE(std::abs(u - v), 1) << what << ", mode " << int(d.Mode);
                differing += u != v;
                ++channels;
              }
            }
      }
      auto a16 = HeightSamples16(*fast, 1.0, ExecutionContext{});
      auto b16 = HeightSamples16(*direct, 1.0, ExecutionContext{});
      ASSERT_TRUE(a16.Ok() && b16.Ok());
      for (std::size_t i = 0; i < a16.Value().Samples.size(); ++i) {
        const int u = a16.Value().Samples[i], v = b16.Value().Samples[i];
        ASSERT_LE(std::abs(u - v), 1) << what << ", 16-bit";
        differing += u != v;
        ++channels;
      }
      auto af = HeightFloats(*fast, ExecutionContext{});
      auto bf = HeightFloats(*direct, ExecutionContext{});
      ASSERT_TRUE(af.Ok() && bf.Ok());
      for (std::size_t i = 0; i < af.Value().Samples.size(); ++i) {
        const float u = af.Value().Samples[i], v = bf.Value().Samples[i];
        ASSERT_LE(std::fabs(u - v), std::fabs(std::nextafter(v, 2 * v + 1) - v)) << what << ", float";
        differing += u != v;
        ++channels;
      }
    }
  EXPECT_LE(differing * 100000, 2 * channels) << differing << " of " << channels << " channels differ";
}

}  // namespace
}  // namespace vundral
