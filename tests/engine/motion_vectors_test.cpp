// Motion vectors against what they claim: a lone wave's own steps, the
// weighted mean of overlapping waves' steps, the encoding's round trip, frames
// that a warp along the vectors predicts, and the FFT path's exactness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/cli/error_text.h"
#include "engine/motion_steps.h"
#include "engine/motion_vectors.h"
#include "engine/pipeline.h"
#include "engine/random_source.h"

namespace vundral {
namespace {

constexpr double kDegree = 0.017453292519943295;

struct FilterCase {
  const char* Name;
  BlurKind Blur;
  int Radius;
  DiscFilterMethod Method;
};
const FilterCase kFilters[] = {
    {"none", BlurKind::kNone, 0, DiscFilterMethod::kDirect},
    {"average-3", BlurKind::kAverage, 3, DiscFilterMethod::kDirect},
    {"gauss-4", BlurKind::kGauss, 4, DiscFilterMethod::kDirect},
    {"average-5-fft", BlurKind::kAverage, 5, DiscFilterMethod::kFft},
    {"gauss-7-fft", BlurKind::kGauss, 7, DiscFilterMethod::kFft},
};

Status Filter(TWaterTexture& t, const FilterCase& c) {
  if (c.Blur == BlurKind::kNone) return t.BlurNone();
  return t.BlurWithMethod(c.Blur == BlurKind::kGauss ? DiscKernel::kGauss : DiscKernel::kAverage, c.Radius,
                          c.Method);
}

std::unique_ptr<TWaterTexture> Made(const WaterParameters& p, const FilterCase& filter) {
  RandomSource random;
  auto created = TWaterTexture::Create(p, random);
  EXPECT_TRUE(created.Ok()) << EnglishText(created);
  auto t = std::move(created).Value();
  EXPECT_TRUE(t->RenderHeightmap());
  EXPECT_TRUE(Filter(*t, filter));
  return t;
}

std::vector<MotionField> Direct(const TWaterTexture& t) {
  auto fields = MotionVectorsDirect(t);
  EXPECT_TRUE(fields.Ok()) << EnglishText(fields);
  return std::move(fields).Value();
}

// A wave's whole step from frame k to k + 1, from the cycle position as
// synthesis computes it and the same cycle one frame on.
WaveStep StepByHand(const TWave& w, int k) {
  const double frames = double(w.Texture->Frames);
  const double c0 = std::fmod(double(k) + w.Offset * frames, frames), c1 = c0 + 1;
  const double cx = std::cos(double(w.Direction) * kDegree), sy = std::sin(double(w.Direction) * kDegree);
  return {std::floor(c1 * cx * w.Speed) - std::floor(c0 * cx * w.Speed),
          std::floor(c1 * sy * w.Speed) - std::floor(c0 * sy * w.Speed)};
}

// The texels of a field holding more than zero.
std::vector<std::size_t> Covered(const HeightField& h) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < h.size(); ++i)
    if (h[i] > 0) at.push_back(i);
  return at;
}

// One wave alone, its disc wrapping over the edges (and, at 40 x 24 with
// size 30, over itself: offsets that share a texel), under every filter:
// wherever the threshold holds the vector is the wave's step of that frame,
// the scale is the largest step, and (unfiltered, the disc apart from
// itself) frame k's disc moved by the step is frame k + 1's, except where
// the cycle ends.
TEST(MotionVectors, OneWaveCarriesItsStepUnderEveryFilter) {
  struct WaveCase {
    int Width, Height, Size, Direction;
    double Speed;
  };
  const WaveCase waves[] = {
      {48, 40, 21, 37, 1.75}, {40, 24, 30, 200, 0.6}, {33, 35, 16, -90, 3.0}, {64, 64, 16, 155, 5.3}};
  for (const WaveCase& w : waves)
    for (const FilterCase& f : kFilters) {
      SCOPED_TRACE(std::string(f.Name) + " size " + std::to_string(w.Size));
      auto t = Made({w.Width, w.Height, 6, 1, w.Size, w.Size, w.Speed, w.Speed, w.Direction, w.Direction}, f);
      ASSERT_EQ(t->Wave[0].Direction, w.Direction);
      const TWave& wave = t->Wave[0];
      double largest = 0.0;
      for (int k = 0; k < t->Frames; ++k)
        largest = std::max({largest, std::fabs(StepByHand(wave, k).X), std::fabs(StepByHand(wave, k).Y)});
      EXPECT_EQ(MotionScale(*t), largest);
      EXPECT_GT(largest, 0.0);
      const std::vector<MotionField> fields = Direct(*t);
      std::int64_t moving = 0, landed = 0;
      for (int k = 0; k < t->Frames; ++k) {
        const WaveStep step = StepByHand(wave, k);
        const HeightField& h = *t->Frame[std::size_t(k)].Heightmap;
        for (std::size_t i = 0; i < h.size(); ++i) {
          if (!(h[i] > 1e-6 * t->MaxHeight)) {
            EXPECT_EQ(fields[std::size_t(k)].X[i], 0.0);
            continue;
          }
          ++moving;
          ASSERT_NEAR(fields[std::size_t(k)].X[i], step.X, 1e-12 * largest) << "frame " << k << " texel " << i;
          ASSERT_NEAR(fields[std::size_t(k)].Y[i], step.Y, 1e-12 * largest) << "frame " << k << " texel " << i;
        }
        const double c0 = std::fmod(double(k) + wave.Offset * t->Frames, double(t->Frames));
        if (f.Radius != 0 || w.Size >= w.Height || c0 + 1 >= t->Frames) continue;
        std::vector<std::size_t> moved;
        for (std::size_t i : Covered(h)) {
          const int x = int(i % std::size_t(w.Width)) + int(step.X), y = int(i / std::size_t(w.Width)) + int(step.Y);
          moved.push_back(std::size_t(((y % w.Height) + w.Height) % w.Height) * std::size_t(w.Width) +
                          std::size_t(((x % w.Width) + w.Width) % w.Width));
        }
        std::sort(moved.begin(), moved.end());
        ++landed;
        EXPECT_EQ(moved, Covered(*t->Frame[std::size_t((k + 1) % t->Frames)].Heightmap)) << "frame " << k;
      }
      EXPECT_GT(moving, 0);
      if (f.Radius == 0 && w.Size < w.Height) {
        EXPECT_EQ(landed, t->Frames - 1);
      }
    }
}

// Two waves overlapping: the vector is the mean of their steps weighted by
// their filtered contributions, summed here wave by wave.
TEST(MotionVectors, TwoWavesEqualTheirWeightedMean) {
  for (const FilterCase& f : {kFilters[0], kFilters[2], kFilters[4]}) {
    SCOPED_TRACE(f.Name);
    auto t = Made({40, 36, 5, 2, 24, 30, 0.5, 2.5, 0, 360}, f);
    const std::vector<MotionField> fields = Direct(*t);
    const std::size_t texels = std::size_t(t->Width) * std::size_t(t->Height);
    std::int64_t shared = 0, differentSteps = 0;
    for (int k = 0; k < t->Frames; ++k) {
      // Each wave's filtered contribution on its own.
      std::vector<HeightField> alone;
      for (const TWave& wave : t->Wave) {
        TFrame frame;
        frame.Texture = t.get();
        frame.Index = k;
        frame.RawData = std::make_shared<HeightField>(texels);
        wave.Render(frame);
        alone.push_back(f.Radius == 0 ? *frame.RawData
                                      : DiscFilterDirect(*frame.RawData, t->Width, t->Height, f.Radius,
                                                         f.Blur == BlurKind::kGauss ? DiscKernel::kGauss
                                                                                    : DiscKernel::kAverage));
      }
      const WaveStep s0 = StepByHand(t->Wave[0], k), s1 = StepByHand(t->Wave[1], k);
      differentSteps += s0.X != s1.X || s0.Y != s1.Y;
      for (std::size_t i = 0; i < texels; ++i) {
        const double a = alone[0][i], b = alone[1][i];
        if (!(a + b > 1e-6 * t->MaxHeight)) continue;
        if (a > 0 && b > 0) ++shared;
        const double mx = a / (a + b) * s0.X + b / (a + b) * s1.X;
        const double my = a / (a + b) * s0.Y + b / (a + b) * s1.Y;
        ASSERT_NEAR(fields[std::size_t(k)].X[i], mx, 1e-9) << "frame " << k << " texel " << i;
        ASSERT_NEAR(fields[std::size_t(k)].Y[i], my, 1e-9) << "frame " << k << " texel " << i;
      }
    }
    EXPECT_GT(shared, 100);  // the waves do overlap
    EXPECT_GT(differentSteps, 0);
  }
}

// Decoding a channel gives back the motion within half a step, at both
// depths and in both senses of y; no motion is the neutral value.
TEST(MotionVectors, EncodingRoundTripsWithinOneStep) {
  const double s = 1.7;
  for (int depth : {16, 8})
    for (double sign : {-1.0, 1.0}) {
      const double levels = depth == 8 ? 255.0 : 65535.0;
      EXPECT_EQ(motion::Channel(0.0, s, sign, depth), motion::Neutral(depth));
      EXPECT_EQ(motion::Channel(0.9, 0.0, sign, depth), motion::Neutral(depth));
      EXPECT_EQ(motion::Channel(s, s, 1.0, depth), std::uint16_t(levels));
      EXPECT_EQ(motion::Channel(-s, s, 1.0, depth), 0);
      double worst = 0.0;
      for (int i = -5000; i <= 5000; ++i) {
        const double m = s * double(i) / 5000.0;
        const int c = motion::Channel(m, s, sign, depth);
        const double decoded = sign * (double(c) / levels - 0.5) * 2.0 * s;
        worst = std::max(worst, std::fabs(decoded - m));
      }
      const double step = 2.0 * s / levels;
      EXPECT_LE(worst, 0.5 * step * (1 + 1e-9)) << "depth " << depth << " sign " << sign;
      EXPECT_GT(worst, 0.4 * step);  // the rounding is really there
    }
}

// The vectors of the encoded 16-bit frames (y up), decoded, for frame k.
struct Decoded {
  std::vector<double> X, Y;
};
Decoded DecodedFrame(const MotionFrames& m, int k) {
  Decoded d;
  const std::uint16_t* c = m.Frame(k);
  const std::size_t texels = std::size_t(m.Width) * std::size_t(m.Height);
  for (std::size_t i = 0; i < texels; ++i) {
    d.X.push_back((c[2 * i] / 65535.0 - 0.5) * 2.0 * m.Scale);
    d.Y.push_back(-(c[2 * i + 1] / 65535.0 - 0.5) * 2.0 * m.Scale);
  }
  return d;
}

// Bilinear, wrapping.
double Sample(const HeightField& f, int w, int h, double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  const double ax = x - fx, ay = y - fy;
  auto at = [&](double px, double py) {
    const int ix = ((int(px) % w) + w) % w, iy = ((int(py) % h) + h) % h;
    return f[std::size_t(iy) * std::size_t(w) + std::size_t(ix)];
  };
  return (1 - ay) * ((1 - ax) * at(fx, fy) + ax * at(fx + 1, fy)) +
         ay * ((1 - ax) * at(fx, fy + 1) + ax * at(fx + 1, fy + 1));
}

// The mean absolute height error of frame k + 1 (wrapping to frame 0)
// predicted by frame k moved along its decoded vectors, and by frame k as
// it is.
struct Prediction {
  double Warped = 0.0, Still = 0.0;
};
std::vector<Prediction> Predictions(const WaterParameters& p) {
  auto t = Made(p, kFilters[0]);
  ExportSettings e;
  e.MotionVectors = true;
  e.MotionVectorKind = MotionKind::kSteps;
  auto frames = MotionVectorFrames(*t, e);
  EXPECT_TRUE(frames.Ok()) << EnglishText(frames);
  const MotionFrames& m = frames.Value();
  EXPECT_EQ(m.Scale, MotionScale(*t));
  const int w = t->Width, h = t->Height;
  std::vector<Prediction> result;
  for (int k = 0; k < t->Frames; ++k) {
    const HeightField& now = *t->Frame[std::size_t(k)].Heightmap;
    const HeightField& then = *t->Frame[std::size_t((k + 1) % t->Frames)].Heightmap;
    const Decoded d = DecodedFrame(m, k);
    Prediction e;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
        // What reaches (x, y) in frame k + 1 was one vector back in frame k.
        e.Warped += std::fabs(Sample(now, w, h, x - d.X[i], y - d.Y[i]) - then[i]) / double(w * h);
        e.Still += std::fabs(now[i] - then[i]) / double(w * h);
      }
    result.push_back(e);
  }
  return result;
}

// Frame k moved along its vectors is closer to frame k + 1 than frame k as
// it is, the last frame's vectors leading into frame 0. Where a texel's few
// waves dominate, frame by frame; over the default texture's many
// overlapping waves (their mean velocity moves none of them exactly, and
// each wave's swell changes its height as much as its motion) over the
// whole loop, at 32 frames. (At the default 8 frames the swell of 45
// degrees per frame outweighs the motion: the two errors are about equal.)
TEST(MotionVectors, WarpingAlongTheVectorsPredictsTheNextFrameAndLoops) {
  WaterParameters sparse;
  sparse.Frames = 32;
  sparse.Waves = 8;
  const std::vector<Prediction> few = Predictions(sparse);
  for (std::size_t k = 0; k < few.size(); ++k)
    EXPECT_LT(few[k].Warped, 0.98 * few[k].Still) << "frame " << k << " into " << (k + 1) % few.size();

  WaterParameters dense;
  dense.Frames = 32;
  double warped = 0.0, still = 0.0;
  for (const Prediction& e : Predictions(dense)) {
    warped += e.Warped;
    still += e.Still;
  }
  EXPECT_LT(warped, 0.95 * still);
}

// After an FFT filter every encoded channel and every float equals what the
// direct method's sums give, in every form.
TEST(MotionVectors, FftPathGivesTheDirectValuesInEveryForm) {
  struct Form {
    const char* Name;
    PictureFormat Format;
    int Depth;
    MotionY Axis;
  };
  const Form forms[] = {{"png16-up", PictureFormat::kPng, 16, MotionY::kUp},
                        {"png8-down", PictureFormat::kPng, 8, MotionY::kDown},
                        {"exr-up", PictureFormat::kExr, 16, MotionY::kUp},
                        {"exr-down", PictureFormat::kExr, 16, MotionY::kDown}};
  // A lone wave moving down at 1 + 2^-24 texels per frame, halfway between
  // two floats: every my is that speed give or take the last bits of its
  // sums, so the float of nearly every texel depends on them.
  const double halfway = 1.0 + 1.0 / 16777216.0;
  const WaterParameters textures[] = {{48, 40, 3, 2, 5, 9, 1.0, 2.0, 0, 360},          // sparse
                                      {64, 48, 3, 60, 8, 24, 0.25, 3.0, 0, 360},      // dense
                                      {48, 40, 3, 1, 21, 21, halfway, halfway, 90, 90}};
  for (const WaterParameters& p : textures)
    for (const FilterCase& f : {kFilters[3], kFilters[4]}) {
      auto t = Made(p, f);
      ASSERT_EQ(t->FilterMethod, DiscFilterMethod::kFft);
      const std::vector<MotionField> direct = Direct(*t);
      const double s = MotionScale(*t);
      for (const Form& form : forms) {
        SCOPED_TRACE(std::string(f.Name) + " " + form.Name + " waves " + std::to_string(p.Waves));
        ExportSettings e;
        e.MotionVectors = true;
        e.Format = form.Format;
        e.MotionDepth = form.Depth;
        e.MotionYAxis = form.Axis;
        e.MotionVectorKind = MotionKind::kSteps;
        auto made = MotionVectorFrames(*t, e, ExecutionContext{2, {}, {}});
        ASSERT_TRUE(made.Ok()) << EnglishText(made);
        const MotionFrames& m = made.Value();
        const double ySign = form.Axis == MotionY::kUp ? -1.0 : 1.0;
        std::int64_t differing = 0;
        for (int k = 0; k < t->Frames; ++k) {
          const MotionField& d = direct[std::size_t(k)];
          for (std::size_t i = 0; i < d.X.size(); ++i) {
            if (form.Format == PictureFormat::kExr) {
              differing += m.Floats.Channel(k, 0)[i] != float(d.X[i]);
              differing += m.Floats.Channel(k, 1)[i] != float(ySign < 0 ? 0.0 - d.Y[i] : d.Y[i]);
            } else {
              differing += m.Frame(k)[2 * i] != motion::Channel(d.X[i], s, 1.0, form.Depth);
              differing += m.Frame(k)[2 * i + 1] != motion::Channel(d.Y[i], s, ySign, form.Depth);
            }
          }
        }
        EXPECT_EQ(differing, 0);
      }
    }
}

// Without waves' steps every vector is neutral; without kept heights there
// are none; a cancelled job gives Cancelled(): both kinds.
TEST(MotionVectors, StillWavesMissingHeightsAndCancel) {
  for (MotionKind kind : {MotionKind::kSteps, MotionKind::kFit}) {
    SCOPED_TRACE(kind == MotionKind::kFit ? "fit" : "steps");
    auto still = Made({32, 32, 4, 20, 8, 16, 0.0, 0.0, 0, 360}, kFilters[2]);
    ExportSettings e;
    e.MotionVectors = true;
    e.MotionDepth = 8;
    e.MotionVectorKind = kind;
    auto m = MotionVectorFrames(*still, e);
    ASSERT_TRUE(m.Ok());
    EXPECT_EQ(m.Value().Scale, 0.0);
    for (std::uint16_t c : m.Value().Channels) ASSERT_EQ(c, 128);

    auto moving = Made({32, 32, 4, 20, 8, 16, 1.0, 2.0, 0, 360}, kFilters[2]);
    ExecutionContext cancelled;
    cancelled.Cancel = CancelToken::Make();
    cancelled.Cancel.Cancel();
    EXPECT_EQ(MotionVectorFrames(*moving, e, cancelled).AsStatus().Code(), ErrorCode::kCancelled);
    moving->ReleaseFields();
    EXPECT_EQ(MotionVectorFrames(*moving, e).AsStatus().Code(), ErrorCode::kHeightsNotKept);
  }
}

}  // namespace
}  // namespace vundral
