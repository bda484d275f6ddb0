// Caustics: conservation of light, flat water, the wrap, a hand-computed
// focus, independence from the thread count, the pixel rules, cancelling.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "app/cli/error_text.h"
#include "engine/caustics.h"
#include "engine/disc_filter.h"
#include "engine/height_certificate.h"
#include "engine/parallel.h"
#include "engine/pipeline.h"
#include "texture_fixture.h"

namespace vundral {
namespace {

using caustics::Accumulator;

Accumulator Accumulate(const std::vector<double>& heights, int width, int height, const CausticsParameters& p,
                       int threads = 1) {
  ExecutionContext context;
  context.Threads = threads;
  auto acc = caustics::FrameAccumulator(heights.data(), width, height, p, context);
  EXPECT_TRUE(acc.Ok()) << EnglishText(acc);
  return acc.Ok() ? std::move(acc).Value() : Accumulator();
}

// The default texture's first frame, filtered as the picture in docs/caustics.md is.
std::vector<double> DefaultFrame(int frame = 0) {
  auto t = testing::DefaultTexture();
  EXPECT_TRUE(t->BlurGauss(4));
  const HeightField& h = *t->Frame[std::size_t(frame)].Heightmap;
  return std::vector<double>(h.begin(), h.end());
}

// Flat water bends no light: every texel gets exactly its own K x K photons
// back, I = 1, whatever the depth, also at sizes where K x K sub-photons do
// not divide a texel into binary fractions (K = 3).
TEST(Caustics, FlatWaterIsExactlyOneEverywhere) {
  const int width = 5, height = 3;
  for (int k = 1; k <= 4; ++k) {
    for (double depth : {0.25, 7.0, 32.0, 999.5}) {
      const CausticsParameters p{depth, 16.0, 3.0, k};
      const Accumulator acc = Accumulate(std::vector<double>(width * height, 0.37), width, height, p);
      for (std::size_t i = 0; i < acc.size(); ++i) {
        ASSERT_EQ(acc[i], 65536u * unsigned(k * k)) << "K " << k << " D " << depth << " texel " << i;
        ASSERT_EQ(caustics::Intensity(acc[i], k), 1.0);
      }
    }
  }
}

// Every photon puts exactly 65536 / (K K) of light somewhere: a frame of real
// waves sums to W x H, and for K a power of two the intensities (binary
// fractions) sum to it exactly as doubles too.
TEST(Caustics, AFrameOfRealWavesSumsToItsTexels) {
  const std::vector<double> h = DefaultFrame();
  for (int k = 1; k <= 4; ++k) {
    const CausticsParameters p{32.0, 16.0, 3.0, k};
    const Accumulator acc = Accumulate(h, 128, 128, p);
    const std::uint64_t sum = std::accumulate(acc.begin(), acc.end(), std::uint64_t(0));
    EXPECT_EQ(sum, std::uint64_t(128 * 128) * 65536u * unsigned(k * k)) << "K " << k;
    // Not flat: the light is really moved.
    EXPECT_GT(*std::max_element(acc.begin(), acc.end()), 3u * 65536u * unsigned(k * k)) << "K " << k;
    if (k != 3) {
      double total = 0;
      for (std::uint64_t a : acc) total += caustics::Intensity(a, k);
      EXPECT_EQ(total, 128.0 * 128.0) << "K " << k;
    }
  }
}

// The water moved by whole texels, across the wrap, moves the light by as
// much; and a field repeated 2 x 2 gives its caustics repeated 2 x 2, so
// the ground tiles as the water does.
TEST(Caustics, ShiftAndRepetitionCarryOver) {
  const int w = 128, h = 128;
  const std::vector<double> field = DefaultFrame(3);
  const CausticsParameters p{32.0, 16.0, 3.0, 4};
  const Accumulator acc = Accumulate(field, w, h, p);

  const int dx = 37, dy = 101;
  std::vector<double> shifted(field.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) shifted[std::size_t((x + dx) % w + ((y + dy) % h) * w)] = field[std::size_t(x + y * w)];
  const Accumulator moved = Accumulate(shifted, w, h, p);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(moved[std::size_t((x + dx) % w + ((y + dy) % h) * w)], acc[std::size_t(x + y * w)]) << x << "," << y;

  std::vector<double> tiled(field.size() * 4);
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < 2 * w; ++x) tiled[std::size_t(x + y * 2 * w)] = field[std::size_t(x % w + (y % h) * w)];
  const Accumulator repeated = Accumulate(tiled, 2 * w, 2 * h, p);
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < 2 * w; ++x)
      ASSERT_EQ(repeated[std::size_t(x + y * 2 * w)], acc[std::size_t(x % w + (y % h) * w)]) << x << "," << y;
}

// One raised texel at (8, 8), A c = 0.75, one photon per texel sampling the
// forward slopes exactly. By hand: for a slope of 0.75 along one axis,
// len = 1.25, n = (-0.6, 0, 0.8), k2 = 1 - eta^2 0.36, f = 0.8 eta - sqrt(k2),
// Tx / -Tz = 0.1784691727...; D = 1 / that moves such a photon one texel.
// The photons of (7, 8) (slope +c in x) and (8, 7) (+c in y) both land on
// the centre (8.5, 8.5) of texel (8, 8). The bump's own photon (slopes -c,
// -c) leans along the diagonal: Tx / -Tz = -0.171119..., so it lands at
// 8.5 - 0.958814 = 7.541186 in x and y: X = floor(7.541186 * 256 + 0.5) - 128
// = 1803, bx = 7, fx = 11, and likewise in y.
TEST(Caustics, ARaisedTexelFocusesTheLightOfItsNeighbours) {
  const int w = 16, h = 16;
  std::vector<double> field(w * h, 0.0);
  field[8 + 8 * w] = 0.75;
  const CausticsParameters p{5.603208580293058, 1.0, 3.0, 1};
  const Accumulator acc = Accumulate(field, w, h, p);
  const auto at = [&](int x, int y) { return acc[std::size_t(x + y * w)]; };
  EXPECT_EQ(at(8, 8), 2u * 65536u + 11u * 11u);
  EXPECT_EQ(at(7, 7), 65536u + 245u * 245u);
  EXPECT_EQ(at(8, 7), 11u * 245u);
  EXPECT_EQ(at(7, 8), 245u * 11u);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if ((x != 7 && x != 8) || (y != 7 && y != 8)) {
        EXPECT_EQ(at(x, y), 65536u) << x << "," << y;
      }
    }
  EXPECT_GT(caustics::Intensity(at(8, 8), 1), 2.0);
}

// The same bits on one thread and on two: one frame (split into bands of
// rows) and several frames (a frame per thread), through every output form.
TEST(Caustics, ThreadCountChangesNoBit) {
  for (int frames : {1, 3}) {
    RandomSource random;
    auto t = std::move(TWaterTexture::Create({48, 40, frames, 20, 8, 24, 0.5, 2.0, 0, 360}, random)).Value();
    ASSERT_TRUE(t->RenderHeightmap());
    ASSERT_TRUE(t->BlurGauss(2));
    const CausticsParameters p{20.0, 24.0, 2.5, 3};
    std::vector<Accumulator> results[2];
    std::vector<std::uint16_t> samples[2];
    std::vector<float> floats[2];
    std::vector<std::uint8_t> pixels[2];
    for (int threads : {1, 2}) {
      ExecutionContext context;
      context.Threads = threads;
      std::vector<Accumulator>& out = results[threads - 1];
      out.resize(std::size_t(frames));
      ASSERT_TRUE(caustics::ForEachFrame(*t, p, context, [&](int f, const std::uint64_t* acc) {
        out[std::size_t(f)].assign(acc, acc + 48 * 40);
      }));
      samples[threads - 1] = std::move(CausticSamples16(*t, p, context)).Value().Samples;
      floats[threads - 1] = std::move(CausticFloats(*t, p, context)).Value().Samples;
      const auto image = std::move(CausticsImage(*t, p, context)).Value();
      for (int f = 0; f < frames; ++f)
        for (int y = 0; y < 40; ++y)
          pixels[threads - 1].insert(pixels[threads - 1].end(), image->Frame(f).Row(y),
                                     image->Frame(f).Row(y) + 48 * 4);
    }
    EXPECT_EQ(results[0], results[1]) << frames;
    EXPECT_EQ(samples[0], samples[1]) << frames;
    EXPECT_EQ(floats[0], floats[1]) << frames;
    EXPECT_EQ(pixels[0], pixels[1]) << frames;
    // And the frames equal the single frame's computation.
    for (int f = 0; f < frames; ++f) {
      const HeightField& h = *t->Frame[std::size_t(f)].Heightmap;
      EXPECT_EQ(Accumulate(std::vector<double>(h.begin(), h.end()), 48, 40, p), results[0][std::size_t(f)]);
    }
  }
}

// v = I / C clipped at 1; 8 bits trunc(v 255), 16 bits trunc(v 65535).
// Heights that the FFT method left within its bound B of the direct ones
// land some photons in another 1/256 of a texel. With the filter's
// certificate those photons are sent again from the direct heights: the
// splats are the direct method's. B is made large here (the FFT's own is
// about 1e-13 of the heights), so that many photons are in doubt.
TEST(Caustics, HeightsWithinTheBoundSplatAsTheDirectHeights) {
  const int w = 40, h = 28;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> raw01(-20.0, 20.0);
  std::vector<double> rawValues(std::size_t(w) * h);
  for (double& v : rawValues) v = raw01(random);
  auto raw = std::make_shared<const HeightField>(rawValues);
  for (const auto& [kernel, radius] : {std::pair{DiscKernel::kGauss, 2}, std::pair{DiscKernel::kAverage, 3}}) {
    auto sums = std::make_shared<const DiscSums>(w, h, radius, kernel);
    std::vector<double> direct(rawValues.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) direct[std::size_t(y) * w + std::size_t(x)] = sums->Mean(raw->data(), x, y);
    const double bound = 1e-4;
    std::uniform_real_distribution<double> noise(-bound, bound);
    std::vector<double> nearby(direct);
    for (double& v : nearby) v += noise(random);
    const HeightField nearbyField(nearby);
    const HeightCertificate certificate(sums, raw, &nearbyField, bound, {});

    CausticsParameters p;
    p.Depth = 40;
    p.HeightScale = 3;
    p.Clip = 3;
    p.Photons = 3;
    const Accumulator want = Accumulate(direct, w, h, p);
    ASSERT_NE(Accumulate(nearby, w, h, p), want) << "the noise moves no photon: the fixture shows nothing";
    for (int rows : {h, 5}) {  // the whole frame, and a band of rows
      Accumulator got(want.size(), 0), wanted(want.size(), 0);
      ASSERT_TRUE(caustics::AddPhotons(nearbyField.data(), w, h, p, 0, rows, got.data(), {}, &certificate));
      ASSERT_TRUE(caustics::AddPhotons(direct.data(), w, h, p, 0, rows, wanted.data(), {}));
      EXPECT_EQ(got, wanted) << "radius " << radius << ", rows " << rows;
    }
  }
}

TEST(Caustics, PixelRules) {
  const struct {
    std::uint64_t acc;
    int k;
    double clip;
    std::uint32_t grey;
    std::uint16_t grey16;
  } cases[] = {
      {0, 2, 3.0, 0, 0},
      {65536 * 4, 2, 1.0, 255, 65535},          // I = 1 = C
      {65536 * 4 * 5, 2, 3.0, 255, 65535},      // I = 5 clipped
      {65536 * 9, 3, 2.0, 127, 32767},          // v = 0.5
      {65536 * 3 / 2, 1, 3.0, 127, 32767},      // I = 1.5, v = 0.5
      {65536 * 16 * 3 / 4, 4, 0.5, 255, 65535},  // I = 0.75 over C = 0.5
      {65536, 1, 4.0, 63, 16383},               // v = 0.25: 63.75, 16383.75
  };
  for (const auto& c : cases) {
    const double i = caustics::Intensity(c.acc, c.k);
    EXPECT_EQ(caustics::Pixel(i, c.clip), 0xFF000000u + c.grey * 0x010101u) << c.acc;
    EXPECT_EQ(caustics::Sample16(i, c.clip), c.grey16) << c.acc;
  }
}

// A cancelled drawing leaves the texture's image as it was.
TEST(Caustics, CancelLeavesTheImage) {
  auto t = testing::DefaultTexture();
  ASSERT_TRUE(t->BlurNone());
  DrawSettings draw;
  draw.Mode = DrawMode::kCaustics;
  ASSERT_TRUE(ApplyDraw(*t, draw, nullptr));
  const TImage* before = t->Image.get();
  const std::vector<std::uint8_t> pixels(before->Frame(0).Row(0), before->Frame(0).Row(0) + 128 * 4);
  ExecutionContext context;
  context.Cancel = CancelToken::Make();
  context.Cancel.Cancel();
  auto image = CausticsImage(*t, CausticsOf(draw), context);
  ASSERT_FALSE(image.Ok());
  EXPECT_EQ(image.AsStatus().Code(), ErrorCode::kCancelled);
  EXPECT_EQ(t->Image.get(), before);
  EXPECT_EQ(std::vector<std::uint8_t>(t->Image->Frame(0).Row(0), t->Image->Frame(0).Row(0) + 128 * 4), pixels);

  t->ReleaseFields();
  EXPECT_EQ(CausticsImage(*t, CausticsOf(draw)).AsStatus().Code(), ErrorCode::kHeightsNotKept);
}

}  // namespace
}  // namespace vundral
