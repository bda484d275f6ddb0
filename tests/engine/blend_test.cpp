// The engine's blend of two frames against its formula, the true in-between
// frame against synthesis, and the fitted vectors against the blend they are
// made for: better than cross-fading, the same on any number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/cli/error_text.h"
#include "engine/blend.h"
#include "engine/blend_report.h"
#include "engine/in_between.h"
#include "engine/motion_fit.h"
#include "engine/pipeline.h"
#include "engine/random_source.h"

namespace vundral {
namespace {

// Bilinear between texel centres, wrapping, written out by hand.
double ByHand(const std::vector<double>& f, int w, int h, double x, double y) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double ax = x - x0, ay = y - y0;
  auto at = [&](int i, int j) {
    i = ((i % w) + w) % w;
    j = ((j % h) + h) % h;
    return f[std::size_t(j * w + i)];
  };
  return (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x0 + 1, y0)) +
         ay * ((1 - ax) * at(x0, y0 + 1) + ax * at(x0 + 1, y0 + 1));
}

// A small table of textures and vectors (whole, half and odd texels, across
// the edges both ways, at several b): every mode equals the formula.
TEST(Blend, EveryModeEqualsTheFormula) {
  struct Case {
    int W, H;
    double B;
    double X0, Y0, X1, Y1;  // the vectors of frame k and k + 1, everywhere
  };
  const Case cases[] = {{5, 4, 0.5, 1.0, 0.0, 1.0, 0.0},   {5, 4, 0.25, -2.5, 1.5, 0.75, -3.25},
                        {3, 7, 0.8, 6.0, -9.0, -0.1, 0.3}, {1, 1, 0.5, 0.3, 0.4, 0.0, 0.0},
                        {8, 2, 0.0, 1.0, 1.0, 1.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " b " + std::to_string(c.B));
    const std::size_t n = std::size_t(c.W * c.H);
    std::vector<double> f0(n), f1(n), x0(n, c.X0), y0(n, c.Y0), x1(n, c.X1), y1(n, c.Y1);
    for (std::size_t i = 0; i < n; ++i) {
      f0[i] = double((i * 7919) % 13) - 4.0;
      f1[i] = double((i * 104729) % 17) * 0.5;
      // Vectors that differ from texel to texel: each is read where it stands.
      x0[i] += 0.125 * double(i % 3);
      y1[i] -= 0.25 * double(i % 2);
    }
    const VectorView m0{x0.data(), y0.data()}, m1{x1.data(), y1.data()};
    std::vector<double> none(n), cross(n), moved(n);
    BlendField(BlendMode::kNone, f0.data(), f1.data(), m0, m1, c.W, c.H, c.B, none.data());
    BlendField(BlendMode::kCrossfade, f0.data(), f1.data(), m0, m1, c.W, c.H, c.B, cross.data());
    BlendField(BlendMode::kMotion, f0.data(), f1.data(), m0, m1, c.W, c.H, c.B, moved.data());
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x) {
        const std::size_t i = std::size_t(y * c.W + x);
        EXPECT_EQ(none[i], f0[i]);
        EXPECT_NEAR(cross[i], (1 - c.B) * f0[i] + c.B * f1[i], 1e-12);
        const double want = (1 - c.B) * ByHand(f0, c.W, c.H, x - c.B * x0[i], y - c.B * y0[i]) +
                            c.B * ByHand(f1, c.W, c.H, x + (1 - c.B) * x1[i], y + (1 - c.B) * y1[i]);
        EXPECT_NEAR(moved[i], want, 1e-12) << x << "," << y;
      }
  }
  // Whole-texel vectors move the picture exactly.
  std::vector<double> f(12);
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = double(i);
  EXPECT_EQ(blend::Sample(f.data(), 4, 3, 1.0 - 4.0, 2.0 + 3.0), f[2 * 4 + 1]);
}

std::unique_ptr<TWaterTexture> Made(const WaterParameters& p, BlurKind blur, int radius, DiscFilterMethod method) {
  RandomSource random;
  auto created = TWaterTexture::Create(p, random);
  EXPECT_TRUE(created.Ok()) << EnglishText(created);
  auto t = std::move(created).Value();
  EXPECT_TRUE(t->RenderHeightmap());
  if (blur == BlurKind::kNone)
    EXPECT_TRUE(t->BlurNone());
  else
    EXPECT_TRUE(t->BlurWithMethod(blur == BlurKind::kGauss ? DiscKernel::kGauss : DiscKernel::kAverage, radius,
                                  method));
  return t;
}

// At a whole frame index the in-between frame is that frame, bit for bit
// (by the FFT method to its rounding); at k + ½ a lone wave's disc lies at the cycle position
// k + ½ (synthesis rounds it down to whole texels as at every frame).
TEST(InBetween, WholeIndicesGiveTheFramesAndHalvesTheWavesHalfway) {
  const WaterParameters p{40, 32, 6, 12, 8, 20, 0.5, 2.5, 0, 360};
  for (BlurKind blur : {BlurKind::kNone, BlurKind::kGauss})
    for (DiscFilterMethod method : {DiscFilterMethod::kDirect, DiscFilterMethod::kFft}) {
      auto t = Made(p, blur, 3, method);
      const std::vector<HeightField> at = InBetweenFrames(*t, 0.0, ExecutionContext{3, {}, {}});
      for (int k = 0; k < t->Frames; ++k) {
        const HeightField& frame = *t->Frame[std::size_t(k)].Heightmap;
        if (method == DiscFilterMethod::kDirect) {
          EXPECT_TRUE(at[std::size_t(k)] == frame) << "frame " << k;
          continue;
        }
        // The FFT's sums agree to its rounding, not to the bit.
        for (std::size_t i = 0; i < frame.size(); ++i)
          ASSERT_NEAR(at[std::size_t(k)][i], frame[i], 1e-12 * t->MaxHeight) << "frame " << k << " texel " << i;
      }
    }

  // One wave moving right at 4 texels per frame: halfway it has moved 2.
  auto t = Made({64, 16, 4, 1, 9, 9, 4.0, 4.0, 0, 0}, BlurKind::kNone, 0, DiscFilterMethod::kDirect);
  const TWave& wave = t->Wave[0];
  const std::vector<HeightField> half = InBetweenFrames(*t, 0.5, {});
  int checked = 0;
  for (int k = 0; k < t->Frames; ++k) {
    const double c0 = std::fmod(double(k) + wave.Offset * t->Frames, double(t->Frames));
    if (c0 + 1 >= t->Frames) continue;  // the cycle ends before the next frame
    const HeightField& now = *t->Frame[std::size_t(k)].Heightmap;
    const int moved = int(std::floor((c0 + 0.5) * 4.0)) - int(std::floor(c0 * 4.0));
    double halfSum = 0, onMovedDisc = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 64; ++x) {
        halfSum += half[std::size_t(k)][std::size_t(y * 64 + x)];
        if (now[std::size_t(y * 64 + x)] > 0) onMovedDisc += half[std::size_t(k)][std::size_t(y * 64 + (x + moved) % 64)];
      }
    EXPECT_GT(halfSum, 0.0);
    EXPECT_NEAR(onMovedDisc, halfSum, 1e-12 * halfSum) << "frame " << k;  // all of it on the moved disc
    ++checked;
  }
  EXPECT_EQ(checked, t->Frames - 1);
}

BlendFigures Figures(const TWaterTexture& t, MotionKind kind, int threads = 0) {
  ExportSettings e;
  e.MotionVectors = true;
  e.MotionVectorKind = kind;
  auto f = MeasureBlends(t, e, ExecutionContext{threads, {}, {}});
  EXPECT_TRUE(f.Ok()) << EnglishText(f);
  return f.Ok() ? f.Value() : BlendFigures{};
}

// The fitted vectors beat cross-fading clearly on many overlapping waves
// and on a lone fast wave, and beat the steps; the steps beat cross-fading
// on the lone wave. Not blending is worst.
TEST(FittedMotion, BlendsCloserToTheInBetweenThanCrossfadeAndSteps) {
  struct Case {
    const char* Name;
    WaterParameters P;
    BlurKind Blur;
    double FitAtMost, StepsAtMost;
  };
  const Case cases[] = {
      {"many waves", {48, 48, 12, 30, 10, 20, 1.0, 2.0, 0, 360}, BlurKind::kGauss, 0.7, 2.0},
      {"fast waves", {48, 40, 10, 20, 8, 16, 2.0, 3.0, 0, 360}, BlurKind::kNone, 0.7, 2.0},
      {"lone fast wave", {48, 48, 12, 1, 16, 16, 4.0, 6.0, 0, 360}, BlurKind::kNone, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto t = Made(c.P, c.Blur, 2, DiscFilterMethod::kDirect);
    const BlendFigures fit = Figures(*t, MotionKind::kFit), steps = Figures(*t, MotionKind::kSteps);
    EXPECT_EQ(fit.Crossfade, steps.Crossfade);
    EXPECT_GT(fit.None, fit.Crossfade);
    EXPECT_LE(fit.Motion, c.FitAtMost * fit.Crossfade);
    EXPECT_LT(fit.Motion, steps.Motion);
    EXPECT_LE(steps.Motion, c.StepsAtMost * steps.Crossfade);
  }
}

// Fitted vectors and the report are the same bits on 1 and on 4 threads.
TEST(FittedMotion, SameOnAnyNumberOfThreads) {
  auto t = Made({40, 36, 6, 12, 8, 16, 1.0, 2.5, 0, 360}, BlurKind::kAverage, 2, DiscFilterMethod::kFft);
  auto one = FittedMotion(*t, ExecutionContext{1, {}, {}});
  auto four = FittedMotion(*t, ExecutionContext{4, {}, {}});
  ASSERT_TRUE(one.Ok() && four.Ok());
  ASSERT_EQ(one.Value().size(), four.Value().size());
  for (std::size_t k = 0; k < one.Value().size(); ++k) {
    EXPECT_EQ(one.Value()[k].X, four.Value()[k].X) << "frame " << k;
    EXPECT_EQ(one.Value()[k].Y, four.Value()[k].Y) << "frame " << k;
  }
  const BlendFigures a = Figures(*t, MotionKind::kFit, 1), b = Figures(*t, MotionKind::kFit, 4);
  EXPECT_EQ(a.Motion, b.Motion);
  EXPECT_EQ(a.Crossfade, b.Crossfade);
}

// The engine reads back what was written, both depths and y senses, and
// OpenEXR's floats as they are.
TEST(BlendReport, DecodedVectorsAreTheWrittenOnes) {
  auto t = Made({24, 20, 4, 6, 8, 12, 1.0, 3.0, 0, 360}, BlurKind::kNone, 0, DiscFilterMethod::kDirect);
  auto direct = MotionVectorsDirect(*t);
  ASSERT_TRUE(direct.Ok());
  const double s = MotionScale(*t);
  for (int depth : {16, 8})
    for (MotionY axis : {MotionY::kUp, MotionY::kDown})
      for (PictureFormat format : {PictureFormat::kPng, PictureFormat::kExr}) {
        ExportSettings e;
        e.MotionVectors = true;
        e.MotionVectorKind = MotionKind::kSteps;
        e.MotionDepth = depth;
        e.MotionYAxis = axis;
        e.Format = format;
        auto m = MotionVectorFrames(*t, e);
        ASSERT_TRUE(m.Ok());
        const double tolerance = format == PictureFormat::kExr ? 1e-6 : s / (depth == 8 ? 255.0 : 65535.0);
        for (int k = 0; k < t->Frames; ++k) {
          const MotionField d = DecodedMotion(m.Value(), k, axis);
          for (std::size_t i = 0; i < d.X.size(); ++i) {
            ASSERT_NEAR(d.X[i], direct.Value()[std::size_t(k)].X[i], tolerance);
            ASSERT_NEAR(d.Y[i], direct.Value()[std::size_t(k)].Y[i], tolerance);
          }
        }
      }
}

}  // namespace
}  // namespace vundral
