// Jobs: every engine step runs on the context it is given, so two textures
// can be made at once on different thread counts, and a cancelled step
// returns "cancelled" leaving the texture as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "app/cli/error_text.h"
#include "core/available_memory.h"
#include "engine/motion_vectors.h"
#include "engine/pipeline.h"
#include "engine/shading.h"
#include "texture_fixture.h"

namespace vundral {
namespace {

// The settings of one whole run and the pixels it makes.
struct Job {
  WaterParameters Water;
  BlurKind Blur;
  int Radius;
  DrawSettings Draw;
};

std::vector<std::uint8_t> Pixels(const TImage& image) {
  std::vector<std::uint8_t> bytes;
  for (int f = 0; f < image.Frames(); ++f) {
    const TPixmap& p = image.Frame(f);
    bytes.insert(bytes.end(), p.Data(), p.Data() + p.ByteSize());
  }
  return bytes;
}

std::vector<std::uint8_t> Make(const Job& run, const ExecutionContext& context) {
  RandomSource random;
  auto created = TWaterTexture::Create(run.Water, random, context);
  EXPECT_TRUE(created.Ok()) << EnglishText(created);
  if (!created) return {};
  auto t = std::move(created).Value();
  EXPECT_TRUE(t->RenderHeightmap(context));
  EXPECT_TRUE(ApplyBlur(*t, run.Blur, run.Radius, context));
  const Status drawn = ApplyDraw(*t, run.Draw, nullptr, context);
  EXPECT_TRUE(drawn) << EnglishText(drawn);
  return t->Image ? Pixels(*t->Image) : std::vector<std::uint8_t>();
}

TEST(Jobs, TwoTexturesAtOnceOnDifferentThreadCountsEqualEachAlone) {
  DrawSettings normals;
  normals.Mode = DrawMode::kNormalMap;
  normals.Normals = NormalConvention::kDirectX;
  DrawSettings caustics;
  caustics.Mode = DrawMode::kCaustics;
  // A direct and an FFT filter, two shadings, one and two threads.
  const Job runs[] = {
      {{96, 64, 6, 40, 8, 30, 1.0, 2.0, 0, 360}, BlurKind::kGauss, 3, DrawSettings{}},
      {{80, 72, 5, 30, 10, 40, 0.5, 1.5, 90, 270}, BlurKind::kAverage, 30, normals},
      {{64, 64, 3, 25, 8, 24, 1.0, 2.0, 0, 360}, BlurKind::kGauss, 4, caustics},
  };
  for (const Job& a : runs)
    for (const Job& b : runs) {
      ExecutionContext one, two;
      one.Threads = 1;
      two.Threads = 2;
      const std::vector<std::uint8_t> aloneA = Make(a, one);
      const std::vector<std::uint8_t> aloneB = Make(b, two);
      std::vector<std::uint8_t> togetherA, togetherB;
      std::thread other([&] { togetherB = Make(b, two); });
      togetherA = Make(a, one);
      other.join();
      ASSERT_FALSE(aloneA.empty());
      EXPECT_EQ(togetherA, aloneA);
      EXPECT_EQ(togetherB, aloneB);
    }
}

// A fingerprint of everything a step may change.
std::vector<double> State(const TWaterTexture& t) {
  std::vector<double> s = {t.MinHeight, t.MaxHeight, t.MaxDeviation, t.LightX, t.LightY, t.LightIntensity,
                           t.DeviationFactor};
  for (const TFrame& f : t.Frame)
    if (f.Heightmap) s.insert(s.end(), f.Heightmap->begin(), f.Heightmap->end());
  if (t.Image) {
    const std::vector<std::uint8_t> pixels = Pixels(*t.Image);
    s.insert(s.end(), pixels.begin(), pixels.end());
  }
  return s;
}

TEST(Jobs, ACancelledStepReturnsCancelledAndLeavesTheTextureAsItWas) {
  TImage picture(5, 4, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) picture.LockFrame(0).WritePixel(x, y, MakeArgb(255, 50 * x, 60 * y, 9));
  DrawSettings caustics;
  caustics.Mode = DrawMode::kCaustics;
  using Step = std::function<Status(TWaterTexture&, const ExecutionContext&)>;
  const struct {
    const char* Name;
    Step Run;
  } steps[] = {
      {"BlurGauss direct", [](TWaterTexture& t, const ExecutionContext& c) { return t.BlurGauss(3, c); }},
      {"BlurGauss FFT", [](TWaterTexture& t, const ExecutionContext& c) { return t.BlurGauss(40, c); }},
      {"BlurAV FFT", [](TWaterTexture& t, const ExecutionContext& c) { return t.BlurAV(40, c); }},
      {"RenderDeviationmap", [](TWaterTexture& t, const ExecutionContext& c) { return t.RenderDeviationmap(c); }},
      {"DrawHeightmap", [](TWaterTexture& t, const ExecutionContext& c) { return t.DrawHeightmap(0.7, c); }},
      {"DrawNormalMap", [](TWaterTexture& t, const ExecutionContext& c) { return t.DrawNormalMap(2.0, c); }},
      {"DrawReflection",
       [](TWaterTexture& t, const ExecutionContext& c) {
         return t.DrawReflection(1.5, 0.1, 0.3, 3.0, 0xFF102030u, 0xFFF0E0D0u, c);
       }},
      {"DrawTexture", [&](TWaterTexture& t, const ExecutionContext& c) { return t.DrawTexture(1.0, picture, c); }},
      {"caustics", [&](TWaterTexture& t, const ExecutionContext& c) { return ApplyDraw(t, caustics, nullptr, c); }},
      {"export image",
       [](TWaterTexture& t, const ExecutionContext& c) {
         DrawSettings normals;
         normals.Mode = DrawMode::kNormalMap;
         return ShadeNewImage(t, normals, nullptr, c).AsStatus();
       }},
      {"motion vectors",
       [](TWaterTexture& t, const ExecutionContext& c) {
         ExportSettings e;
         e.MotionVectors = true;
         return MotionVectorFrames(t, e, c).AsStatus();
       }},
  };
  // Cancelled before the step starts, and from inside it (its first report).
  for (const bool fromInside : {false, true})
    for (const auto& step : steps) {
      SCOPED_TRACE(step.Name);
      auto t = testing::DefaultTexture();
      ASSERT_TRUE(t->BlurGauss(2));
      ASSERT_TRUE(ApplyDraw(*t, DrawSettings{}, nullptr));
      const std::vector<double> before = State(*t);

      ExecutionContext context;
      context.Threads = 2;
      context.Cancel = CancelToken::Make();
      if (fromInside) context.OnProgress = [&context](double) { context.Cancel.Cancel(); };
      else context.Cancel.Cancel();
      const Status s = step.Run(*t, context);
      ASSERT_FALSE(s.Ok()) << "fromInside " << fromInside;
      EXPECT_EQ(s.Code(), ErrorCode::kCancelled) << EnglishText(s);
      EXPECT_EQ(State(*t), before) << "fromInside " << fromInside;
    }
}

TEST(Jobs, ACancelledCreationDrawsNothing) {
  RandomSource random;
  ExecutionContext context;
  context.Cancel = CancelToken::Make();
  context.Cancel.Cancel();
  const Expected<std::unique_ptr<TWaterTexture>> created = TWaterTexture::Create(WaterParameters{}, random, context);
  ASSERT_FALSE(created.Ok());
  EXPECT_EQ(created.AsStatus().Code(), ErrorCode::kCancelled);
  EXPECT_EQ(random, RandomSource()) << "the random source did not move";

  // Rendering cancelled halfway reports it (such raw heights are discarded).
  auto t = std::move(TWaterTexture::Create(WaterParameters{}, random)).Value();
  ExecutionContext halfway;
  halfway.Cancel = CancelToken::Make();
  halfway.OnProgress = [&halfway](double) { halfway.Cancel.Cancel(); };
  EXPECT_EQ(t->RenderHeightmap(halfway).Code(), ErrorCode::kCancelled);
}

// The filter's check counts each running thread's FFT scratch: memory for
// the new heights alone (all the old check asked for) is not enough for the
// FFT path on many threads, which is refused with the figures, while the
// direct path, which needs no scratch, goes through.
TEST(Jobs, TheFilterCountsEveryThreadsScratch) {
  auto t = testing::DefaultTexture();
  const std::uint64_t heights = std::uint64_t(128) * 128 * 8 * 8;
  ExecutionContext many;
  many.Threads = 8;
  SetAvailableMemoryForTesting(heights + heights / 2);
  const Status fft = t->BlurGauss(40, many);
  const Status direct = t->BlurGauss(2, many);
  SetAvailableMemoryForTesting(std::nullopt);
  ASSERT_FALSE(fft.Ok());
  EXPECT_EQ(fft.Code(), ErrorCode::kOutOfMemory);
  EXPECT_EQ(fft.Details().Needed, heights + 128 * 128 * (8 + 8 * 20)) << EnglishText(fft);
  EXPECT_TRUE(direct) << EnglishText(direct);
}

// Motion vectors count what they hold before they make it: the steps' raw
// fields and the encoded frames of every frame, and each running thread's
// filtered pair; fitted ones also their fields, the in-between frames and
// each running filter's and the frame pass's scratch. A texture whose
// vectors do not fit is refused with the figures, and default exports never
// ask.
TEST(Jobs, MotionVectorsCountTheirFieldsBeforeTheyAreMade) {
  auto t = testing::DefaultTexture();
  ASSERT_TRUE(t->BlurGauss(2));
  ASSERT_TRUE(ApplyDraw(*t, DrawSettings{}, nullptr));
  const std::uint64_t texels = 128 * 128, all = texels * 8;
  ExecutionContext two;
  two.Threads = 2;
  struct Case {
    MotionKind Kind;
    PictureFormat Format;
    std::uint64_t Needed;
  };
  const Case cases[] = {
      {MotionKind::kSteps, PictureFormat::kPng, all * (16 + 4) + 2 * texels * 16},
      {MotionKind::kSteps, PictureFormat::kExr, all * (16 + 8) + 2 * texels * 16},
      {MotionKind::kFit, PictureFormat::kPng, all * (16 + 16 + 8 + 4) + 2 * texels * 32 + texels * 48},
      {MotionKind::kFit, PictureFormat::kExr, all * (16 + 16 + 8 + 8) + 2 * texels * 32 + texels * 48},
  };
  for (const Case& c : cases) {
    ExportSettings e;
    e.MotionVectors = true;
    e.MotionVectorKind = c.Kind;
    e.Format = c.Format;
    SetAvailableMemoryForTesting(texels * 8 * 20);
    const auto refused = MotionVectorFrames(*t, e, two);
    SetAvailableMemoryForTesting(std::nullopt);
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.AsStatus().Details().Needed, c.Needed);
    EXPECT_EQ(refused.AsStatus().Details().Memory, MemoryUse::kMotionVectors);
  }
}

}  // namespace
}  // namespace vundral
