// The ocean's certificate: the transform's heights lie within the bound of
// the exact sum of the definition's terms, and every output written from a
// texel in doubt comes from the direct sum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/height_certificate.h"
#include "engine/height_samples.h"
#include "engine/ocean.h"
#include "engine/ocean_certificate.h"
#include "engine/pipeline.h"
#include "engine/random_source.h"
#include "engine/shading.h"
#include "engine/water_texture.h"
#include "texture_fixture.h"

namespace vundral {
namespace {

constexpr std::int32_t kSeed = 4660;

struct Size {
  int W, H, F;
};

struct Filter {
  BlurKind Kind;
  int Radius;
  DiscFilterMethod Method;
};
constexpr Filter kNoFilter{BlurKind::kNone, 0, DiscFilterMethod::kDirect};

std::unique_ptr<TWaterTexture> Ocean(const Size& s, OceanMethod method, double leastBound = 0.0,
                                     const Filter& filter = kNoFilter) {
  RandomSource random;
  auto created = TWaterTexture::Create({s.W, s.H, s.F, 1, 1, 1, 0.0, 0.0, 0, 0}, random, ExecutionContext{});
  EXPECT_TRUE(created.Ok());
  auto t = std::move(created).Value();
  EXPECT_TRUE(RenderOcean(*t, OceanParameters{}, kSeed, ExecutionContext{}, method, leastBound));
  if (filter.Kind == BlurKind::kNone)
    EXPECT_TRUE(t->BlurNone());
  else
    EXPECT_TRUE(t->BlurWithMethod(filter.Kind == BlurKind::kGauss ? DiscKernel::kGauss : DiscKernel::kAverage,
                                  filter.Radius, filter.Method, ExecutionContext{}));
  EXPECT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  return t;
}

// Texels summed directly so far by the frames' certificates: the raw
// heights' or, after a filter, the filtered ones'.
std::int64_t SummedDirectly(const TWaterTexture& t) {
  std::int64_t summed = 0;
  for (const TFrame& f : t.Frame) {
    const HeightCertificate* c = f.CertificateOfHeights();
    if (c == nullptr) continue;
    if (const auto* raw = dynamic_cast<const OceanExactHeights*>(&c->Source())) summed += raw->Summed();
    if (const auto* filtered = dynamic_cast<const OceanFilteredExactHeights*>(&c->Source()))
      summed += filtered->Summed();
  }
  return summed;
}

// Requests made so far of the frames' certificates' sources.
std::int64_t Requests(const TWaterTexture& t) {
  std::int64_t calls = 0;
  for (const TFrame& f : t.Frame) {
    const HeightCertificate* c = f.CertificateOfHeights();
    if (c == nullptr) continue;
    if (const auto* raw = dynamic_cast<const OceanExactHeights*>(&c->Source())) calls += raw->Calls();
    if (const auto* filtered = dynamic_cast<const OceanFilteredExactHeights*>(&c->Source()))
      calls += filtered->Calls();
  }
  return calls;
}

// The exact sum of the definition's terms in long double (64-bit mantissa,
// the angle from the long double pi), in texels: what the transform's
// RealBound is measured against, far closer to the real sum than either
// double path.
struct Kept {
  int N, M;
  OceanMode Mode;
};

std::vector<Kept> KeptModes(const OceanModes& modes) {
  std::vector<Kept> kept;
  for (int m = -modes.MMax(); m <= modes.MMax(); ++m)
    for (int n = -modes.NMax(); n <= modes.NMax(); ++n)
      if (const OceanMode mode = modes.Mode(n, m); mode.Kept) kept.push_back(Kept{n, m, mode});
  return kept;
}

long double RealSum(const OceanModes& modes, const std::vector<Kept>& kept, int x, int y, int f) {
  const std::int64_t w = modes.Width(), h = modes.Height(), frames = modes.Frames();
  const std::int64_t period = frames * w * h;
  long double sum = 0.0L;
  for (const Kept& k : kept) {
    const std::int64_t p = (k.Mode.Turns * f) % frames;
    std::int64_t q = (k.N * x * frames * h + k.M * y * frames * w - p * w * h) % period;
    if (q < 0) q += period;
    const long double angle = 2.0L * std::numbers::pi_v<long double> * (long double)q / (long double)period;
    sum += 2.0L * ((long double)k.Mode.Ar * std::cos(angle) - (long double)k.Mode.Ai * std::sin(angle));
  }
  return sum * (long double)w / (long double)modes.Lx();
}

// Every transformed raw height, settled or not, lies within RealBound of the
// exact sum less Hmin, over square, odd, prime and one-column sizes; and
// RealBound is far below the bound against the direct sum, which carries
// the direct sum's own rounding (1.01 K u).
TEST(OceanCertificate, TransformStaysWithinItsBoundOfTheExactSum) {
  for (const Size& s : {Size{16, 16, 6}, Size{17, 13, 5}, Size{31, 29, 3}, Size{1, 9, 5}}) {
    const std::string what = std::to_string(s.W) + "x" + std::to_string(s.H) + "x" + std::to_string(s.F);
    RandomSource random;
    auto t = std::move(TWaterTexture::Create({s.W, s.H, s.F, 1, 1, 1, 0.0, 0.0, 0, 0}, random, ExecutionContext{}))
                 .Value();
    std::vector<double*> frames;
    for (TFrame& f : t->Frame) frames.push_back(f.RawData->data());
    auto made = OceanRawHeights(OceanParameters{}, s.W, s.H, s.F, kSeed, frames, ExecutionContext{});
    ASSERT_TRUE(made.Ok()) << what;
    const OceanResult& r = made.Value();
    ASSERT_TRUE(r.Modes) << what;
    ASSERT_GT(r.RealBound, 0.0) << what;
    EXPECT_LT(r.RealBound, r.Bound) << what;
    const std::vector<Kept> kept = KeptModes(*r.Modes);
    long double worst = 0.0L;
    for (int f = 0; f < s.F; ++f)
      for (int y = 0; y < s.H; ++y)
        for (int x = 0; x < s.W; ++x) {
          const double stored = frames[std::size_t(f)][std::size_t(y) * std::size_t(s.W) + std::size_t(x)];
          const long double exact = RealSum(*r.Modes, kept, x, y, f) - (long double)r.Hmin;
          worst = std::max(worst, std::fabs((long double)stored - exact));
        }
    EXPECT_LE(worst, (long double)r.RealBound) << what;
    // It is a bound, not a figure picked to pass: the heights do round.
    EXPECT_GT(worst, 0.0L) << what;
  }
}

// With the certificates' bound raised far above the transform's error, many
// outputs are in doubt: every channel of every shading, every 16-bit sample
// and every float then equals the direct sum's, without a filter and after
// either filter method, and the texels in doubt were summed directly (a
// certificate that is not consulted, or that makes its texels wrongly,
// fails here).
TEST(OceanCertificate, OutputsInDoubtComeFromTheDirectSum) {
  const TImage picture = testing::ReferencePicture();
  const std::vector<DrawSettings> draws = testing::EveryShading();
  const Filter filters[] = {kNoFilter, {BlurKind::kGauss, 2, DiscFilterMethod::kDirect},
                            {BlurKind::kAverage, 3, DiscFilterMethod::kFft}};
  // Every size without a filter, one size with each filter (each texel in
  // doubt there costs a pass over the modes for each call).
  for (const Size& s : {Size{24, 20, 3}, Size{17, 13, 7}, Size{15, 28, 9}})
    for (const Filter& filter : filters) {
      if (filter.Kind != BlurKind::kNone && s.F != 7) continue;
      const std::string what = std::to_string(s.W) + "x" + std::to_string(s.H) + "x" + std::to_string(s.F) +
                               " filter " + std::to_string(int(filter.Kind));
      auto direct = Ocean(s, OceanMethod::kDirect, 0.0, filter);
      ASSERT_GT(direct->MaxHeight, 0.0) << what;
      // A ten-thousandth of the range: some of the 8-bit steps and
      // nearly every 16-bit sample and float in doubt.
      auto fast = Ocean(s, OceanMethod::kFft, 1e-4 * direct->MaxHeight, filter);
      ASSERT_EQ(fast->Ocean->Certificates.size(), std::size_t(s.F)) << what;
      ASSERT_NE(fast->Frame[0].CertificateOfHeights(), nullptr) << what;
      EXPECT_EQ(direct->Frame[0].CertificateOfHeights() == nullptr, filter.Method == DiscFilterMethod::kDirect)
          << what;
      if (filter.Kind == BlurKind::kNone) {
        EXPECT_EQ(fast->MinHeight, direct->MinHeight) << what;
        EXPECT_EQ(fast->MaxHeight, direct->MaxHeight) << what;
        EXPECT_EQ(fast->MaxDeviation, direct->MaxDeviation) << what;
      }
      const std::int64_t texels = std::int64_t(s.W) * s.H * s.F;
      // The job's threads (the caustics' frames on bands of rows), one
      // thread, and two (the caustics' frames in parallel, fewer threads
      // than frames); the export's image and the texture's own pass.
      ExecutionContext one, two;
      one.Threads = 1;
      two.Threads = 2;
      for (const DrawSettings& d : draws) {
        auto b = ShadeNewImage(*direct, d, &picture, ExecutionContext{});
        ASSERT_TRUE(b.Ok()) << what;
        for (int run = 0; run < 4; ++run) {
          const ExecutionContext& context = run == 1 ? one : run == 2 ? two : ExecutionContext{};
          const std::string how = what + ", mode " + std::to_string(int(d.Mode)) + ", run " + std::to_string(run);
          const std::int64_t before = SummedDirectly(*fast), asked = Requests(*fast);
          std::shared_ptr<const TImage> a;
          if (run < 3) {
            auto made = ShadeNewImage(*fast, d, &picture, context);
            ASSERT_TRUE(made.Ok()) << how;
            a = std::move(made).Value();
          } else {
            ASSERT_TRUE(fast->Shade(d, &picture, context)) << how;
            a = std::move(fast->Image);
          }
          EXPECT_GT(SummedDirectly(*fast), before) << how << ": nothing in doubt";
          // Asked once per frame at most, after the frames' loop, not per
          // pixel in doubt.
          EXPECT_LE(Requests(*fast) - asked, s.F) << how;
          for (int f = 0; f < s.F; ++f)
            for (int y = 0; y < s.H; ++y)
              for (int x = 0; x < s.W; ++x)
                ASSERT_EQ(a->Frame(f).ReadPixel(x, y), b.Value()->Frame(f).ReadPixel(x, y))
                    << how << ", frame " << f << ", texel " << x << ", " << y;
        }
      }
      std::int64_t before = SummedDirectly(*fast);
      auto a16 = HeightSamples16(*fast, 1.0, ExecutionContext{});
      auto b16 = HeightSamples16(*direct, 1.0, ExecutionContext{});
      ASSERT_TRUE(a16.Ok() && b16.Ok()) << what;
      EXPECT_GT(SummedDirectly(*fast) - before, texels / 2) << what << ", 16-bit";
      EXPECT_EQ(a16.Value().Samples, b16.Value().Samples) << what << ", 16-bit";
      before = SummedDirectly(*fast);
      auto af = HeightFloats(*fast, ExecutionContext{});
      auto bf = HeightFloats(*direct, ExecutionContext{});
      ASSERT_TRUE(af.Ok() && bf.Ok()) << what;
      EXPECT_GT(SummedDirectly(*fast) - before, texels / 2) << what << ", floats";
      ASSERT_EQ(af.Value().Samples.size(), bf.Value().Samples.size());
      EXPECT_EQ(std::memcmp(af.Value().Samples.data(), bf.Value().Samples.data(),
                            af.Value().Samples.size() * sizeof(float)),
                0)
          << what << ", floats";
      // The texels in doubt are summed on the job's threads: one thread gives
      // the same floats.
      auto single = HeightFloats(*fast, one);
      ASSERT_TRUE(single.Ok()) << what;
      EXPECT_EQ(std::memcmp(af.Value().Samples.data(), single.Value().Samples.data(),
                            af.Value().Samples.size() * sizeof(float)),
                0)
          << what << ", floats on one thread";
    }
}

// A request of a few texels (terms in parallel over the modes) and one of
// a whole frame (sums in parallel over the texels) give the same bits, for
// the raw heights' source and the filtered heights', and so do the frames
// asked all at once.
TEST(OceanCertificate, FewTexelsAndManySumAlike) {
  for (const Filter& filter : {kNoFilter, Filter{BlurKind::kGauss, 2, DiscFilterMethod::kFft}}) {
    auto t = Ocean({17, 13, 7}, OceanMethod::kFft, 0.0, filter);
    const std::size_t texels = 17 * 13;
    std::vector<std::size_t> all(texels);
    for (std::size_t i = 0; i < texels; ++i) all[i] = i;
    const std::vector<std::size_t> few = {0, 5, 77, texels - 1};
    std::vector<const HeightCertificate*> certificates;
    std::vector<std::vector<std::size_t>> asked;
    for (int f = 0; f < 7; ++f) {
      const HeightCertificate* c = t->Frame[std::size_t(f)].CertificateOfHeights();
      ASSERT_NE(c, nullptr);
      std::vector<double> whole(texels), part(few.size());
      c->ExactOn(all.data(), texels, whole.data(), ExecutionContext{});
      c->ExactOn(few.data(), few.size(), part.data(), ExecutionContext{});
      for (std::size_t k = 0; k < few.size(); ++k)
        EXPECT_EQ(part[k], whole[few[k]]) << "filter " << int(filter.Kind) << ", frame " << f << ", texel " << few[k];
      certificates.push_back(c);
      asked.push_back(f % 2 == 0 ? few : std::vector<std::size_t>{});
    }
    std::vector<std::vector<double>> across;
    ASSERT_TRUE(OceanExactAcrossFrames(certificates, asked, across, ExecutionContext{}));
    for (int f = 0; f < 7; f += 2) {
      std::vector<double> alone(few.size());
      certificates[std::size_t(f)]->ExactOn(few.data(), few.size(), alone.data(), ExecutionContext{});
      EXPECT_EQ(across[std::size_t(f)], alone) << "filter " << int(filter.Kind) << ", frame " << f;
    }
  }
}

// A certificate covers the very heights it was made for while they live: a
// frame whose heights were filtered takes the filtered heights' one, and the
// raw heights' again once they are its heights.
TEST(OceanCertificate, CoversOnlyTheRawHeights) {
  auto t = Ocean({24, 20, 3}, OceanMethod::kFft);
  ASSERT_NE(t->Frame[1].CertificateOfHeights(), nullptr);
  EXPECT_EQ(t->Frame[1].CertificateOfHeights(), t->Ocean->Certificates[1].get());
  ASSERT_TRUE(t->BlurWithMethod(DiscKernel::kGauss, 2, DiscFilterMethod::kDirect, ExecutionContext{}));
  ASSERT_NE(t->Frame[1].CertificateOfHeights(), nullptr);
  EXPECT_NE(t->Frame[1].CertificateOfHeights(), t->Ocean->Certificates[1].get());
  EXPECT_NE(dynamic_cast<const OceanFilteredExactHeights*>(&t->Frame[1].CertificateOfHeights()->Source()), nullptr);
  ASSERT_TRUE(t->BlurNone());
  EXPECT_EQ(t->Frame[1].CertificateOfHeights(), t->Ocean->Certificates[1].get());
}

}  // namespace
}  // namespace vundral
