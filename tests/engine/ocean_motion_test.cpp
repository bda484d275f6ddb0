// The ocean's in-between frames and fitted motion vectors: at a whole frame
// index the in-between is that frame (frame F is frame 0), between frames
// the transform agrees with the direct sum, the texture's filter is applied,
// and the fitted vectors are the same on any number of threads and blend
// closer to the in-between than cross-fading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/cli/error_text.h"
#include "engine/blend_report.h"
#include "engine/in_between.h"
#include "engine/motion_fit.h"
#include "engine/ocean.h"
#include "engine/pipeline.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"

namespace vundral {
namespace {

constexpr std::int32_t kSeed = 4660;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Size {
  int W, H, F;
};

// The raw heights of every frame and the source that made them.
struct Frames {
  std::vector<std::vector<double>> Data;
  OceanSource Source;
  double Bound = 0.0;
};

Frames MadeFrames(const Size& s, OceanMethod method, const OceanParameters& p = {}) {
  Frames out;
  out.Data.assign(std::size_t(s.F), std::vector<double>(std::size_t(s.W) * std::size_t(s.H)));
  std::vector<double*> frames;
  for (auto& d : out.Data) frames.push_back(d.data());
  auto made = OceanRawHeights(p, s.W, s.H, s.F, kSeed, frames, ExecutionContext{}, method);
  EXPECT_TRUE(made.Ok());
  out.Source = OceanSource{p, kSeed, made.Ok() ? made.Value().Hmin : 0.0, {}};
  out.Bound = made.Ok() ? made.Value().Bound : 0.0;
  return out;
}

std::vector<std::vector<double>> At(const Frames& f, const Size& s, const std::vector<double>& times,
                                    OceanMethod method, int threads = 0) {
  std::vector<std::vector<double>> out(times.size(), std::vector<double>(std::size_t(s.W) * std::size_t(s.H)));
  std::vector<double*> pointers;
  for (auto& d : out) pointers.push_back(d.data());
  OceanRawHeightsAt(f.Source, s.W, s.H, s.F, times, pointers, ExecutionContext{threads, {}, {}}, method);
  return out;
}

// Odd sizes and non-powers of two, 3 to 16 frames.
const Size kSizes[] = {{24, 20, 3}, {17, 13, 7}, {32, 32, 16}, {15, 28, 9}};

// By the definition (the direct sums) the in-between at a whole index is
// the frame to the bit, and index F is frame 0; the transform gives the
// frames' transformed heights to the bit except where the frames settled a
// texel from the direct sum, and those within the bound.
TEST(OceanInBetween, WholeIndicesAreTheFramesAndFrameFIsFrameZero) {
  for (const Size& s : kSizes) {
    SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H) + "x" + std::to_string(s.F));
    std::vector<double> whole;
    for (int f = 0; f <= s.F; ++f) whole.push_back(double(f));
    const Frames direct = MadeFrames(s, OceanMethod::kDirect);
    const auto directAt = At(direct, s, whole, OceanMethod::kDirect);
    const Frames fast = MadeFrames(s, OceanMethod::kFft);
    const auto fastAt = At(fast, s, whole, OceanMethod::kFft);
    std::size_t settled = 0, texels = 0;
    for (int f = 0; f <= s.F; ++f) {
      const std::size_t frame = std::size_t(f % s.F);
      for (std::size_t i = 0; i < direct.Data[frame].size(); ++i) {
        ASSERT_TRUE(SameBits(directAt[std::size_t(f)][i], direct.Data[frame][i])) << "index " << f << " texel " << i;
        const double a = fastAt[std::size_t(f)][i], b = fast.Data[frame][i];
        ++texels;
        if (SameBits(a, b)) continue;
        ++settled;
        ASSERT_LE(std::fabs(a - b), fast.Bound) << "index " << f << " texel " << i;
      }
    }
    EXPECT_LE(settled * 20, texels) << "only the few settled texels differ";
  }
}

// Between frames the transform lies within the bound of the direct sum,
// the same on 1, 2 and 8 threads, and the picture is neither neighbour.
TEST(OceanInBetween, BetweenFramesTheTransformIsTheDirectSum) {
  for (const Size& s : kSizes) {
    SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H) + "x" + std::to_string(s.F));
    const Frames direct = MadeFrames(s, OceanMethod::kDirect);
    const std::vector<double> times = {0.5, double(s.F) - 0.5, 1.25};
    const auto byDefinition = At(direct, s, times, OceanMethod::kDirect);
    const auto one = At(direct, s, times, OceanMethod::kFft, 1);
    const auto two = At(direct, s, times, OceanMethod::kFft, 2);
    const auto eight = At(direct, s, times, OceanMethod::kFft, 8);  // with the mode table
    const Frames fast = MadeFrames(s, OceanMethod::kFft);
    for (std::size_t t = 0; t < times.size(); ++t) {
      EXPECT_TRUE(one[t] == two[t]) << "t = " << times[t];
      EXPECT_TRUE(one[t] == eight[t]) << "t = " << times[t];
      double fromBefore = 0.0, fromAfter = 0.0;
      const std::size_t before = std::size_t(std::floor(times[t])), after = (before + 1) % std::size_t(s.F);
      for (std::size_t i = 0; i < one[t].size(); ++i) {
        ASSERT_NEAR(one[t][i], byDefinition[t][i], 2.0 * fast.Bound) << "t = " << times[t] << " texel " << i;
        fromBefore = std::max(fromBefore, std::fabs(byDefinition[t][i] - direct.Data[before][i]));
        fromAfter = std::max(fromAfter, std::fabs(byDefinition[t][i] - direct.Data[after][i]));
      }
      EXPECT_GT(fromBefore, 0.0);
      EXPECT_GT(fromAfter, 0.0);
    }
  }
}

std::unique_ptr<TWaterTexture> OceanTexture(const Size& s, const OceanParameters& p, BlurKind blur, int radius,
                                            DiscFilterMethod method) {
  RandomSource random;
  auto created = TWaterTexture::Create({s.W, s.H, s.F, 4, 4, 8, 1.0, 2.0, 0, 360}, random, ExecutionContext{});
  EXPECT_TRUE(created.Ok()) << EnglishText(created);
  auto t = std::move(created).Value();
  EXPECT_TRUE(RenderOcean(*t, p, kSeed, ExecutionContext{}));
  if (blur == BlurKind::kNone)
    EXPECT_TRUE(t->BlurNone());
  else
    EXPECT_TRUE(t->BlurWithMethod(blur == BlurKind::kGauss ? DiscKernel::kGauss : DiscKernel::kAverage, radius,
                                  method, ExecutionContext{}));
  return t;
}

// The texture's in-between frames are the ocean's (not its unused circular
// waves'), filtered as its heights are: at b = 0 they are its frames.
TEST(OceanInBetween, TheTextureFiltersThemAsItsHeights) {
  const Size s{24, 18, 5};
  for (BlurKind blur : {BlurKind::kNone, BlurKind::kGauss, BlurKind::kAverage}) {
    auto t = OceanTexture(s, OceanParameters{}, blur, 3, DiscFilterMethod::kDirect);
    ASSERT_TRUE(t->Ocean);
    const std::vector<HeightField> at = InBetweenFrames(*t, 0.0, ExecutionContext{2, {}, {}});
    for (int k = 0; k < s.F; ++k) {
      const HeightField& frame = *t->Frame[std::size_t(k)].Heightmap;
      for (std::size_t i = 0; i < frame.size(); ++i)
        ASSERT_NEAR(at[std::size_t(k)][i], frame[i], 1e-9 * t->MaxHeight) << "frame " << k << " texel " << i;
    }
  }
}

BlendFigures Figures(const TWaterTexture& t, int threads) {
  ExportSettings e;
  e.MotionVectors = true;
  e.MotionVectorKind = MotionKind::kFit;
  auto f = MeasureBlends(t, e, ExecutionContext{threads, {}, {}});
  EXPECT_TRUE(f.Ok()) << EnglishText(f);
  return f.Ok() ? f.Value() : BlendFigures{};
}

// The ocean's fitted vectors: the same bits on 1 and 2 threads, within the
// scale, and on swell moving a few texels per frame they blend much closer
// to the in-between than cross-fading (and a slow one no worse, to the
// rounding of the 16-bit vectors).
TEST(OceanFittedMotion, SameOnAnyThreadCountAndBetterThanCrossfade) {
  struct Case {
    const char* Name;
    Size S;
    OceanParameters P;
    BlurKind Blur;
    double AtMost;
  };
  OceanParameters fast;
  fast.Patch = 60.0;
  OceanParameters across = fast;
  across.WindDirection = 120.0;
  OceanParameters slow;  // the defaults: under a texel per frame here
  const Case cases[] = {
      {"fast swell", {32, 32, 8}, fast, BlurKind::kNone, 0.5},
      {"fast swell across, Gaussian", {36, 28, 8}, across, BlurKind::kGauss, 0.5},
      // No motion encodes to 32768 / 65535, a hair off 0.5: to that rounding.
      {"slow swell", {32, 24, 16}, slow, BlurKind::kNone, 1.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto t = OceanTexture(c.S, c.P, c.Blur, 2, DiscFilterMethod::kDirect);
    auto one = FittedMotion(*t, ExecutionContext{1, {}, {}});
    auto two = FittedMotion(*t, ExecutionContext{2, {}, {}});
    ASSERT_TRUE(one.Ok() && two.Ok());
    const double scale = MotionScale(*t);
    EXPECT_EQ(scale, OceanMotionScale(c.P, c.S.W, c.S.F));
    for (std::size_t k = 0; k < one.Value().size(); ++k) {
      EXPECT_TRUE(one.Value()[k].X == two.Value()[k].X) << "frame " << k;
      EXPECT_TRUE(one.Value()[k].Y == two.Value()[k].Y) << "frame " << k;
      for (std::size_t i = 0; i < one.Value()[k].X.size(); ++i) {
        ASSERT_LE(std::fabs(one.Value()[k].X[i]), scale);
        ASSERT_LE(std::fabs(one.Value()[k].Y[i]), scale);
      }
    }
    const BlendFigures a = Figures(*t, 1), b = Figures(*t, 2);
    EXPECT_EQ(a.Motion, b.Motion);
    EXPECT_GT(a.None, a.Crossfade);
    EXPECT_LE(a.Motion, c.AtMost * a.Crossfade);
  }
}

// The drift the fit starts from follows the wind (y down) and scales with
// the texels per metre; the scale holds twice it.
TEST(OceanFittedMotion, TheDriftFollowsTheWind) {
  OceanParameters p;
  const struct {
    double Degrees;
    int SignX, SignY;
  } winds[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {-90, 0, -1}, {45, 1, 1}, {225, -1, -1}};
  const auto sign = [](double v) { return std::fabs(v) < 1e-9 ? 0 : v > 0 ? 1 : -1; };
  for (const auto& w : winds) {
    p.WindDirection = w.Degrees;
    const OceanDrift d = OceanDominantDrift(p, 256, 32);
    EXPECT_EQ(sign(d.X), w.SignX) << w.Degrees;
    EXPECT_EQ(sign(d.Y), w.SignY) << w.Degrees;
    const OceanDrift twice = OceanDominantDrift(p, 512, 32);
    EXPECT_NEAR(twice.X, 2.0 * d.X, 1e-12);
    EXPECT_NEAR(twice.Y, 2.0 * d.Y, 1e-12);
    EXPECT_GE(OceanMotionScale(p, 256, 32), 2.0 * std::max(std::fabs(d.X), std::fabs(d.Y)));
  }
  EXPECT_EQ(OceanDominantDrift(p, 256, 2).X, 0.0) << "flat water does not move";
  EXPECT_EQ(OceanMotionScale(p, 256, 2), 1.0);
}

}  // namespace
}  // namespace vundral
